#!/usr/bin/env bash
# The first campaign level played to its end by real clicks, under Xvfb:
#   level_e2e.sh GAME CLOSER PLAYER SHOT_DIR [LEVEL NEXT [CLICKS]]
# The game starts the level after the logos (--test-level, its field seeded) and writes what a
# player sees after every move (--trace); PLAYER reads that, picks the next click from the live
# grid (or the button that closes a hint, or the click that ends the preview), and xdotool
# clicks it on the game's window: button down, a moment, button up. The level completes, its
# stars are recorded in profile0.dat and its statistics window shows; its button (pressed with
# xdotool) leads on to NEXT: the next level (TYPE EPISODE LEVEL, by default "0 1 2", after the
# episode's movie when it is in the next episode; there the debug key A then brings the
# achievement pop-up) or "final", the episode's movie and the final
# statistics after the last level there is. LEVEL is c_1_1 by default. With CLICKS, that many
# clicks are played and then the debug key F completes the level. Screenshots go to SHOT_DIR.
set -euo pipefail
game=$1 closer=$2 player=$3 shot_dir=$4 level=${5:-c_1_1} next=${6:-"0 1 2"} budget=${7:-}
episode=${level#c_} episode=${episode%_*} number=${level##*_}

source "$(dirname "$0")/../support/game_session.sh"
source "$(dirname "$0")/../support/level_play.sh"
start_xvfb 1024 768
export ALSOFT_DRIVERS=null KX_FATAL_ANSWER=cancel
trace=$work/trace.txt
mkdir -p "$shot_dir"

golden() { # file x y: a golden rim
    local r g b
    read -r r g b <<<"$(pixel "$@")" || return 1
    (( r > 170 && g > 120 && b < 150 && r > b + 60 ))
}
dark_violet() { # file x y: the dark glass of the game's windows
    local r g b
    read -r r g b <<<"$(pixel "$@")" || return 1
    (( b > r && b > g && r < 90 && g < 90 ))
}


cd "$(dirname "$game")"
start_game "$game" --test-level "$level" --seed 7 --trace "$trace"

# The level screen after the logos and its loading.
echo "waiting for the level screen" >&2
until [[ -s $trace ]]; do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
    sleep 0.1
done

play_level_to_end "$player" $budget

# The result is in the profile at once: the level opened, with its stars.
read -r _ opened _ stars <<<"$("$player" record "$episode" "$number")" || fail "profile0.dat could not be read"
[[ $opened == 1 ]] || fail "the level is not recorded as opened"
(( stars >= 1 && stars <= 3 )) || fail "the level is recorded with $stars stars"

# The statistics window opens a few seconds of game time later (a loaded machine draws few
# frames a second).
wait_for "the statistics window" stats_shown
read -r ox oy scale <<<"$(trace_line mapping)"
window_xy() { awk -v ox="$ox" -v oy="$oy" -v s="$scale" -v x="$1" -v y="$2" 'BEGIN { printf "%d %d", ox + x * s, oy + y * s }'; }
# shoot_window NAME X Y [LOOK]: screenshots until the window shows LOOK (dark_violet, its dark
# glass, by default) at the virtual point (X, Y) once it has faded in; the last one is kept as
# SHOT_DIR/NAME.png, also while it is still awaited.
shoot_window() {
    local x y look=${4:-dark_violet}
    read -r x y <<<"$(window_xy "$2" "$3")"
    shot_shows() {
        shoot "$work/$1.png"
        cp "$work/$1.png" "$shot_dir/$1.png"
        "$look" "$work/$1.png" "$x" "$y"
    }
    wait_for "$1 to be drawn at $x $y" shot_shows "$1"
}
# Its pane of dark glass round the button.
shoot_window "level_stats_$level" 330 520

# Its button first shows the whole window, then leads on: pressed until the game goes on.
continue_from_stats "0 $episode $number"

if [[ $next == final ]]; then
    # The last level of the game's levels: the episode's movie plays, then the final statistics.
    final_shown() { [[ $(trace_line final) == 1 ]]; }
    wait_for "the final statistics" final_shown
    [[ $(trace_line level) == "0 $episode $number" ]] || fail "a level loaded after the last one: $(trace_line level)"
    shoot_window final_stats 200 700
else
    wait_for "the next level" level_shown "$next"
    # Into another episode: the background movie played the transition after this one's last
    # level (its episode LEVEL) before the next level loaded.
    read -r _ next_episode _ <<<"$next"
    if [[ $next_episode != "$episode" && $movies_seen != *"|$number 1|"* ]]; then
        fail "the next episode began without the episode's movie (seen: $movies_seen)"
    fi
    # The debug key A announces an achievement: the pop-up comes down at the top.
    popup_shown() { [[ $(trace_line popup) == 1 ]]; }
    press_key_until a "pop-up" popup_shown
    # The golden rim on the left of its pane.
    shoot_window popup_achievement 288 74 golden
fi

close_game "$closer"
echo "PASS ($clicks clicks, $stars stars, $presses presses, $SECONDS s)"
cat "$work/moves.log"
