#!/usr/bin/env bash
# Builds Ostrel with its tests and runs the whole suite: unit, host-level and window tests, the
# Debian package checked with lintian and run from a scratch root, the Windows build under Wine
# with its zip, the concurrency tests under ThreadSanitizer and a bounded fuzzing run of the
# state restore.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=2
fuzz_runs="${OSTREL_FUZZ_RUNS:-250000}"

scripts/install-deps.sh

echo "== Release build and tests"
cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build/test" --parallel "$jobs"
# The window tests need a display with OpenGL: a virtual one from Xvfb with Mesa.
(cd "$root/build/test" && xvfb-run -a -s "-screen 0 1280x800x24 +extension GLX" \
    ctest --output-on-failure --timeout 900)

# The Debian package from that Release build: lintian, then unpacked and run from a scratch root.
echo "== Debian package"
tests/install/check_deb.sh "$root/build/test"

# Windows: the same plug-in cross-built with mingw-w64 (build/windows), its DLL inspected with the
# mingw binutils and driven under Wine by a VST3 host of our own (scripts/test-windows.sh).
echo "== Windows plug-in: cross build and tests under Wine"
OSTREL_JOBS="$jobs" scripts/test-windows.sh

echo "== Concurrency tests under ThreadSanitizer"
cmake -S "$root" -B "$root/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_SANITIZER=thread \
      -DOSTREL_BUILD_BENCHMARKS=OFF
cmake --build "$root/build/tsan" --parallel "$jobs" --target ostrel_tests ostrel_engine_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
"$root/build/tsan/ostrel_tests" --gtest_filter='Engine*:Processor*'
"$root/build/tsan/ostrel_engine_tests" --gtest_filter='FilterBank*'

echo "== Fuzzing the state restore: ${fuzz_runs} inputs from a fixed seed"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DOSTREL_SANITIZER=fuzzer -DOSTREL_FUZZ=ON -DOSTREL_BUILD_TESTS=OFF -DOSTREL_BUILD_BENCHMARKS=OFF
cmake --build "$root/build/fuzz" --parallel "$jobs" --target ostrel_state_fuzzer
corpus=$(mktemp -d)
cp "$root"/tests/fuzz/corpus/* "$corpus/"
# A fixed seed and count make the run repeatable; the time limit only bounds a slow machine.
"$root/build/fuzz/ostrel_state_fuzzer" -seed=1 -runs="$fuzz_runs" -max_total_time=600 -max_len=65536 -timeout=10 \
    -rss_limit_mb=4096 -dict="$root/tests/fuzz/state.dict" "$corpus"
rm -rf "$corpus"

echo "== All tests passed"
