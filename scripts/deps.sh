# Sourced by run.sh and test.sh: installs the Debian packages the build, the
# program and the tests need, and skips apt entirely when all are present.
# The build and test stages are in scripts/stages.sh, sourced at the end, so
# `. scripts/deps.sh` gives both.
# What building and running the editor needs: run.sh installs these alone.
VORKAN_PACKAGES=(
  cmake ninja-build g++ pkg-config
  # Qt, and the X11 connection the clipboard tells its requests apart by.
  qt6-base-dev libxcb1-dev
  # Qt's CMake files look for xkbcommon and report its absence on every configure.
  libxkbcommon-dev
  # The window's font, and the platform plugin for a desktop without X11.
  fonts-wine qt6-wayland
)
# What the tests add: test.sh installs these too.
VORKAN_TEST_PACKAGES=(
  python3 libgtest-dev libbenchmark-dev
  xvfb xdotool xclip x11-utils imagemagick openbox desktop-file-utils pasmo
  clang libclang-rt-14-dev
  # The tests read the launcher icons back with zlib.
  zlib1g-dev
  # The Debian package and its checks (CPack reads the libraries' dependencies with file).
  dpkg-dev fakeroot file lintian appstream
  # Wayland: a compositor and a clipboard tool for the tests.
  weston xwayland wl-clipboard
  # The Windows program: the cross compiler (both thread models; the build
  # uses the posix one), GoogleTest's sources for its tests, Wine to run them
  # and NSIS for its installer.
  g++-mingw-w64-x86-64 googletest wine wine64 nsis
)

# ensure_packages [tests]: the packages of the editor, and with `tests` those
# of the tests too.
ensure_packages() {
  local missing=() wanted=("${VORKAN_PACKAGES[@]}")
  local p
  [ "${1:-}" = tests ] && wanted+=("${VORKAN_TEST_PACKAGES[@]}")
  for p in "${wanted[@]}"; do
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

. "$(dirname "${BASH_SOURCE[0]}")/stages.sh"
