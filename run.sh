#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
ensure_packages
configure_and_build
exec ./build/vorkan
