#!/bin/bash
# Installs the package into a fresh Debian 12 made by mmdebstrap from the
# machine's own apt sources (and its apt proxy, if one is set) and runs it
# there as an ordinary user: a demo database with fluvdb, then the band map
# through the link in /usr/bin.
#   install-clean.sh <directory holding fluv_*.deb>
# Downloads the dependencies (some hundred MB): run on request only
# (FLUV_PACKAGE_CLEAN_INSTALL=1 for the ctest entry); exit 77 = skipped.
set -eu
if [ "${FLUV_PACKAGE_CLEAN_INSTALL:-0}" != 1 ]; then
  echo "skipped (set FLUV_PACKAGE_CLEAN_INSTALL=1)"
  exit 77
fi
debs=("$(cd "$1" && pwd)"/fluv_*.deb)
deb="${debs[0]}"
[ ${#debs[@]} = 1 ] && [ -f "$deb" ] || { echo "not exactly one package in $1" >&2; exit 1; }
command -v mmdebstrap >/dev/null || { echo "mmdebstrap is missing" >&2; exit 1; }
[ "$(id -u)" = 0 ] || { echo "needs root (mmdebstrap --mode=root)" >&2; exit 1; }

# The archive is whatever this machine's apt uses: its enabled source files
# are pasted into the new system as they are (one-line or deb822 format).
quellen=()
[ -s /etc/apt/sources.list ] && grep -q '^[[:space:]]*deb' /etc/apt/sources.list && quellen+=(/etc/apt/sources.list)
for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && quellen+=("$f")
done
[ ${#quellen[@]} -gt 0 ] || { echo "no apt sources configured on this machine" >&2; exit 1; }
optionen=()
proxy=$(apt-config dump --format '%v%n' Acquire::http::Proxy 2>/dev/null || true)
[ -n "$proxy" ] && optionen+=(--aptopt="Acquire::http::Proxy \"$proxy\"")

log="$(dirname "$deb")/clean-install.log"
hooks="$(mktemp -d)"
trap 'rm -rf "$hooks"' EXIT
# The checks run inside the new system as the user "vermesser".
cat >"$hooks/check.sh" <<'CHECK'
set -eu
useradd -m vermesser
su - vermesser -c '
  set -eu
  export QT_QPA_PLATFORM=offscreen ISC_USER=SYSDBA ISC_PASSWORD=masterkey
  mkdir -p ~/.local/share/fluv
  fluvdb create ~/.local/share/fluv/demo.fdb --demo
  fluvdb configure ~/.local/share/fluv/demo.fdb
  test -f ~/.config/fluv/RAVODBINI.CFX
  fluvbandmap --batch --preset 5 --out ~/bandmap
  test -s ~/bandmap/bandmap.png
  ls /usr/lib/*/fluv/help/index.html
'
echo "clean install: all checks passed"
CHECK
# Installed by apt inside the new system (a .deb given to --include is not
# visible to dpkg there), with its dependencies from the archive.
cp "$deb" "$hooks/fluv.deb"
if mmdebstrap --variant=apt --mode=root "${optionen[@]}" \
     --customize-hook="copy-in $hooks/check.sh $hooks/fluv.deb /root" \
     --customize-hook='chroot "$1" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q /root/fluv.deb' \
     --customize-hook='chroot "$1" dpkg -s fluv' \
     --customize-hook='chroot "$1" sh /root/check.sh' \
     bookworm /dev/null "${quellen[@]}" >"$log" 2>&1; then
  grep "clean install" "$log"
else
  tail -40 "$log" >&2
  echo "FAIL: installing and running the package in a clean system" >&2
  exit 1
fi
