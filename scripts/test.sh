#!/usr/bin/env bash
# Builds the suite and runs every test twice: in a plain build, then under
# AddressSanitizer and UndefinedBehaviorSanitizer. The tests that start threads (ctest
# label "threads") run a third time under ThreadSanitizer. Last, the Windows build of
# everything below the windows runs its tests under Wine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"

jobs=$(nproc)
run_suite() {
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -G Ninja "$@"
    cmake --build "$dir" -j"$jobs"
    ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

# No debugger reads these builds: full debug information would cost a third of the compile
# time. The sanitizers' reports need only line tables (-g1).
run_suite "$root/build/test" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
run_suite "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DTILTRIX_SANITIZE=ON

# The parsers under libFuzzer: a clang build of the harnesses alone, each run from its
# corpus in fuzz/corpus for a fixed number of inputs with a fixed seed.
fuzz_dir="$root/build/fuzz"
cmake -S "$root" -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_CXX_COMPILER=clang++ -DTILTRIX_FUZZ=ON
cmake --build "$fuzz_dir" -j"$jobs"
ctest --test-dir "$fuzz_dir" --output-on-failure -j"$jobs"

# ThreadSanitizer cannot share a build with ASan: a third build of the threaded tests only.
tsan_dir="$root/build/tsan"
cmake -S "$root" -B "$tsan_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
cmake --build "$tsan_dir" -j"$jobs" --target sampling_tests analyser_tests tiltrix_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir "$tsan_dir" --output-on-failure -j"$jobs" -L threads

# Windows: MinGW-w64 and Wine.
"$root/scripts/test-windows.sh"
