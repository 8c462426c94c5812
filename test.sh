#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
# The end-to-end tests start their own Xvfb server; nothing else is needed.
# Before that: the unit and widget tests under the sanitizers, and each fuzz
# program for VORKAN_FUZZ_SECONDS (60) seconds; either failing fails the run.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
ensure_packages
configure_and_build
configure_and_build_sanitized
run_sanitized_tests
configure_and_build_fuzz
run_fuzzers "${VORKAN_FUZZ_SECONDS:-60}"
cd build
ctest --output-on-failure --parallel 2
