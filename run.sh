#!/usr/bin/env bash
# Installs what is missing, builds the editor alone (not the tests), and starts it.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
ensure_packages
VORKAN_CONFIGURE_TESTS=OFF configure_and_build vorkan
exec ./build/vorkan
