# Sourced by run.sh and test.sh (through scripts/deps.sh) from the top of the
# source tree: the build and test stages, each a function. They need the
# packages of scripts/deps.sh.

# configure_and_build [TARGET...]: builds the given targets, or everything,
# in build/, with the tests unless VORKAN_CONFIGURE_TESTS=OFF (run.sh, which
# installs no test packages). A folder made without the tests is configured
# again with them when they are wanted.
configure_and_build() {
  local tests="${VORKAN_CONFIGURE_TESTS:-ON}"
  # A configured folder is not configured again: ninja runs CMake itself when
  # a CMakeLists.txt or a file it includes has changed.
  if [ ! -f build/build.ninja ] || [ ! -f build/CMakeCache.txt ] ||
    { [ "$tests" = ON ] && ! grep -q '^VORKAN_TESTS:BOOL=ON$' build/CMakeCache.txt; }; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DVORKAN_TESTS=$tests"
  fi
  if [ $# -gt 0 ]; then
    cmake --build build --parallel "$(nproc)" --target "$@"
  else
    cmake --build build --parallel "$(nproc)"
  fi
}

# configure_and_build_windows: the Windows program and its tests, cross-built
# with MinGW-w64 into build-windows/. CTest in build/ runs their tests too
# (label windows), under Wine.
configure_and_build_windows() {
  if [ ! -f build-windows/build.ninja ] || [ ! -f build-windows/CMakeCache.txt ]; then
    cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build build-windows --parallel "$(nproc)"
}

# run_tests [CTEST ARGUMENTS...]: runs the tests of build/ (and of
# build-windows/ when it is built) through CTest, one per core, e.g.
# run_tests -L e2e for one layer; every test without any. A test with no time
# of its own that runs past 15 minutes is stuck: it fails, and the run goes on.
run_tests() {
  ctest --test-dir build --output-on-failure --timeout 900 --parallel "$(nproc)" "$@"
}

# run_quick_tests: the unit and widget layers of the Linux program, less the
# slow tests; what `./test.sh quick` runs after building only what they need.
run_quick_tests() {
  run_tests -L '^(unit|widget)$' -LE '^(slow|windows)$'
}

# Memory that system libraries keep until exit; see the file for what and why.
VORKAN_LSAN_SUPPRESSIONS="$PWD/tests/sanitizers/lsan.supp"

# configure_and_build_sanitized: the unit and widget tests alone, built with
# AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (-O1 keeps
# the build quick and the reports exact). clang, as GCC 12's vptr check reads
# beyond a live object when a test calls a handler through a member pointer.
configure_and_build_sanitized() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DVORKAN_SANITIZE=ON
  cmake --build build-asan --parallel "$(nproc)" --target unit_tests widget_tests
}

# run_sanitized_tests: fails on a failing test and on any sanitizer report,
# leaks included; the output is shown only then.
run_sanitized_tests() {
  local t log
  for t in unit_tests widget_tests; do
    log="build-asan/$t.log"
    if QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$VORKAN_LSAN_SUPPRESSIONS" \
      UBSAN_OPTIONS=print_stacktrace=1 "build-asan/$t" --gtest_brief=1 >"$log" 2>&1; then
      echo "sanitizers: $t: $(grep -E '^\[==========\]' "$log" | tail -1)"
    else
      cat "$log"
      echo "sanitizers: $t failed (log: $log)"
      return 1
    fi
  done
}

# The fuzz programs: tests/fuzz/NAME.cpp builds NAME, seeded from
# tests/fuzz/corpus/NAME without the _fuzz.
fuzz_targets() {
  local f
  for f in tests/fuzz/*_fuzz.cpp; do
    basename "$f" .cpp
  done
}

# configure_and_build_fuzz: a clang build of the whole library with coverage
# and the sanitizers, and the fuzz programs, into build-fuzz/.
configure_and_build_fuzz() {
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DVORKAN_FUZZ=ON -DVORKAN_TESTS=OFF
  # shellcheck disable=SC2046
  cmake --build build-fuzz --parallel "$(nproc)" --target $(fuzz_targets)
}

# run_fuzzers [SECONDS]: all programs at once, each for a bounded time (60 s by
# default); a crash, a sanitizer report or a broken property fails. New inputs
# go to build-fuzz/corpus/, a failing input to build-fuzz/artifacts/.
run_fuzzers() {
  local seconds="${1:-60}" name failed=0
  local -A pids=()
  mkdir -p build-fuzz/artifacts
  for name in $(fuzz_targets); do
    mkdir -p "build-fuzz/corpus/$name"
    LSAN_OPTIONS="suppressions=$VORKAN_LSAN_SUPPRESSIONS" UBSAN_OPTIONS=print_stacktrace=1 \
      "build-fuzz/tests/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="build-fuzz/artifacts/$name-" \
      "build-fuzz/corpus/$name" "tests/fuzz/corpus/${name%_fuzz}" >"build-fuzz/$name.log" 2>&1 &
    pids[$name]=$!
  done
  for name in $(fuzz_targets); do
    if wait "${pids[$name]}"; then
      echo "fuzz: $name: $(grep -E '^Done [0-9]+ runs' "build-fuzz/$name.log" | tail -1)"
    else
      tail -n 80 "build-fuzz/$name.log"
      echo "fuzz: $name failed (log: build-fuzz/$name.log, input in build-fuzz/artifacts/)"
      failed=1
    fi
  done
  return $failed
}
