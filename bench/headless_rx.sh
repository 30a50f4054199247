#!/usr/bin/env bash
# The headless receiver on a 10-minute beacon recording: speed against real time, the
# processor time (the mean of RUNS runs, steadier than the wall clock on a busy machine)
# and peak memory. RX_OPTIONS go to the receiver (--repair, --detector differential, ...).
# Usage: bench/headless_rx.sh [BUILD_DIR [RUNS [RX_OPTIONS]]]   (default build, 5, none)
set -euo pipefail
build=${1:-build}
runs=${2:-5}
read -r -a rx_options <<<"${3:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 54 blocks of about 11 s each after 20 s of idle: ten minutes of audio in noise,
# 4 Hz off.
"$build/bin/quadrel-beacon" --blocks 54 --idle-before 1000 --idle-between 20 --offset 4 --ebn0 15 --ssb \
    --seed 7 "$work/ten-minutes.wav" >/dev/null
seconds=$(( ($(stat -c %s "$work/ten-minutes.wav") - 44) / 16000 ))

/usr/bin/time -v "$build/bin/quadrel-rx" "${rx_options[@]}" "$work/ten-minutes.wav" \
    >"$work/out.txt" 2>"$work/time.txt"
wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
peak_kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
wall_s=$(echo "$wall" | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
blocks=$(grep -c ' CRC OK ' "$work/out.txt" || true)
: >"$work/user.txt"
for _ in $(seq "$runs"); do
    /usr/bin/time -a -o "$work/user.txt" -f %U "$build/bin/quadrel-rx" "${rx_options[@]}" \
        "$work/ten-minutes.wav" \
        >/dev/null 2>&1
done
user_s=$(awk '{ s += $1 } END { printf "%.3f", s / NR }' "$work/user.txt")

echo "recording:      ${seconds} s of audio, 54 blocks sent"
echo "blocks decoded: ${blocks} with a good CRC"
echo "wall clock:     ${wall_s} s"
awk -v a="$seconds" -v w="$wall_s" 'BEGIN { printf "speed:          %.0f x real time\n", a / w }'
echo "processor time: ${user_s} s (user, mean of ${runs} runs)"
awk -v a="$seconds" -v u="$user_s" 'BEGIN { printf "                %.0f x real time\n", a / u }'
awk -v k="$peak_kb" 'BEGIN { printf "peak memory:    %.1f MB (maximum resident set)\n", k / 1024 }'
