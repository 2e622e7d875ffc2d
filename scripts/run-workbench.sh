#!/bin/bash
# Installs what is missing, builds, prepares the embedded demo database and
# its configuration (if absent) and starts the workbench.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

data="${FLUV_DATA_DIR:-$HOME/.local/share/fluv}"
mkdir -p "$data"
db="$data/demo.fdb"
if [ ! -f "$db" ]; then
  build/bin/fluvdb create "$db" --demo
fi

windir="${FLUV_WINDIR:-${XDG_CONFIG_HOME:-$HOME/.config}/fluv}"
if [ ! -f "$windir/RAVODBINI.CFX" ] && [ ! -f "$windir/ravodbini.cfx" ]; then
  build/bin/fluvdb configure "$db"
fi

# The embedded engine takes the credentials from here; no login dialog.
export ISC_USER="${ISC_USER:-SYSDBA}"
export ISC_PASSWORD="${ISC_PASSWORD:-masterkey}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/fluvstart
fi
exec build/bin/fluvstart
