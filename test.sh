#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tests through CTest.
#
#   ./test.sh         the full run, as CI makes it: the Linux and the Windows
#                     program, the unit and widget tests under the
#                     sanitizers, each fuzz program for VORKAN_FUZZ_SECONDS
#                     (60) seconds, then every CTest test of both programs
#                     (the end-to-end tests start their own Xvfb server; the
#                     Windows tests run under Wine)
#   ./test.sh quick   builds the Linux unit and widget tests alone and runs
#                     them, less the slow ones: the edit-compile-test loop
#
# docs/testing.md tells where each kind of test lives and how to run one layer.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
case "${1:-full}" in
quick)
  ensure_packages tests
  configure_and_build unit_tests widget_tests
  run_quick_tests
  ;;
full)
  ensure_packages tests
  configure_and_build
  configure_and_build_windows
  configure_and_build_sanitized
  run_sanitized_tests
  configure_and_build_fuzz
  run_fuzzers "${VORKAN_FUZZ_SECONDS:-60}"
  run_tests
  ;;
*)
  echo "usage: ./test.sh [quick]" >&2
  exit 2
  ;;
esac
