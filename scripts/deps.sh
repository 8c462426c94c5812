# Sourced by run.sh and test.sh: installs the Debian packages the build, the
# program and the tests need, and skips apt entirely when all are present.
VORKAN_PACKAGES=(
  cmake ninja-build g++ pkg-config python3
  qt6-base-dev libxcb1-dev libgtest-dev libbenchmark-dev
  fonts-wine
  xvfb xdotool xclip x11-utils imagemagick openbox desktop-file-utils pasmo
)

ensure_packages() {
  local missing=()
  local p
  for p in "${VORKAN_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# configure_and_build [TARGET...]: builds the given targets, or everything.
configure_and_build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  if [ $# -gt 0 ]; then
    cmake --build build --parallel 2 --target "$@"
  else
    cmake --build build --parallel 2
  fi
}
