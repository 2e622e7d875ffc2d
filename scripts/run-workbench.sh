#!/bin/bash
# Installs what is missing, builds, prepares the embedded demo database and
# its configuration (if absent) and starts the workbench.
# Run it as yourself: only a missing package asks for root (through sudo).
# The database, the configuration and the layout files belong to whoever
# runs it; run as root (a bare machine without sudo), they are root's.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh

# build/ when it is ours to write; a tree made by root (sudo, CI) is not, and
# neither is a checkout the user may only read: then a build of one's own.
build="${FLUV_BUILD_DIR:-build}"
if [ -z "${FLUV_BUILD_DIR:-}" ] && ! { [ -w "$build" ] || { [ ! -e "$build" ] && [ -w . ]; }; }; then
  build="${XDG_CACHE_HOME:-$HOME/.cache}/fluv/build"
  echo "build/ is not writable for $(id -un); building in $build" >&2
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target fluvstart fluvdb fluvband fluvhelp
bin="$build/bin"

# The embedded engine keeps its lock files in /tmp/firebird, which belongs to
# the user "firebird" once a server has run (and to the first user otherwise):
# a desktop user gets a lock directory of their own.
if [ "$(id -u)" != 0 ] && [ -z "${FIREBIRD_LOCK:-}" ]; then
  FIREBIRD_LOCK="${XDG_RUNTIME_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}}/fluv-firebird"
  mkdir -p -m 700 "$FIREBIRD_LOCK"
  export FIREBIRD_LOCK
fi

data="${FLUV_DATA_DIR:-$HOME/.local/share/fluv}"
mkdir -p "$data"
db="$data/demo.fdb"
if [ ! -f "$db" ]; then
  "$bin/fluvdb" create "$db" --demo
fi

windir="${FLUV_WINDIR:-${XDG_CONFIG_HOME:-$HOME/.config}/fluv}"
if [ ! -f "$windir/RAVODBINI.CFX" ] && [ ! -f "$windir/ravodbini.cfx" ]; then
  "$bin/fluvdb" configure "$db"
fi

# The embedded engine takes the credentials from here; no login dialog.
export ISC_USER="${ISC_USER:-SYSDBA}"
export ISC_PASSWORD="${ISC_PASSWORD:-masterkey}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$bin/fluvstart"
fi
exec "$bin/fluvstart"
