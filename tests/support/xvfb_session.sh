# Sourced by the end-to-end tests: a private X server and private user folders in $work.
# Needs $work (a scratch folder) and fail(); sets xvfb_pid and DISPLAY.
#   start_xvfb WIDTH HEIGHT
start_xvfb() {
    mkdir -m 700 "$work/runtime" "$work/data"
    export XDG_RUNTIME_DIR=$work/runtime XDG_DATA_HOME=$work/data
    unset SDL_VIDEODRIVER WAYLAND_DISPLAY
    Xvfb -displayfd 3 -screen 0 "${1}x${2}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    until [[ -s $work/display ]]; do
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
        sleep 0.1
    done
    export DISPLAY=:$(head -n1 "$work/display")
}
