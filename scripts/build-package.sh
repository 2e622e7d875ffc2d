#!/bin/bash
# Builds the Debian package dist/fluv_<version>_<arch>.deb from a tree of its
# own (build-package/, configured for /usr) and checks it: contents, Depends,
# lintian, and the programs run from the unpacked package
# (tests/package/check-package.sh). Root is asked for (sudo) only to install
# missing build tools.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package
build="${FLUV_PACKAGE_BUILD_DIR:-build-package}"
# Debian's hardening flags, given on every configuration (the environment
# would count only on the first).
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
cppflags="$(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
flags=(
  "-DCMAKE_C_FLAGS=$(dpkg-buildflags --get CFLAGS) $cppflags"
  "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $cppflags"
  "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags" "-DCMAKE_MODULE_LINKER_FLAGS=$ldflags"
)
# Only what goes into the package is built: cpack's install step must not
# build the tests and benchmarks first.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "${flags[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" \
  --target fluvstart fluvcore fluvband fluvbandmap fluvdb fluvgis fluvhelp fluvpackagefiles
tests/package/check-package.sh "$build" .
mkdir -p dist
cp "$build"/package-test/fluv_*.deb dist/
ls -l dist/fluv_*.deb
