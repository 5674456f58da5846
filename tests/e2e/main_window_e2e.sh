#!/usr/bin/env bash
# The game's main window under Xvfb with no window manager:
#   main_window_e2e.sh GAME CLOSER SCREEN_W SCREEN_H CLIENT_W CLIENT_H
# Starts fullscreen (the default setting), switches to windowed and back with Alt+Enter,
# checks that a second copy leaves at once with status 0, and closes the window.
set -euo pipefail
game=$1 closer=$2 screen_w=$3 screen_h=$4 client_w=$5 client_h=$6

source "$(dirname "$0")/../support/game_session.sh"
start_xvfb "$screen_w" "$screen_h"

cd "$(dirname "$game")"
start_game "$game"

geometry() {
    xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /^  Width/ {w=$2} /^  Height/ {h=$2} /Map State/ {m=$3} END {print x, y, w, h, m}'
}

# X requests are asynchronous: wait until the layout arrives, saying what is seen meanwhile (the
# test's time limit ends a wait for one that never comes). Without a window manager the
# decoration and stacking hints have no visible effect; the unit tests cover those calls.
expect_layout() { # x y w h what
    local got="" seen=""
    until got=$(geometry); [[ $got == "$1 $2 $3 $4 IsViewable" ]]; do
        [[ $got != "$seen" ]] && echo "$5: expecting '$1 $2 $3 $4 IsViewable', seeing '$got'" >&2
        seen=$got
        kill -0 "$game_pid" 2>/dev/null || fail "$5: the game ended"
        sleep 0.1
    done
}

alt_enter() {
    xdotool windowfocus "$wid"
    xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
    xdotool key alt+Return
}

expect_layout 0 0 "$screen_w" "$screen_h" "fullscreen at start"

# A click at the top-left corner is no system command: the layout stays.
xdotool mousemove 13 0 click 1
sleep 0.5
expect_layout 0 0 "$screen_w" "$screen_h" "fullscreen after a click"

alt_enter
expect_layout $((screen_w / 2 - client_w / 2)) $((screen_h / 2 - client_h / 2)) "$client_w" "$client_h" \
    "windowed after Alt+Enter"

alt_enter
expect_layout 0 0 "$screen_w" "$screen_h" "fullscreen after a second Alt+Enter"

# A second copy hands over to the running one and leaves with status 0, showing no window.
set +e
timeout 20 "$game" >"$work/second.log" 2>&1
second=$?
set -e
[[ $second -eq 0 ]] || fail "second copy exited with $second: $(cat "$work/second.log")"
kill -0 "$game_pid" 2>/dev/null || fail "the first copy ended when the second started"
[[ $(find_windows | wc -l) -eq 1 ]] || fail "the second copy showed a window"

close_game "$closer"

# The first start made the game's folder; leaving saved the profile.
expect_saved_profile
echo "PASS"
