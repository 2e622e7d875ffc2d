#!/bin/bash
# Installs the Debian 12 packages the build, the program and the tests need.
# Usage: scripts/install-deps.sh [--tests]
set -eu

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
  libxlsxwriter-dev libglib2.0-dev unzip qt6-svg-dev
  xvfb xauth fonts-dejavu-core fonts-liberation
  libgdal-dev gdal-bin
)
if [ "${1:-}" = "--tests" ]; then
  packages+=(firebird3.0-server clang libclang-rt-14-dev python3-qgis)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "missing packages: ${missing[*]} (run as root)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
fi
