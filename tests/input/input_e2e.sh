#!/usr/bin/env bash
# The engine's input poll under Xvfb, driven by the real pointer and keyboard through XTest:
#   input_e2e.sh PROBE RUN_DIR
# A 1280 x 720 window at (40, 30) letterboxes the 1024 x 768 virtual screen into 960 x 720 at
# (160, 0). Each click must show as exactly one release edge at its virtual position, also when
# the button is let go outside the window, and the first, which comes with the focus.
set -euo pipefail
probe=$1 run_dir=$2
win_x=40 win_y=30

work=$(mktemp -d)
xvfb_pid="" probe_pid=""
cleanup() {
    [[ -n $probe_pid ]] && { kill "$probe_pid"; kill -CONT "$probe_pid"; } 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [[ -f $work/probe.log ]] && { echo "--- probe output" >&2; cat "$work/probe.log" >&2; }
    [[ -s $work/probe.err ]] && { echo "--- probe errors" >&2; cat "$work/probe.err" >&2; }
    exit 1
}

source "$(dirname "$0")/../support/xvfb_session.sh"
start_xvfb 1400 800
export ALSOFT_DRIVERS=null

cd "$run_dir" # the data root "./media/" is relative to the working folder
"$probe" "$win_x" "$win_y" 1280 720 >"$work/probe.log" 2>"$work/probe.err" &
probe_pid=$!
# The waits have no count of their own: a loaded machine may take long for any step, and the
# test's time limit in CTest ends one that never comes.
echo "waiting for the probe" >&2
until grep -q '^ready$' "$work/probe.log" 2>/dev/null; do
    kill -0 "$probe_pid" 2>/dev/null || fail "the probe ended early"
    sleep 0.1
done
wid=""
# Until the window is mapped: input for it is lost before.
until wid=$(xdotool search --onlyvisible --name '^Input probe$' 2>/dev/null | head -n1 || true); [[ -n $wid ]]; do
    kill -0 "$probe_pid" 2>/dev/null || fail "the probe ended early"
    sleep 0.1
done

# Waits until the probe has printed its COUNT-th line starting with WHAT: the input before it
# has been seen, however slowly the probe ticks.
await() { # what count
    echo "waiting for the probe to see: $1 ($2)" >&2
    until (( $(grep -c "^$1" "$work/probe.log" || true) >= $2 )); do
        kill -0 "$probe_pid" 2>/dev/null || fail "the probe ended early"
        sleep 0.05
    done
}

# Each edge only once the probe saw the one before it.
click_at() { # screen x, screen y, the click's number
    xdotool mousemove "$1" "$2"
    xdotool mousedown 1
    await press "$3"
    xdotool mouseup 1
    await release "$3"
}

# client (400, 100): ((400 - 160) * 1024 / 960, 100 * 768 / 720) = (256, 106.67)
# The first press comes with the window taking the focus, both handled in one poll (the probe
# is held meanwhile, as a busy machine may hold it): that click counts like any other.
kill -STOP "$probe_pid"
xdotool windowfocus "$(xwininfo -root | awk '/Window id:/ {print $4}')"
xdotool windowfocus "$wid"
xdotool mousemove $((win_x + 400)) $((win_y + 100))
xdotool mousedown 1
kill -CONT "$probe_pid"
await press 1
xdotool mouseup 1
await release 1
# client (1119, 719), the last pixel of the fitted area: (1022.93, 766.93)
click_at $((win_x + 1119)) $((win_y + 719)) 2

# Pressed inside, let go outside at client (-35, -25): (-208.0, -26.67)
xdotool mousemove $((win_x + 700)) $((win_y + 400))
xdotool mousedown 1
await press 3
xdotool mousemove $((win_x - 35)) $((win_y - 25))
xdotool mouseup 1
await release 3

# One wheel notch away from the user, then a key held and let go.
xdotool mousemove $((win_x + 640)) $((win_y + 360))
xdotool click 4
await wheel 1
xdotool windowfocus "$wid"
xdotool keydown F5
await "down F5" 1
xdotool keyup F5
await "key F5" 1
xdotool keydown Escape
xdotool keyup Escape

echo "waiting for the probe to end on Escape" >&2
set +e
wait "$probe_pid"
status=$?
set -e
probe_pid=""
[[ $status -eq 0 ]] || fail "the probe exited with $status"

expected=$'ready\nrelease 256 106\nrelease 1022 766\nrelease -208 -26\nwheel 120\nkey F5'
# Only the probe's own lines (the engine prints its shut-down summary to the same output), and
# of those the ones that say where and what.
got=$(grep -E '^(ready|release|wheel|key) ?' "$work/probe.log" || true)
[[ $got == "$expected" ]] || fail "expected
$expected"
echo "PASS"
