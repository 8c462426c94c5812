#!/usr/bin/env bash
# Builds every download of a release from a clean clone of the committed
# tree (HEAD), into OUT_FOLDER/vorkan-VERSION/ (VERSION from project() in
# CMakeLists.txt):
#
#   vorkan_VERSION_amd64.deb          the Debian package
#   vorkan-VERSION-win64-setup.exe    the Windows installer
#   vorkan-VERSION-win64.zip          the portable Windows archive
#   vorkan.exe                        the Windows program alone
#   SHA256SUMS                        their SHA-256 sums (sha256sum -c SHA256SUMS)
#
#   scripts/release.sh OUT_FOLDER
#
# The same commit gives the same bytes, from any folder, at any time: every
# time stamp is the last commit's (SOURCE_DATE_EPOCH), no folder's path is
# written into the programs (VORKAN_REPRODUCIBLE), and the archives list
# their files in one order with one owner. scripts/check-release.sh builds
# twice and compares. Changes not committed are not in the release.
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: scripts/release.sh OUT_FOLDER" >&2
  exit 2
fi
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
. "$source_dir/scripts/deps.sh"
ensure_packages release

commit="$(git -C "$source_dir" rev-parse HEAD)"
if [ -n "$(git -C "$source_dir" status --porcelain --untracked-files=no)" ]; then
  echo "release: changes not committed are left out; this is the release of ${commit:0:12}" >&2
fi
mkdir -p "$1"
out="$(cd "$1" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/vorkan-release-XXXXXX")"
trap 'rm -rf "$work"' EXIT
git clone --quiet --no-hardlinks --no-checkout "$source_dir" "$work/source"
git -C "$work/source" -c advice.detachedHead=false checkout --quiet "$commit"

# What the tools write depends on nothing of this machine's but the commit.
SOURCE_DATE_EPOCH="$(git -C "$work/source" log -1 --format=%ct)"
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
umask 022

# logged LOG COMMAND...: runs COMMAND with its output in LOG, shown only
# when it fails.
logged() {
  local log="$1"
  shift
  if ! "$@" >>"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "release: failed: $*" >&2
    exit 1
  fi
}
configure() { # BUILD_FOLDER [CMAKE ARGUMENTS...]
  local folder="$1"
  shift
  logged "$work/$folder.log" cmake -S "$work/source" -B "$work/$folder" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DVORKAN_TESTS=OFF -DVORKAN_REPRODUCIBLE=ON "$@"
  logged "$work/$folder.log" cmake --build "$work/$folder" --parallel "$(nproc)"
}
echo "release: building the Linux program"
configure linux
echo "release: building the Windows program"
configure windows -DCMAKE_TOOLCHAIN_FILE="$work/source/cmake/mingw-w64.cmake"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$work/linux/CMakeCache.txt")"
name="$(sed -n 's/^CMAKE_PROJECT_NAME:STATIC=//p' "$work/linux/CMakeCache.txt")"

echo "release: packaging"
# The program alone is the one the installer and the archive hold.
logged "$work/packages.log" cmake --install "$work/windows" --prefix "$work/windows-program" --strip
# Under fakeroot every file is root's, whoever builds: the archives store
# each file's owner.
logged "$work/packages.log" fakeroot cpack -G DEB -B "$work/packages" --config "$work/linux/CPackConfig.cmake"
logged "$work/packages.log" fakeroot cpack -G "NSIS;ZIP" -B "$work/packages" \
  --config "$work/windows/CPackConfig.cmake"

release="$out/$name-$version"
if [ -e "$release" ]; then
  echo "release: $release is there already; it is left as it is (move it away first)" >&2
  exit 1
fi
mkdir -p "$release"
cp "$work/packages/${name}_${version}_amd64.deb" "$work/packages/$name-$version-win64-setup.exe" \
  "$work/packages/$name-$version-win64.zip" "$work/windows-program/$name.exe" "$release/"
(cd "$release" && sha256sum -- *.deb *.exe *.zip >SHA256SUMS && sha256sum --quiet -c SHA256SUMS)
echo "release: ${commit:0:12} in $release"
cat "$release/SHA256SUMS"
