#!/usr/bin/env bash
# The achievements with a player's profile, in the real game under Xvfb:
#   achievements_e2e.sh GAME CLOSER HELPER SCRIPT
# Seeds profile 0 with a value for the achievement of a known id and one for an id no
# achievement has, starts the game from a tree that holds only the game and media/data.kxp,
# closes it, and checks the saved profile against the achievements SCRIPT defines.
set -euo pipefail
game=$1 closer=$2 helper=$3 script=$4
known_id=13 known_value=1234 unknown_id=999999 # 13: STAMINA

work=$(mktemp -d)
xvfb_pid="" game_pid=""
cleanup() {
    [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [[ -f $work/game.log ]] && { echo "--- game output" >&2; cat "$work/game.log" >&2; }
    exit 1
}

source "$(dirname "$0")/../support/xvfb_session.sh"
start_xvfb 1024 768

mkdir -p "$work/game/media"
cp "$game" "$work/game/"
cp "$(dirname "$game")/media/data.kxp" "$work/game/media/"
"$helper" seed "$known_id" "$known_value" "$unknown_id" || fail "could not seed the profile"

cd "$work/game"
KX_FATAL_ANSWER=cancel ./"$(basename "$game")" >"$work/game.log" 2>&1 &
game_pid=$!

wid=""
for _ in $(seq 100); do
    wid=$(xdotool search --name '^Lumorra 2$' 2>/dev/null | head -n1 || true)
    [[ -n $wid ]] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
    sleep 0.1
done
[[ -n $wid ]] || fail "no game window appeared"

"$closer" "$wid"
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$game_pid" 2>/dev/null && fail "the game did not end when its window was closed"
set +e
wait "$game_pid"
status=$?
set -e
game_pid=""
[[ $status -eq 0 ]] || fail "the game exited with $status"

"$helper" check "$script" "$known_id" "$known_value" "$unknown_id" || fail "the saved profile is not as expected"
echo "PASS"
