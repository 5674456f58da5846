# Sourced by the end-to-end tests that run the game: a scratch folder $work removed at exit, a
# private X server (xvfb_session.sh), fail(), and the game started and closed as a player would.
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

# Screenshots of the whole X screen and their pixels.
shoot() { import -window root "$1" 2>/dev/null; }
pixel() { # file x y -> "r g b"
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- |
        sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}

find_windows() { xdotool search --name '^Lumorra 2$' 2>/dev/null || true; }

# The waits below have no count of their own: a loaded machine may take long for any step, and
# each test's time limit in CTest ends one that never comes.

# wait_for WHAT CHECK...: polls until CHECK holds, while the game runs.
wait_for() {
    local what=$1
    shift
    echo "waiting for $what" >&2
    until "$@"; do
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended early, waiting for $what"
        sleep 0.1
    done
}

# start_game GAME [ARGS...]: runs it in the current folder (the data root "./media/" is relative
# to it), its output in $work/game.log; sets game_pid and, once the window is there, wid.
start_game() {
    local game=$1
    shift
    "$game" "$@" >"$work/game.log" 2>&1 &
    game_pid=$!
    wid=""
    echo "waiting for the game window" >&2
    until wid=$(find_windows | head -n1); [[ -n $wid ]]; do
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
        sleep 0.1
    done
}

# close_game CLOSER: closes the window the way a window manager's close button does; the game
# must end with status 0.
close_game() {
    "$1" "$wid"
    echo "waiting for the game to end after the close" >&2
    local status
    set +e
    wait "$game_pid"
    status=$?
    set -e
    game_pid=""
    [[ $status -eq 0 ]] || fail "the game exited with $status after the close"
}

# expect_saved_profile: leaving saved the profile list and the first profile, each in the save
# container (checksum word, then the version word 19).
expect_saved_profile() {
    local file path version
    for file in profiles.dat profile0.dat; do
        path=$XDG_DATA_HOME/Lumorra2/$file
        [[ -f $path ]] || fail "$file was not written at exit"
        version=$(od -An -t u4 -j 4 -N 4 "$path" | tr -d ' ')
        [[ $version == 19 ]] || fail "$file has version $version"
    done
}
