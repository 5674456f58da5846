# Sourced by the end-to-end tests that drive the real game: a scratch folder $work, removed at
# exit together with the game and the X server; fail(), which shows the game's output; and
#   start_game GAME [ARGS...]   starts it from its own folder (the data root "./media/" is
#                               relative to it), output to $work/game.log; sets game_pid
#   wait_game_window            waits for its window; sets wid
#   game_windows                the ids of the game's windows
#   close_game CLOSER           closes the window as a window manager does; the game must
#                               end with status 0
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

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"

start_game() {
    local game=$1
    shift
    cd "$(dirname "$game")"
    "$game" "$@" >"$work/game.log" 2>&1 &
    game_pid=$!
}

game_windows() { xdotool search --name '^Lumorra 2$' 2>/dev/null || true; }

wait_game_window() {
    wid=""
    for _ in $(seq 100); do
        wid=$(game_windows | head -n1)
        [[ -n $wid ]] && return 0
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
        sleep 0.1
    done
    fail "no game window appeared"
}

close_game() {
    "$1" "$wid"
    for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$game_pid" 2>/dev/null && fail "the game did not end when its window was closed"
    local status
    set +e
    wait "$game_pid"
    status=$?
    set -e
    game_pid=""
    [[ $status -eq 0 ]] || fail "the game exited with $status after the close"
}
