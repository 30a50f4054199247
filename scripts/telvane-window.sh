# Sourced by the screenshot scripts: the desktop receiver in a real X window under Xvfb,
# filling a 1600 x 1000 screen (there is no window manager), on the dark palette, its
# settings, logs and single-instance lock in the scratch directory $work. The caller sets
# $build and $work and calls close_telvane_window from its EXIT trap; QT_SCALE_FACTOR=2 in
# the environment shows the window as on a small high-density screen.
xvfb_pid= telvane_pid= window=
screen_width=1600 screen_height=1000

# Starts Xvfb on a free display number and points DISPLAY at it.
start_xvfb() {
    local display=:$((90 + RANDOM % 100))
    Xvfb "$display" -screen 0 "${screen_width}x${screen_height}x24" -dpi 96 -nolisten tcp \
        >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=$display
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}

# Starts telvane with the given arguments (and whatever environment the caller exported),
# waits for its window and places and sizes it until that holds.
open_telvane() {
    mkdir -p -m 700 "$work/runtime"
    local conf="$work/config/Brenvale Software/Telvane.conf"
    mkdir -p "$(dirname "$conf")"
    grep -q '^DarkPalette=' "$conf" 2>/dev/null || printf '[View]\nDarkPalette=true\n' >>"$conf"
    # exec: $telvane_pid is telvane's own, for close_telvane.
    (cd "$work" && QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" \
        XDG_RUNTIME_DIR="$work/runtime" exec "$OLDPWD/$build/bin/telvane" "$@" \
        >"$work/telvane.log" 2>&1) &
    telvane_pid=$!
    for _ in $(seq 100); do
        window=$(xdotool search --name '^Telvane ' 2>/dev/null | head -1) && [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "telvane did not open its window" >&2; cat "$work/telvane.log" >&2; exit 1; }
    for _ in $(seq 50); do
        xdotool windowmove "$window" 0 0
        xdotool windowsize "$window" "$screen_width" "$screen_height"
        sleep 0.2
        eval "$(xdotool getwindowgeometry --shell "$window")"
        [ "$WIDTH" = "$screen_width" ] && [ "$HEIGHT" = "$screen_height" ] && break
    done
    xdotool windowfocus "$window" 2>/dev/null || true
}

# Keys to the window, as typed (xdotool's names: ctrl+Prior, alt+v).
key_telvane() {
    xdotool windowfocus "$window" 2>/dev/null || true
    xdotool key "$@"
}

# Ends the window alone, Xvfb staying for the next.
close_telvane() {
    kill "$telvane_pid" 2>/dev/null || true
    wait "$telvane_pid" 2>/dev/null || true
    telvane_pid=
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
