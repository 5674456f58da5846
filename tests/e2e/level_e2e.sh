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
start_xvfb 1024 768
export ALSOFT_DRIVERS=null KX_FATAL_ANSWER=cancel
trace=$work/trace.txt

frame() { sed -n 's/^frame //p' "$trace" 2>/dev/null || true; }
level_shown() { grep -q "^level $1\$" "$trace" 2>/dev/null; }

cd "$(dirname "$game")"
start_game "$game" --test-level c_1_1 --seed 7 --trace "$trace"

# The level screen after the logos and its loading.
echo "waiting for the level screen" >&2
until [[ -s $trace ]]; do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
    sleep 0.1
done

# Each pass acts on what the game shows last; CTest's time limit ends a level that never ends.
clicks=0 done=""
echo "playing the level" >&2
until [[ -n $done ]]; do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
    seen=$(frame)
    read -r action x y <<<"$("$player" next "$trace")"
    case $action in
      done) done=yes; break ;;
      click)
        xdotool mousemove --window "$wid" "$x" "$y" mousedown 1
        sleep 0.08
        xdotool mouseup 1
        clicks=$((clicks + 1))
        echo "$SECONDS s: click $x $y (frame $seen)" >>"$work/moves.log"
        # Until the game shows something new: the result of the click, or a window over it. A
        # click the level did not take (it came as a window closed) is tried again after a while.
        t0=$SECONDS
        until [[ $(frame) != "$seen" ]] || (( SECONDS - t0 > 5 )); do sleep 0.05; done ;;
      *) until [[ $(frame) != "$seen" ]]; do sleep 0.05; done ;;
    esac
done
echo "$SECONDS s: completed" >>"$work/moves.log"

# The result is in the profile at once: the level opened, with its stars.
read -r _ opened _ stars <<<"$("$player" record 1 1)" || fail "profile0.dat could not be read"
[[ $opened == 1 ]] || fail "the level is not recorded as opened"
(( stars >= 1 && stars <= 3 )) || fail "the level is recorded with $stars stars"

# And the game goes on with the next level, a few seconds of game time later.
echo "waiting for the next level" >&2
until level_shown "0 1 2"; do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
    sleep 0.1
done

close_game "$closer"
echo "PASS ($clicks clicks, $stars stars, $SECONDS s)"
cat "$work/moves.log"
