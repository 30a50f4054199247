# Sourced by the scripts that feed a receiver live without a sound card: makes
# DIR/capture.fifo and DIR/asound.conf, an ALSA configuration whose default capture
# device reads raw 16-bit audio from that FIFO (the `file` plugin over a `null` slave).
# Point ALSA_CONFIG_PATH at DIR/asound.conf.
make_alsa_fifo_device() {
    local dir=$1
    mkfifo "$dir/capture.fifo"
    cat >"$dir/asound.conf" <<CONF
pcm.!default {
    type file
    slave.pcm { type null }
    file "/dev/null"
    infile "$dir/capture.fifo"
    format "raw"
}
CONF
}
