#!/usr/bin/env bash
# The widget gallery in the real game under Xvfb:
#   ui_gallery_e2e.sh GAME CLOSER SHOT_DIR
# Starts the game with --ui-gallery on a 1024 x 768 screen (full screen: window pixels are
# virtual pixels), waits past the logos for the window to fade in over the menu, moves the
# real pointer over a picture whose hover state tints it and reads the tint back from a
# screenshot; the particle widget's glints must light up its corner of the dark panel. Then it works the controls as a player would:
# clicks the button and the check box, drags the slider, picks a list item, types a name, the
# last letter on a German layout, and Enter. The gallery prints each command, capture and value
# change, and every control's value at exit; those lines must be exactly the expected ones.
# Leaves the last screenshot in SHOT_DIR/ui_gallery.png.
set -euo pipefail
game=$1 closer=$2 shot_dir=$3

source "$(dirname "$0")/../support/game_session.sh"
start_xvfb 1024 768
mkdir -p "$shot_dir"
export ALSOFT_DRIVERS=null

# The picture "galleryButtonIdle": the window at (12, 14), the picture at (40, 326) in it,
# 200 x 56. Its hover state multiplies it by (255, 190, 120).
probe_x=152 probe_y=375
# Inside the panel, clear of every picture and text.
panel_x=512 panel_y=654
# On the title banner at (300, 14) in the window, clear of its text: light violet, where the
# logos and the menu behind the window are dark.
banner_x=335 banner_y=64
# Around the particle widget "galleryEffect" at (360, 516) in the window.
effect_area=160x120+292+460

# Two "r g b" that differ by at most 3 a channel: the menu's movie moves behind the glass.
close_to() {
    local a b
    read -r -a a <<<"$1"
    read -r -a b <<<"$2"
    [[ ${#a[@]} -eq 3 && ${#b[@]} -eq 3 ]] || return 1
    for i in 0 1 2; do
        local d=$(( a[i] - b[i] ))
        (( d >= -3 && d <= 3 )) || return 1
    done
}
pixel() { # x y -> "r g b" of the last screenshot
    convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- |
        sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}

xdotool mousemove 10 10 # away from the window's pictures
cd "$(dirname "$game")"
start_game "$game" --ui-gallery

# Shown once the banner is there, the panel's dark glass covers the scene and the picture
# stops fading.
base="" previous="" r=0 g=0 b=0 nr=0 nb=0
gallery_shown() {
    shoot "$work/shot.png"
    read -r r g b <<<"$(pixel $panel_x $panel_y)" || true
    read -r nr _ nb <<<"$(pixel $banner_x $banner_y)" || true
    (( nb > 150 && nr > 50 && b > r + 20 && r < 60 )) || return 1
    base=$(pixel $probe_x $probe_y)
    [[ -n $previous ]] && close_to "$base" "$previous" && return 0
    previous=$base
    return 1
}
wait_for "the gallery (its banner, its panel's glass and a picture no longer fading)" gallery_shown
read -r br bg bb <<<"$base" || true
(( bb > br + 40 )) || fail "the picture is not the violet button: $base"

# The effect's additive glints are far brighter than the glass around them.
effect_lit() {
    shoot "$work/shot.png"
    brightest=$(convert "$work/shot.png" -crop $effect_area -colorspace gray -format '%[fx:int(255*maxima)]' info:)
    (( brightest > 160 ))
}
wait_for "the particle widget's glints" effect_lit

# Hovered: the same texel times the tint.
xdotool mousemove $probe_x $probe_y
want_r=$((br * 255 / 255)) want_g=$((bg * 190 / 255)) want_b=$((bb * 120 / 255))
near() { local d=$(( $1 - $2 )); (( d >= -4 && d <= 4 )); }
tinted="" tr=0 tg=0 tb=0
# Until the picture shows the tint (CTest's time limit ends a wait that never comes); the pointer
# is moved off and back each time, so a motion the game missed while busy comes again.
echo "waiting for the hover tint" >&2
until [[ -n $tinted ]]; do
    shoot "$work/shot.png"
    read -r tr tg tb <<<"$(pixel $probe_x $probe_y)" || true
    if near "$tr" $want_r && near "$tg" $want_g && near "$tb" $want_b; then
        tinted=yes
        break
    fi
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended early; hovered picture is $tr $tg $tb, expected about $want_r $want_g $want_b (from $base)"
    xdotool mousemove $((probe_x + 1)) $probe_y mousemove $probe_x $probe_y
    sleep 0.1
done
cp "$work/shot.png" "$shot_dir/ui_gallery.png"
[[ -n $tinted ]] || fail "hovered picture is $tr $tg $tb, expected about $want_r $want_g $want_b (from $base)"

# Leaving the picture turns it back.
xdotool mousemove 10 10
picture_restored() {
    shoot "$work/shot.png"
    close_to "$(pixel $probe_x $probe_y)" "$base"
}
wait_for "the picture to turn back after the pointer left" picture_restored

# Waits until the game has printed the line LINE at least COUNT times (1 unless given): the
# input before it has been seen, however slowly the game ticks. The UI reads the mouse and keys
# once a frame, so each press is let go only once the game saw it.
printed() { # line count
    (( $(grep -cxF -- "$1" "$work/game.log" || true) >= $2 ))
}
await() { # line [count]
    wait_for "the line: $1" printed "$1" "${2:-1}"
}
click() { # x y widget [releases before]
    xdotool mousemove "$1" "$2"
    xdotool mousedown 1
    await "capture $3"
    xdotool mouseup 1
    await "capture none" "$4"
}
type_key() { # keysym, the entry's text after it
    xdotool keydown "$1"
    await "value galleryEntry $2"
    xdotool keyup "$1"
}

# The window at (12, 14): the button at (740, 136), 200 x 56; the check box's box at (924, 206),
# 36 x 36; the slider at (720, 278) with a track of 220 between margins of 10; the list at
# (726, 354) with lines of 26; the entry at (720, 532).
click 852 178 galleryButton 1
await "command buttonClicked"
click 954 238 galleryCheck 2
await "value galleryCheck 1"
xdotool mousemove 787 306 # 55 along the track: a quarter
xdotool mousedown 1
await "value gallerySlider 0.25"
xdotool mousemove 897 306 # 165 along: three quarters
await "value gallerySlider 0.75"
xdotool mouseup 1
await "capture none" 3
click 840 433 galleryList 4 # the third line
await "value galleryList 2 Cleo"

# Keys reach the entry while the pointer is over its window.
xdotool mousemove 852 568
xdotool windowfocus "$wid"
type_key m m
type_key i mi
type_key r mir
type_key a mira
setxkbmap -display "$DISPLAY" de
type_key adiaeresis "miraä"
xdotool keydown Return
await "command nameEntered"
xdotool keyup Return

close_game "$closer"
expected="capture galleryButton
command buttonClicked
capture none
capture galleryCheck
capture none
value galleryCheck 1
capture gallerySlider
value gallerySlider 0.25
value gallerySlider 0.75
capture none
capture galleryList
capture none
value galleryList 2 Cleo
value galleryEntry m
value galleryEntry mi
value galleryEntry mir
value galleryEntry mira
value galleryEntry miraä
command nameEntered
exit galleryCheck 1
exit gallerySlider 0.75
exit galleryListBar 0.00
exit galleryList 2 Cleo
exit galleryEntry miraä"
got=$(grep -E '^(command|capture|value|exit) ' "$work/game.log" || true)
[[ $got == "$expected" ]] || fail "the gallery printed
$got
expected
$expected"
echo "PASS"
