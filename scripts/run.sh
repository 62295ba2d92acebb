#!/usr/bin/env bash
# Builds the suite and lists the modules attached to this machine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/run" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILTRIX_BUILD_TESTS=OFF
cmake --build "$root/build/run" -j"$(nproc)" --target tiltrix-modules
"$root/build/run/tools/modules/tiltrix-modules"
