#!/bin/bash
# Installs the Debian 12 packages the build, the program and the tests need.
# Usage: scripts/install-deps.sh [--tests] [--package]
# Only the installation itself needs root: a desktop user is asked through
# sudo, and only when something is missing.
set -eu

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
  libxlsxwriter-dev libglib2.0-dev unzip qt6-svg-dev qt6-charts-dev libqt6charts6
  xvfb xauth fonts-dejavu-core fonts-liberation
  libgdal-dev gdal-bin libexiv2-dev
  qt6-translations-l10n
)
# What building and checking the Debian package takes.
package_tools=(dpkg-dev lintian appstream desktop-file-utils man-db mmdebstrap)
for arg in "$@"; do
  case "$arg" in
    --tests) packages+=(firebird3.0-server clang libclang-rt-14-dev python3-qgis qgis-server chromium libjs-leaflet poppler-utils "${package_tools[@]}") ;;
    --package) packages+=("${package_tools[@]}") ;;
    *) echo "usage: $0 [--tests] [--package]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  if [ "$(id -u)" != 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "missing packages: ${missing[*]} (install them as root, or install sudo)" >&2
      exit 1
    fi
    echo "installing ${missing[*]} (needs root: sudo asks for your password)" >&2
    as_root=(sudo)
  fi
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
