# Sourced by the end-to-end tests that play a level through the trace the game writes (--trace):
# needs $work, $wid, $game_pid and fail() (game_session.sh), and $trace, the trace's path.
#   level_frame                the trace's frame number, empty before the first write
#   level_shown "TYPE E L"     the level being played is that one
#   level_click X Y            a click on the level screen (window pixels), then a wait until
#                              the trace shows its result
#   play_level_to_end PLAYER   clicks what PLAYER picks until the level's result is recorded;
#                              sets clicks
level_frame() { sed -n 's/^frame //p' "$trace" 2>/dev/null || true; }
level_shown() { grep -q "^level $1\$" "$trace" 2>/dev/null; }

level_click() {
    local seen
    seen=$(level_frame)
    xdotool mousemove --window "$wid" "$1" "$2" mousedown 1
    sleep 0.08
    xdotool mouseup 1
    echo "$SECONDS s: click $1 $2 (frame $seen)" >>"$work/moves.log"
    # Until the game shows the result of the click (a wait for a state, never a guess).
    for _ in $(seq 100); do [[ $(level_frame) != "$seen" ]] && break; sleep 0.05; done
}

play_level_to_end() {
    local player=$1 done="" seen action x y
    clicks=0
    for _ in $(seq 400); do
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
        seen=$(level_frame)
        read -r action x y <<<"$("$player" next "$trace")"
        case $action in
          done) done=yes; break ;;
          click)
            level_click "$x" "$y"
            clicks=$((clicks + 1)) ;;
          *) for _ in $(seq 20); do [[ $(level_frame) != "$seen" ]] && break; sleep 0.05; done ;;
        esac
    done
    echo "$SECONDS s: completed" >>"$work/moves.log"
    [[ -n $done ]] || fail "the level was not completed after $clicks clicks; last trace:
$(cat "$trace")"
}
