#!/usr/bin/env bash
# Checks that a release is reproducible: builds it twice with
# scripts/release.sh, each from a clean clone in a folder of its own, one
# after the other, the second with another time zone, locale and umask,
# and from a longer path; then every file of the two release folders must be
# the same, byte for byte, and each SHA256SUMS must hold.
#
#   scripts/check-release.sh [WORK_FOLDER]
#
# WORK_FOLDER (default: a new folder under /tmp) keeps both releases for a
# look at what differs. Takes about twice as long as one release.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
work="${1:-$(mktemp -d "${TMPDIR:-/tmp}/vorkan-check-release-XXXXXX")}"
mkdir -p "$work"
work="$(cd "$work" && pwd)"

"$source_dir/scripts/release.sh" "$work/first"
longer="$work/a-second-build-in-a-folder-with-a-longer-name"
mkdir -p "$longer/tmp"
(
  umask 077
  TZ=Pacific/Chatham LC_ALL=C TMPDIR="$longer/tmp" \
    "$source_dir/scripts/release.sh" "$longer"
)

first="$(echo "$work"/first/*/)"
second="$(echo "$longer"/"$(basename "$first")"/)"
sums() { (cd "$1" && find . -type f -printf '%P\n' | LC_ALL=C sort | xargs -d '\n' sha256sum); }
failed=0
for folder in "$first" "$second"; do
  for file in SHA256SUMS "$(basename "$folder")-win64-setup.exe" \
    "$(basename "$folder")-win64.zip" vorkan.exe; do
    [ -f "$folder/$file" ] || { echo "check-release: no $file in $folder"; failed=1; }
  done
  ls "$folder"/*_amd64.deb >/dev/null 2>&1 || { echo "check-release: no .deb in $folder"; failed=1; }
  (cd "$folder" && sha256sum --quiet -c SHA256SUMS) || failed=1
done
if ! diff <(sums "$first") <(sums "$second"); then
  echo "check-release: the two builds differ (both kept in $work)"
  failed=1
fi
if [ "$failed" -eq 0 ]; then
  echo "check-release: both builds gave the same files:"
  sums "$first"
fi
exit "$failed"
