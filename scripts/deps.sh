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
# What a release adds (scripts/release.sh): the Debian package's tools
# (CPack reads the libraries' dependencies with file), the cross compiler
# (both thread models; the build uses the posix one) and NSIS for the
# Windows installer, and git for the clean clone it is built from.
VORKAN_RELEASE_PACKAGES=(
  dpkg-dev fakeroot file g++-mingw-w64-x86-64 nsis git
)
# What the tests add: test.sh installs these too, and those of a release.
VORKAN_TEST_PACKAGES=(
  python3 libgtest-dev libbenchmark-dev
  xvfb xdotool xclip x11-utils imagemagick openbox desktop-file-utils pasmo
  clang libclang-rt-14-dev
  # The tests read the launcher icons back with zlib.
  zlib1g-dev
  # The Debian package's checks.
  lintian appstream
  # Wayland: a compositor and a clipboard tool for the tests.
  weston xwayland wl-clipboard
  # The Windows program's tests: GoogleTest's sources, and Wine to run them.
  googletest wine wine64
  "${VORKAN_RELEASE_PACKAGES[@]}"
)

# ensure_packages [tests|release]: the packages of the editor, and with
# `tests` or `release` those of the tests or of a release too.
ensure_packages() {
  local missing=() wanted=("${VORKAN_PACKAGES[@]}")
  local p
  case "${1:-}" in
  tests) wanted+=("${VORKAN_TEST_PACKAGES[@]}") ;;
  release) wanted+=("${VORKAN_RELEASE_PACKAGES[@]}") ;;
  esac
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
