# Sourced by the end-to-end tests that play a level through the trace the game writes (--trace):
# needs $work, $wid, $game_pid and fail() (game_session.sh), and $trace, the trace's path.
#   trace_line KEY             the rest of the trace's line that starts with KEY
#   level_frame                the trace's frame number, empty before the first write
#   level_shown "TYPE E L"     the level being played is that one
#   level_click X Y            a click on the level screen (window pixels), then a wait until
#                              the trace shows its result
#   play_level_to_end PLAYER [CLICKS]
#                              clicks what PLAYER picks until the level's result is recorded;
#                              after CLICKS clicks, the debug key F completes the level instead
#                              (for levels the simple player cannot win in their time); sets
#                              clicks
#   press_key_until KEY WHAT CHECK...
#                              presses KEY until CHECK holds
#   stats_shown                the level-complete window is up
#   continue_from_stats "T E L" presses the statistics window's button until that level is left;
#                              sets presses, and movies_seen: the trace's movie lines met on the
#                              way, each between bars ("|7 0||8 1|")
trace_line() { sed -n "s/^$1 //p" "$trace" 2>/dev/null || true; }
level_frame() { trace_line frame; }
level_shown() { grep -q "^level $1\$" "$trace" 2>/dev/null; }

# The game reads the mouse once a frame, so a press shorter than a frame goes unseen: the
# same click asked for again is held twice as long, up to a second.
last_click="" click_hold=0.08
level_click() {
    local seen t0
    seen=$(level_frame)
    if [[ "$1 $2 $seen" == "$last_click" ]]; then
        click_hold=$(awk -v h="$click_hold" 'BEGIN { h *= 2; print (h > 1 ? 1 : h) }')
    else
        click_hold=0.08
    fi
    last_click="$1 $2 $seen"
    xdotool mousemove --window "$wid" "$1" "$2" mousedown 1
    sleep "$click_hold"
    xdotool mouseup 1
    echo "$SECONDS s: click $1 $2 (frame $seen, held $click_hold s)" >>"$work/moves.log"
    # Until the game shows something new: the result of the click, or a window over it. A click
    # the level did not take (it came as a window closed) is tried again after a while.
    t0=$SECONDS
    until [[ $(level_frame) != "$seen" ]] || (( SECONDS - t0 > 5 )); do sleep 0.05; done
}

# Each pass acts on what the game shows last; CTest's time limit ends a level that never ends.
play_level_to_end() {
    local player=$1 budget=${2:-} seen action x y
    clicks=0
    echo "playing the level" >&2
    while true; do
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
        seen=$(level_frame)
        if [[ -n $budget ]] && (( clicks >= budget )); then
            complete_by_key
            budget=""
        fi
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

# press_key_until KEY WHAT CHECK...: the game acts on a key it saw held in one frame and
# released in the next, so KEY is held a little longer at each try (up to 2 s) until CHECK
# holds.
press_key_until() {
    local key=$1 what=$2 tries=0
    shift 2
    echo "pressing $key for $what" >&2
    while true; do
        tries=$((tries + 1))
        xdotool keydown "$key"
        sleep "$(awk -v t="$tries" 'BEGIN { print (t > 20 ? 2 : t / 10) }')"
        xdotool keyup "$key"
        for _ in $(seq 30); do "$@" && return 0; sleep 0.1; done
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended early, pressing $key for $what"
    done
}

# The debug key F clears the level's goal.
level_complete() { grep -q "^state [01] [01] 1 " "$trace"; }
complete_by_key() {
    press_key_until f "end of the level" level_complete
    echo "$SECONDS s: completed by the key F" >>"$work/moves.log"
}

# continue_from_stats "TYPE E L": waits for the finished level's statistics window and presses
# its button (window pixels from the trace's mapping) until the game has left that level.
stats_shown() {
    local stats
    stats=$(trace_line stats)
    [[ -n $stats && $stats != none ]]
}

# The trace's movie line, added to movies_seen unless it is the last one there.
note_movie() {
    local movie
    movie=$(trace_line movie)
    [[ $movies_seen == *"|$movie|" ]] || movies_seen+="|$movie|"
}

continue_from_stats() {
    local level=$1 stats ox oy scale bx by seen
    presses=0
    wait_for "the statistics window" stats_shown
    stats=$(trace_line stats)
    read -r ox oy scale <<<"$(trace_line mapping)"
    read -r bx by <<<"$(awk -v ox="$ox" -v oy="$oy" -v s="$scale" -v p="$stats" \
        'BEGIN { split(p, a, " "); printf "%d %d", ox + a[1] * s, oy + a[2] * s }')"
    movies_seen=""
    while level_shown "$level" && [[ $(trace_line final) != 1 ]]; do
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
        note_movie
        if [[ $(trace_line stats) != none ]]; then
            xdotool mousemove --window "$wid" "$bx" "$by" mousedown 1
            sleep 0.08
            xdotool mouseup 1
            presses=$((presses + 1))
        fi
        seen=$(level_frame)
        for _ in $(seq 20); do [[ $(level_frame) != "$seen" ]] && break; sleep 0.05; done
        note_movie
    done
    echo "$SECONDS s: continue pressed $presses times" >>"$work/moves.log"
}
