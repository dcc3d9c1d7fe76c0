#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite twice: a normal build, then one with
# AddressSanitizer and UndefinedBehaviorSanitizer; then builds the fuzz targets with clang and gives each
# a short run on its committed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/layers.sh >/dev/null

jobs=$(nproc)
cmake_options=()
if command -v ccache >/dev/null; then
  cmake_options=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$PWD"
fi
# Linking a hundred test programs dominates the build: gold links them faster than the default linker.
if command -v ld.gold >/dev/null; then
  cmake_options+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=gold
             -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=gold)
fi
# Each step prints what it cost, so that the run's CPU budget can be followed step by step.
TIMEFORMAT='-- %R s wall, %U s user, %S s sys'
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DORVESSA_WERROR=ON "${cmake_options[@]}" "$@" >/dev/null
  echo "-- build $dir"
  time cmake --build "$dir" -j "$jobs"
  echo "-- tests $dir"
  time ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 1500
}

echo "== normal build"
# Optimised without debug information, and the sanitizer build with line tables only (enough for the
# sanitizers' stack traces): full debug information made the whole run half again as long. -O1 keeps the
# optimiser's view of the code at a good part of -O2's compile time; the sanitizer build leaves out the
# screenshot programs, which the normal build already compiles.
run_suite build/ci-release -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG"
echo "== address and undefined-behaviour sanitizers"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Each test program runs whole here (all of its cases in one process): a process per case paid the
# sanitizers' start, leak check and the shared tables' loading again for every case.
run_suite build/ci-sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DORVESSA_SANITIZE=ON -DORVESSA_BUILD_BENCHMARKS=OFF \
          -DORVESSA_BUILD_SCREENSHOTS=OFF -DORVESSA_TEST_EACH_CASE=OFF

if command -v clang++ >/dev/null; then
  echo "== fuzz targets"
  # The targets compile their readers with the fuzzer's instrumentation themselves; the libraries they
  # link need no debug information.
  cmake -S . -B build/ci-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
        "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -gline-tables-only" -DORVESSA_WERROR=ON -DORVESSA_BUILD_FUZZERS=ON \
        -DORVESSA_BUILD_TESTS=OFF -DORVESSA_BUILD_BENCHMARKS=OFF ${CCACHE_BASEDIR:+-DCMAKE_CXX_COMPILER_LAUNCHER=ccache} >/dev/null
  echo "-- build build/ci-fuzz"
  time cmake --build build/ci-fuzz -j "$jobs" --target orvessa_fuzzers
  echo "-- run the fuzz targets"
  time bash fuzz/smoke.sh build/ci-fuzz/fuzz 5
fi
