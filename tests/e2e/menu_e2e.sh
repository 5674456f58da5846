#!/usr/bin/env bash
# The main menu under Xvfb, driven with the mouse and keys as a player would:
#   menu_e2e.sh GAME SHOT_DIR PLAYER
# On a 1024 x 768 screen (full screen: window pixels are virtual pixels): the first start's name
# prompt is cleared and a name typed, the options open and the music volume is moved and saved,
# the campaign starts through the relax question and the intro, the first level is played to
# its end by PLAYER (the level end-to-end test's player, on the trace the game writes), the
# in-game menu leads back to the main menu, and Quit ends the game with status 0; the saved
# files hold the name, the volume and the level's stars. Leaves screenshots in SHOT_DIR.
set -euo pipefail
game=$1 shot_dir=$2 player=$3

source "$(dirname "$0")/../support/game_session.sh"
source "$(dirname "$0")/../support/level_play.sh"
start_xvfb 1024 768
mkdir -p "$shot_dir"
export ALSOFT_DRIVERS=null KX_FATAL_ANSWER=cancel
trace=$work/trace.txt

pixel() { # x y -> "r g b" of the screen now
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
        sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}
# The violet of a button's face.
button_at() {
    local r g b
    read -r r g b <<<"$(pixel "$1" "$2")" || return 1
    (( b > 150 && r > 50 && r < 160 && g < 140 ))
}
# The middle of the music knob's gold along its track, or nothing.
music_knob_x() {
    import -window root -crop 250x1+490+226 -depth 8 txt:- 2>/dev/null |
        sed -n 's/^\([0-9]*\),0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p' |
        awk '$2 > 190 && $3 > 130 && $4 < 120 { sum += $1; n++ } END { if (n) printf "%d", 490 + sum / n }'
}
knob_between() { # from to
    local x
    x=$(music_knob_x)
    [[ -n $x ]] && (( x >= $1 && x <= $2 ))
}
# The knob glides to a press on its track: between the two and no longer moving over frames.
knob_resting_between() { # from to
    local x
    x=$(music_knob_x)
    [[ -n $x ]] && (( x >= $1 && x <= $2 )) || return 1
    frames 3
    [[ $(music_knob_x) == "$x" ]]
}
bright_at() { # a pale, lit pixel
    local r g b
    read -r r g b <<<"$(pixel "$1" "$2")" || return 1
    (( r > 180 && g > 170 && b > 200 ))
}
dark_at() {
    local r g b
    read -r r g b <<<"$(pixel "$1" "$2")" || return 1
    (( r < 24 && g < 24 && b < 40 ))
}
isnt() { ! "$@"; }
# await WHAT CHECK...: polls the screen until the check holds; what the screen showed lately is
# kept in SHOT_DIR/menu_waiting.png, for a wait that CTest's time limit ends.
await() {
    local what=$1
    shift
    polls=0
    wait_for "$what" shot_unless "$@"
}
shot_unless() { # CHECK...: the check, with a screenshot every 50th time it fails
    "$@" && return 0
    polls=$((polls + 1))
    (( polls % 50 )) || shoot "$shot_dir/menu_waiting.png"
    return 1
}

# The game reads the keys and the mouse once a frame, so a press counts only when a frame saw
# it down and a later one saw it up. Its movies move all the time: two changes of the screen
# after an action mean a frame drawn after that frame began.
region() { import -window root rgb:- 2>/dev/null | md5sum; }
frames() { # count
    local left=$1 last now
    last=$(region)
    for _ in $(seq 3000); do
        now=$(region)
        if [[ $now != "$last" ]]; then
            last=$now
            left=$((left - 1))
            (( left > 0 )) || return 0
        fi
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
        sleep 0.02
    done
    fail "the game stopped drawing"
}
press() { # keysym
    xdotool keydown "$1"
    frames 2
    xdotool keyup "$1"
    frames 2
}
press_at() { # x y: the button down over a frame, let go
    xdotool mousemove "$1" "$2"
    frames 2
    xdotool mousedown 1
    frames 2
    xdotool mouseup 1
}
click() { # x y: and a frame drawn after it
    press_at "$1" "$2"
    frames 2
}

cd "$(dirname "$game")"
start_game "$game" --trace "$trace"
xdotool mousemove 1000 740

# A first start: the menu asks for the player's name, its OK button at (302, 450).
await "the name prompt" button_at 320 475
shoot "$shot_dir/menu_name_prompt.png"
xdotool windowfocus "$wid"
xdotool mousemove 512 355 # over the entry's window
for _ in $(seq 8); do press BackSpace; done
xdotool keydown shift
frames 2
press m
xdotool keyup shift
frames 2
for key in i r a; do press "$key"; done
click 402 475
await "the name prompt to close" isnt button_at 320 475

# The options: the music knob starts at half; a press a quarter along the track moves it
# there, OK saves. The bar reads a press from its own left edge (x 492, a track of 220), while
# its knob is drawn past the 10-pixel margin.
click 512 577
xdotool mousemove 1000 740 # the game's cursor off the knob
await "the options window" knob_between 605 620
shoot "$shot_dir/menu_options.png"
click 547 222
xdotool mousemove 1000 740
await "the music knob at a quarter" knob_resting_between 545 575
click 512 602
await "the options window to close" isnt knob_between 490 740

# The campaign: the relax question on a first start, then the intro zooms into black and the
# lobby's film plays; then the first level is handed to the level screen.
click 512 268
await "the relax question" button_at 310 400
shoot "$shot_dir/menu_relax.png"
click 622 412
await "the intro's fade to black" dark_at 512 384
await "the lobby" isnt dark_at 512 384
shoot "$shot_dir/menu_intro.png"

# The first level, played to its end; its statistics window leads on to the next one.
wait_for "the level's trace" test -s "$trace"
level_shown "0 1 1" || fail "the first level did not come up after the intro"
play_level_to_end "$player"
continue_from_stats "0 1 1"
wait_for "the next level" level_shown "0 1 2"
shoot "$shot_dir/menu_level.png"

# Back through the in-game menu: the player ends the level's preview and closes its hints,
# then the menu button at the top right opens it, then "Main menu".
echo "waiting for the next level's play" >&2
until grep -q "^state 0 1 " "$trace" && grep -q "^close none" "$trace"; do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
    read -r action x y <<<"$("$player" next "$trace")"
    if [[ $action == click ]]; then level_click "$x" "$y"; else sleep 0.1; fi
done
echo "opening the in-game menu" >&2
until grep -q "^state 0 0 " "$trace"; do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
    level_click 958 28
done
await "the in-game menu's buttons" button_at 420 478
shoot "$shot_dir/menu_ingame.png"
click 512 478 # "Main menu", held across frames
await "the menu's movie" bright_at 820 150
await "the menu's buttons" button_at 603 262
shoot "$shot_dir/menu_back.png"
# Quit: pressed and let go a frame later; the game then ends (or CTest's time limit says it
# did not).
press_at 512 640
echo "waiting for the game to end after Quit" >&2
set +e
wait "$game_pid"
status=$?
set -e
game_pid=""
[[ $status -eq 0 ]] || fail "the game exited with $status after Quit"

expect_saved_profile
folder=$XDG_DATA_HOME/Lumorra2
# profiles.dat: header (8), count, then id, name length and the name's units.
read -r count id length <<<"$(od -An -t u4 -j 8 -N 12 "$folder/profiles.dat")"
(( count == 1 && id == 0 && length == 4 )) || fail "profiles.dat holds $count profiles, id $id, a name of $length"
name=$(od -An -t u4 -j 20 -N 16 "$folder/profiles.dat" | awk '{ for (i = 1; i <= NF; ++i) printf "%c", $i }')
[[ $name == Mira ]] || fail "the saved name is '$name'"
# profile0.dat: hide cursor, full screen, music volume, sound volume, name set.
music=$(od -An -t f4 -j 16 -N 4 "$folder/profile0.dat" | tr -d ' ')
awk -v v="$music" 'BEGIN { exit !(v > 0.2 && v < 0.3) }' || fail "the saved music volume is $music"
named=$(od -An -t u4 -j 24 -N 4 "$folder/profile0.dat" | tr -d ' ')
[[ $named == 1 ]] || fail "the profile's name is not marked as set ($named)"
read -r _ opened _ stars <<<"$("$player" record 1 1)" || fail "profile0.dat could not be read"
[[ $opened == 1 ]] || fail "the first level is not recorded as opened"
(( stars >= 1 && stars <= 3 )) || fail "the first level is recorded with $stars stars"
echo "PASS ($clicks clicks, $stars stars, $SECONDS s)"
