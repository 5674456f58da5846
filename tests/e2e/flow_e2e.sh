#!/usr/bin/env bash
# The start of the game under Xvfb, as a player sees it:
#   flow_e2e.sh GAME CLOSER SHOT_DIR
# On a 1024 x 768 screen (full screen: window pixels are virtual pixels) the studio logo shows,
# then, after the logos and the loading screen, the main menu's movie; closing the window ends
# the game with status 0 and saves the profile. Leaves the two screenshots in SHOT_DIR.
set -euo pipefail
game=$1 closer=$2 shot_dir=$3

source "$(dirname "$0")/../support/game_session.sh"
start_xvfb 1024 768
mkdir -p "$shot_dir"
export ALSOFT_DRIVERS=null

bright() { # file x y: a pale, lit pixel
    local r g b
    read -r r g b <<<"$(pixel "$@")" || return 1
    (( r > 180 && g > 170 && b > 200 ))
}

cd "$(dirname "$game")"
start_game "$game"
xdotool mousemove 10 700 # the game's cursor stays clear of the probes

# The studio mark: its gem's bright table in the middle of the screen, once faded in.
logo_shown() {
    shoot "$work/logo.png"
    bright "$work/logo.png" 512 360
}
wait_for "the studio logo" logo_shown
cp "$work/logo.png" "$shot_dir/flow_logo.png"

# The menu's movie: its moon at (820, 150) over the dark violet sky.
menu_shown() {
    shoot "$work/menu.png"
    cp "$work/menu.png" "$shot_dir/flow_menu.png"
    bright "$work/menu.png" 820 150 && bright "$work/menu.png" 833 150
}
wait_for "the menu's movie" menu_shown

# Not the grey of a scene nobody draws: the sky is dark and violet.
read -r r g b <<<"$(pixel "$work/menu.png" 100 60)"
(( b > r && r < 80 && g < 80 )) || fail "the sky of the menu is $r $g $b"
# And a picture of its own: much of the screen differs from the logo's.
differing=$(compare -metric AE -fuzz 8% "$work/logo.png" "$work/menu.png" null: 2>&1 || true)
differing=${differing%% *}
(( ${differing%.*} > 1024 * 768 / 5 )) || fail "the menu looks like the logo ($differing pixels differ)"

close_game "$closer"

expect_saved_profile
echo "PASS"
