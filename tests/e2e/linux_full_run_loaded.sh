#!/usr/bin/env bash
# The song against the offline player, as linux_full_run.sh, while two busy
# processes load the machine, one pinned to each of the first two cores where
# taskset is there: the raised sound thread keeps ahead of the ring.
#
# A starved sound thread lets the 371 ms ring run dry within a second or two of
# losing the processor, so the fault shows early or not at all; what can
# change later is what the main thread draws beside it. The span of 55 s runs
# through the first three scenes into scene 9, the costliest to draw, and
# holds about 150 rings. The unloaded run plays the whole song.
# Usage: linux_full_run_loaded.sh PROGRAM MXMPLAY
set -euo pipefail
busy=()
trap 'kill "${busy[@]}" 2>/dev/null || true' EXIT
for core in 0 1; do
  if command -v taskset >/dev/null && [ "$core" -lt "$(nproc)" ]; then
    taskset -c "$core" sh -c 'while :; do :; done' &
  else
    sh -c 'while :; do :; done' &
  fi
  busy+=($!)
done

"$(dirname "$0")/linux_full_run.sh" "$@" 55 &
run=$!
# What the system granted: the demo's threads that run above the default
# (the sound thread, and SDL's audio thread, which raises itself).
sleep 10
demo=$(pgrep -P "$(pgrep -P "$run" -x timeout || true)" -x "$(basename "$1" | cut -c1-15)" || true)
granted=$( [ -z "$demo" ] || ps -L -o cls=,rtprio=,ni=,comm= -p "$demo" | awk '$1 == "FF" || $1 == "RR" || ($1 == "TS" && $3 < 0)' |
  tr -s ' ' | sed 's/^ //' | paste -sd ';' -)
code=0
wait "$run" || code=$?
echo "with ${#busy[@]} busy processes, load average $(cut -d' ' -f1-3 /proc/loadavg); raised threads: ${granted:-none seen}"
exit "$code"
