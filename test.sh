#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
# The end-to-end tests start their own Xvfb server; nothing else is needed.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
ensure_packages
configure_and_build
cd build
ctest --output-on-failure --parallel 2
