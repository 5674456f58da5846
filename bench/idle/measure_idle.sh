#!/usr/bin/env bash
# The game idling at its first scene under a private Xvfb (no vsync there): the CPU time it
# uses and where its resident memory lies.
#   bench/idle/measure_idle.sh RUN_DIR [SECONDS] [SCREEN_WIDTH SCREEN_HEIGHT]
# RUN_DIR holds the executable beside its "media/" (build/run). Prints the CPU seconds used in
# SECONDS of idling (5 by default) and the resident memory by mapping: our heap, other
# anonymous memory, and the files mapped (libraries, grouped by name). The game starts full
# screen on a screen of 1280 x 1024 unless told otherwise.
set -euo pipefail
run_dir=$(cd "$1" && pwd)
seconds=${2:-5}
screen_width=${3:-1280}
screen_height=${4:-1024}

work=$(mktemp -d)
xvfb_pid="" game_pid=""
# The game goes first: it quits on SIGTERM, but not while its X server is gone under it.
cleanup() {
    if [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null; then
        for _ in $(seq 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$game_pid" 2>/dev/null || true
    fi
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

source "$(dirname "$0")/../../tests/support/xvfb_session.sh"
start_xvfb "$screen_width" "$screen_height"

cd "$run_dir"
./lumorra2 >"$work/game.log" 2>&1 &
game_pid=$!
for _ in $(seq 100); do
    xdotool search --name '^Lumorra 2$' >/dev/null 2>&1 && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
    sleep 0.1
done
sleep 2 # past the start-up

ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "CPU: %.2f s in %d s of idling\n", t / hz, s }'

grep -E '^(VmRSS|RssAnon|RssFile|RssShmem|VmHWM)' "/proc/$game_pid/status"
echo "Resident by mapping (kB):"
awk '
    /^[0-9a-f]+-[0-9a-f]+ / {
        name = (NF >= 6) ? $6 : "[anonymous]"
        sub(/.*\//, "", name)
        sub(/\.so[.0-9]*$/, ".so", name)
        next
    }
    /^Rss:/ { rss[name] += $2 }
    END { for (n in rss) if (rss[n] >= 256) printf "%8d  %s\n", rss[n], n }
' "/proc/$game_pid/smaps" | sort -rn
