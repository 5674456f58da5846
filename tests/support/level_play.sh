# Sourced by the end-to-end tests that play a level through the trace the game writes (--trace):
# needs $work, $wid, $game_pid and fail() (game_session.sh), and $trace, the trace's path.
#   level_frame                the trace's frame number, empty before the first write
#   level_shown "TYPE E L"     the level being played is that one
#   level_click X Y            a click on the level screen (window pixels), then a wait until
#                              the trace shows its result
#   play_level_to_end PLAYER   clicks what PLAYER picks until the level's result is recorded;
#                              sets clicks
#   continue_from_stats "T E L" presses the statistics window's button until that level is left;
#                              sets presses
level_frame() { sed -n 's/^frame //p' "$trace" 2>/dev/null || true; }
level_shown() { grep -q "^level $1\$" "$trace" 2>/dev/null; }

level_click() {
    local seen t0
    seen=$(level_frame)
    xdotool mousemove --window "$wid" "$1" "$2" mousedown 1
    sleep 0.08
    xdotool mouseup 1
    echo "$SECONDS s: click $1 $2 (frame $seen)" >>"$work/moves.log"
    # Until the game shows something new: the result of the click, or a window over it. A click
    # the level did not take (it came as a window closed) is tried again after a while.
    t0=$SECONDS
    until [[ $(level_frame) != "$seen" ]] || (( SECONDS - t0 > 5 )); do sleep 0.05; done
}

# Each pass acts on what the game shows last; CTest's time limit ends a level that never ends.
play_level_to_end() {
    local player=$1 seen action x y
    clicks=0
    echo "playing the level" >&2
    while true; do
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
        seen=$(level_frame)
        read -r action x y <<<"$("$player" next "$trace")"
        case $action in
          done) break ;;
          click)
            level_click "$x" "$y"
            clicks=$((clicks + 1)) ;;
          *) until [[ $(level_frame) != "$seen" ]]; do sleep 0.05; done ;;
        esac
    done
    echo "$SECONDS s: completed" >>"$work/moves.log"
}

# continue_from_stats "TYPE E L": waits for the finished level's statistics window and presses
# its button (window pixels from the trace's mapping) until the game has left that level.
continue_from_stats() {
    local level=$1 stats ox oy scale bx by seen
    presses=0
    trace_line() { sed -n "s/^$1 //p" "$trace" 2>/dev/null || true; }
    echo "waiting for the statistics window" >&2
    until stats=$(trace_line stats); [[ -n $stats && $stats != none ]]; do
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
        sleep 0.1
    done
    read -r ox oy scale <<<"$(trace_line mapping)"
    read -r bx by <<<"$(awk -v ox="$ox" -v oy="$oy" -v s="$scale" -v p="$stats" \
        'BEGIN { split(p, a, " "); printf "%d %d", ox + a[1] * s, oy + a[2] * s }')"
    while level_shown "$level" && [[ $(trace_line final) != 1 ]]; do
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
        if [[ $(trace_line stats) != none ]]; then
            xdotool mousemove --window "$wid" "$bx" "$by" mousedown 1
            sleep 0.08
            xdotool mouseup 1
            presses=$((presses + 1))
        fi
        seen=$(level_frame)
        for _ in $(seq 20); do [[ $(level_frame) != "$seen" ]] && break; sleep 0.05; done
    done
    echo "$SECONDS s: continue pressed $presses times" >>"$work/moves.log"
}
