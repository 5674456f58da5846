#!/usr/bin/env bash
# The first campaign level played to its end by real clicks, under Xvfb:
#   level_e2e.sh GAME CLOSER PLAYER
# The game starts the level after the logos (--test-level, its field seeded) and writes what a
# player sees after every move (--trace); PLAYER reads that, picks the next click from the live
# grid (or the button that closes a hint, or the click that ends the preview), and xdotool
# clicks it on the game's window: button down, a moment, button up. The level completes, its
# stars are recorded in profile0.dat, and the next level loads.
set -euo pipefail
game=$1 closer=$2 player=$3

source "$(dirname "$0")/../support/game_session.sh"
source "$(dirname "$0")/../support/level_play.sh"
start_xvfb 1024 768
export ALSOFT_DRIVERS=null KX_FATAL_ANSWER=cancel
trace=$work/trace.txt

cd "$(dirname "$game")"
start_game "$game" --test-level c_1_1 --seed 7 --trace "$trace"

# The level screen after the logos and its loading.
for _ in $(seq 600); do
    [[ -s $trace ]] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
    sleep 0.1
done
[[ -s $trace ]] || fail "the level screen did not come up"

play_level_to_end "$player"

# The result is in the profile at once: the level opened, with its stars.
read -r _ opened _ stars <<<"$("$player" record 1 1)" || fail "profile0.dat could not be read"
[[ $opened == 1 ]] || fail "the level is not recorded as opened"
(( stars >= 1 && stars <= 3 )) || fail "the level is recorded with $stars stars"

# And the game goes on with the next level (a few seconds of game time later; a loaded machine
# draws few frames a second).
for _ in $(seq 1200); do level_shown "0 1 2" && break; sleep 0.1; done
level_shown "0 1 2" || fail "the next level did not load; last trace:
$(cat "$trace")"

close_game "$closer"
echo "PASS ($clicks clicks, $stars stars, $SECONDS s)"
cat "$work/moves.log"
