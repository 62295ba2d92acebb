#!/usr/bin/env bash
# Builds the suite, starts a virtual module when no tiltrix-sim is running, and opens
# Regwright. Without a display it runs under a virtual X server.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
extra=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    extra=(xvfb xauth)
fi
"$root/scripts/install-deps.sh" "${extra[@]}"
cmake -S "$root" -B "$root/build/run" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILTRIX_BUILD_TESTS=OFF
cmake --build "$root/build/run" -j"$(nproc)" --target regwright flashline probeview levelscope calibration inclino analyser \
    tiltrix tiltrix-sim tiltrix-modules
sim="$root/build/run/tools/tiltrix-sim/tiltrix-sim"
if ! "$sim" list >/dev/null 2>&1; then
    "$sim" start --modules 1
    echo "Started tiltrix-sim with one virtual module (stop it with: $sim stop)."
fi
program="$root/build/run/regwright/regwright"
if [ ${#extra[@]} -eq 0 ]; then
    exec "$program"
fi
echo "No display: Regwright runs under Xvfb (stop it with Ctrl+C)."
exec xvfb-run -a "$program"
