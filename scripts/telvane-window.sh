# Sourced by the screenshot scripts: the desktop receiver in a real X window under Xvfb, at
# 1200 x 820 in the top-left corner (there is no window manager), its settings, logs and
# single-instance lock in the scratch directory $work. The caller sets $build and $work and
# calls close_telvane_window from its EXIT trap.
xvfb_pid= telvane_pid= window=

# Starts Xvfb on a free display number and points DISPLAY at it.
start_xvfb() {
    local display=:$((90 + RANDOM % 100))
    Xvfb "$display" -screen 0 1280x900x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=$display
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}

# Starts telvane with the given arguments (and whatever environment the caller exported),
# waits for its window and places and sizes it until that holds.
open_telvane() {
    mkdir -p -m 700 "$work/runtime"
    (cd "$work" && QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" \
        XDG_RUNTIME_DIR="$work/runtime" "$OLDPWD/$build/bin/telvane" "$@" \
        >"$work/telvane.log" 2>&1) &
    telvane_pid=$!
    for _ in $(seq 100); do
        window=$(xdotool search --name '^Telvane$' 2>/dev/null | head -1) && [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "telvane did not open its window" >&2; cat "$work/telvane.log" >&2; exit 1; }
    for _ in $(seq 50); do
        xdotool windowmove "$window" 0 0
        xdotool windowsize "$window" 1200 820
        sleep 0.2
        eval "$(xdotool getwindowgeometry --shell "$window")"
        [ "$WIDTH" = 1200 ] && [ "$HEIGHT" = 820 ] && break
    done
}

# Clicks at a point of the window (x y).
click_telvane() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
}

# The screen cut to the window, into the given file.
shoot_telvane() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    import -window root -crop "${WIDTH}x${HEIGHT}+0+0" +repage "$1"
}

close_telvane_window() {
    for pid in $telvane_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
}
