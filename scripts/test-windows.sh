#!/usr/bin/env bash
# Cross-builds everything below the windows and the command-line programs for Windows x64
# with MinGW-w64, and runs their tests under Wine. Called by test.sh; runs on its own too.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh" g++-mingw-w64-x86-64-posix wine64 googletest

dir="$root/build/windows"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
# A Wine prefix of the build's own, and a wineserver that outlives each test program (the
# build already runs them to list their tests): without it every program starts Wine's
# helper processes again, and they hold ctest's pipes.
export WINEPREFIX="$dir/wine-prefix" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
"$root/scripts/wine-run.sh" cmd /c exit </dev/null >/dev/null 2>&1
trap '/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true' EXIT
cmake --build "$dir" -j"$(nproc)"
# The zip exists once both programs build for Windows.
if cmake --build "$dir" --target help | grep -q "^windows-zip:"; then
    cmake --build "$dir" --target windows-zip
fi
# One test at a time: under Wine, each process that makes a window pays about a second at
# its end, and two test programs starting such processes side by side have seen one of them
# stall past the tests' 20-second limit.
ctest --test-dir "$dir" --output-on-failure -j1
