#!/bin/bash
# Makes the Debian package from a built tree and checks it:
#   check-package.sh <build dir> <source dir>
# the files and links it holds, its Depends, that apt can satisfy them,
# lintian (errors fail), the desktop entry and AppStream data, and that the
# programs work from the unpacked tree: the command-line tool creates a demo
# database, and the band-map host, started through its link in /usr/bin,
# finds the plug-in and the core in the private directory and draws the map.
set -eu
bin="$(cd "$1" && pwd)"
src="$(cd "$2" && pwd)"
work="$bin/package-test"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for tool in cpack dpkg-deb dpkg-shlibdeps lintian appstreamcli desktop-file-validate; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh --package)" >&2; exit 1; }
done

rm -rf "$work"
mkdir -p "$work"
(cd "$bin" && cpack -G DEB -B "$work" --config "$bin/CPackConfig.cmake") >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }

version="$(sed -n 's/^project(fluv VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")"
arch="$(dpkg --print-architecture)"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
deb="$work/fluv_${version}_${arch}.deb"
[ -f "$deb" ] || { ls "$work" >&2; echo "FAIL: $deb was not made" >&2; exit 1; }

# --- control data
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = fluv ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project's is $version"
depends="$(field Depends)"
echo "Depends: $depends"
for dep in libfbclient2 firebird3.0-server-core libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 \
           libgdal libexiv2 libxlsxwriter qt6-qpa-plugins qt6-translations-l10n fonts-liberation; do
  grep -Eq "(^|, )$dep[^,]*" <<<"$depends" || fail "Depends lacks $dep"
done

# --- files and links
private="usr/lib/$multiarch/fluv"
contents="$(dpkg-deb --contents "$deb")"
path_of() { awk '{ sub(/^\.\//, "", $6); print $6 ($7 == "->" ? " -> " $8 : "") }'; }
listed="$(path_of <<<"$contents")"
expect() { grep -qxF -- "$1" <<<"$listed" || fail "package lacks $1"; }
expect "usr/bin/fluvdb"
expect "usr/bin/fluvgis"
expect "usr/bin/fluvstart -> ../lib/$multiarch/fluv/fluvstart"
expect "usr/bin/fluvbandmap -> ../lib/$multiarch/fluv/fluvbandmap"
for f in fluvstart fluvbandmap libfluvcore.so libfluvband.so; do expect "$private/$f"; done
expect "$private/help -> ../../../share/fluv/help"
for page in "$src"/help/*.html "$src"/help/*.css; do expect "usr/share/fluv/help/$(basename "$page")"; done
for f in fluvkarte.py karte.html karte-veroeffentlichen.sh; do expect "usr/share/fluv/$f"; done
expect "usr/share/applications/fluv.desktop"
expect "usr/share/metainfo/de.example.fluv.metainfo.xml"
expect "usr/share/icons/hicolor/scalable/apps/fluv.svg"
for size in 16 22 24 32 48 64 128 256; do expect "usr/share/icons/hicolor/${size}x${size}/apps/fluv.png"; done
for page in fluvstart fluvdb fluvgis fluvbandmap; do expect "usr/share/man/man1/$page.1.gz"; done
expect "usr/share/doc/fluv/copyright"
expect "usr/share/doc/fluv/changelog.gz"
# Nothing of the build tree (tests, benchmarks, static libraries) comes along.
if grep -E '(^|/)(tst_|bench_)|\.a$|/include/' <<<"$listed"; then fail "package holds build-only files"; fi
if awk '$2 != "root/root"' <<<"$contents" | grep -q .; then fail "files not owned by root"; fi

# --- the unpacked tree
root="$work/root"
dpkg-deb -x "$deb" "$root"
while IFS= read -r link; do
  [ -e "$link" ] || fail "dangling link ${link#"$root"/} -> $(readlink "$link")"
done < <(find "$root" -type l)
[ -f "$root/$private/help/index.html" ] || fail "the help pages are not reachable beside the core"
for size in 16 48 256; do
  file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/fluv.png" | grep -q "PNG image data, $size x $size" \
    || fail "icon ${size}x${size} is not a PNG of that size"
done
while IFS= read -r elf; do
  missing="$(ldd "$elf" 2>&1 | grep 'not found' || true)"
  [ -z "$missing" ] || fail "${elf#"$root"/} needs libraries nobody provides: $missing"
  if readelf -S "$elf" | grep -q '\.debug_info'; then fail "${elf#"$root"/} is not stripped"; fi
done < <(find "$root" -type f \( -perm -u+x -o -name '*.so' \) -exec sh -c 'head -c4 "$1" | grep -q ELF' _ {} \; -print)
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || true)"
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done
desktop-file-validate "$root/usr/share/applications/fluv.desktop" || fail "desktop entry"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/de.example.fluv.metainfo.xml" \
  || fail "AppStream metadata"

# The installed programs at work: a demo database, then the band map drawn
# by the host started through its link, which must find plug-in and core.
run="$work/run"
mkdir -p "$run/config"
export FLUV_WINDIR="$run/config" ISC_USER=SYSDBA ISC_PASSWORD=masterkey QT_QPA_PLATFORM=offscreen
"$root/usr/bin/fluvdb" create "$run/demo.fdb" --demo >"$run/fluvdb.log" 2>&1 \
  || { cat "$run/fluvdb.log" >&2; fail "fluvdb create from the package"; }
"$root/usr/bin/fluvdb" configure "$run/demo.fdb" >>"$run/fluvdb.log" 2>&1 \
  || { cat "$run/fluvdb.log" >&2; fail "fluvdb configure from the package"; }
if "$root/usr/bin/fluvbandmap" --batch --preset 5 --out "$run/bandmap" >"$run/bandmap.log" 2>&1; then
  file -b "$run/bandmap/bandmap.png" | grep -q "PNG image data" || fail "fluvbandmap wrote no map"
  ls "$run/bandmap"/*.txt >/dev/null 2>&1 || fail "the plug-in wrote no band file"
else
  cat "$run/bandmap.log" >&2
  fail "fluvbandmap from the package"
fi

# --- dependencies satisfiable from the configured archive (needs its
# package lists; images that drop them after installing cannot tell)
if compgen -G "/var/lib/apt/lists/*_Packages*" >/dev/null; then
  if ! apt-get install --simulate -q -o Debug::NoLocking=1 "$deb" >"$work/apt.log" 2>&1; then
    cat "$work/apt.log" >&2
    fail "apt cannot satisfy the package's dependencies"
  fi
else
  echo "note: no apt package lists here; dependencies not resolved against the archive"
fi

# --- lintian: errors and warnings fail, the rest is shown
lintian --info --display-info --fail-on error,warning "$deb" >"$work/lintian.log" || fail "lintian reports errors or warnings"
grep -E "^[EW]:" "$work/lintian.log" || true
# Notes, counted by tag.
grep -E "^[IP]:" "$work/lintian.log" | sed "s/ \[.*//" | sort | uniq -c || true

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package $(basename "$deb") checked"
