#!/usr/bin/env bash
# The engine's input poll under Xvfb, driven by the real pointer and keyboard through XTest:
#   input_e2e.sh PROBE RUN_DIR
# A 1280 x 720 window at (40, 30) letterboxes the 1024 x 768 virtual screen into 960 x 720 at
# (160, 0). Each click must show as exactly one release edge at its virtual position, also when
# the button is let go outside the window.
set -euo pipefail
probe=$1 run_dir=$2
win_x=40 win_y=30

work=$(mktemp -d)
xvfb_pid="" probe_pid=""
cleanup() {
    [[ -n $probe_pid ]] && kill "$probe_pid" 2>/dev/null || true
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
for _ in $(seq 100); do
    grep -q '^ready$' "$work/probe.log" 2>/dev/null && break
    kill -0 "$probe_pid" 2>/dev/null || fail "the probe ended early"
    sleep 0.1
done
grep -q '^ready$' "$work/probe.log" || fail "the probe did not get ready"
wid=$(xdotool search --name '^Input probe$' | head -n1)
[[ -n $wid ]] || fail "no probe window"
# Clicks reach the probe only once its window is mapped where it asked to be: wait for that.
mapped=""
for _ in $(seq 100); do
    mapped=$(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Map State/ {m=$3} END {print x, y, m}')
    [[ $mapped == "$win_x $win_y IsViewable" ]] && break
    sleep 0.1
done
[[ $mapped == "$win_x $win_y IsViewable" ]] || fail "the probe window is not mapped at ($win_x, $win_y): $mapped"

# Holds a button long enough for several ticks to see it down.
click_at() { # screen x, screen y
    xdotool mousemove "$1" "$2"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.3
    xdotool mouseup 1
    sleep 0.3
}

# client (400, 100): ((400 - 160) * 1024 / 960, 100 * 768 / 720) = (256, 106.67)
click_at $((win_x + 400)) $((win_y + 100))
# client (1119, 719), the last pixel of the fitted area: (1022.93, 766.93)
click_at $((win_x + 1119)) $((win_y + 719))

# Pressed inside, let go outside at client (-35, -25): (-208.0, -26.67)
xdotool mousemove $((win_x + 700)) $((win_y + 400))
sleep 0.2
xdotool mousedown 1
sleep 0.3
xdotool mousemove $((win_x - 35)) $((win_y - 25))
sleep 0.3
xdotool mouseup 1
sleep 0.3

# One wheel notch away from the user, then a key held and let go.
xdotool mousemove $((win_x + 640)) $((win_y + 360))
sleep 0.2
xdotool click 4
sleep 0.3
xdotool windowfocus "$wid"
sleep 0.2
xdotool keydown F5
sleep 0.3
xdotool keyup F5
sleep 0.3
xdotool keydown Escape
sleep 0.3
xdotool keyup Escape

for _ in $(seq 100); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$probe_pid" 2>/dev/null && fail "the probe did not end on Escape"
set +e
wait "$probe_pid"
status=$?
set -e
probe_pid=""
[[ $status -eq 0 ]] || fail "the probe exited with $status"

expected=$'ready\nrelease 256 106\nrelease 1022 766\nrelease -208 -26\nwheel 120\nkey F5'
# Only the probe's own lines: the engine prints its shut-down summary to the same output.
got=$(grep -E '^(ready|release|wheel|key) ?' "$work/probe.log" || true)
[[ $got == "$expected" ]] || fail "expected
$expected"
echo "PASS"
