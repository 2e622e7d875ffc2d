#!/bin/bash
# Serves a QGIS project written by "fluvgis --projekt" on this computer, for
# a try before it goes to the real server: QGIS Server's own small HTTP
# server (qgis_mapserver, Debian package qgis-server) on 127.0.0.1, and a
# page with the map (Leaflet, Debian package libjs-leaflet).
# Usage: scripts/karte-veroeffentlichen.sh PROJEKT.qgz [PORT]
# Ends with Ctrl+C.
set -eu

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "Aufruf: $0 PROJEKT.qgz [PORT]" >&2
  exit 2
fi
projekt=$(realpath -- "$1")
port=${2:-8000}
if [ ! -r "$projekt" ]; then
  echo "Das Projekt $1 gibt es nicht oder es ist nicht lesbar." >&2
  exit 1
fi
if ! command -v qgis_mapserver >/dev/null; then
  echo "qgis_mapserver fehlt: bitte das Paket qgis-server installieren (sudo apt-get install qgis-server)." >&2
  exit 1
fi
seite=$(dirname -- "$(realpath -- "$0")")/karte.html
[ -r "$seite" ] || seite=/usr/share/fluv/karte.html

dienst="http://127.0.0.1:$port/"
export QT_QPA_PLATFORM=offscreen
qgis_mapserver -p "$projekt" "127.0.0.1:$port" &
server=$!
trap 'kill $server 2>/dev/null' EXIT INT TERM

# The first view: the layers' extent in degrees, from the capabilities.
bbox=$(/usr/bin/python3 - "$dienst" <<'PY'
import sys, time, urllib.request, xml.etree.ElementTree as ET
url = sys.argv[1] + "?SERVICE=WMS&VERSION=1.3.0&REQUEST=GetCapabilities"
for _ in range(60):
    try:
        caps = ET.fromstring(urllib.request.urlopen(url, timeout=10).read())
        break
    except OSError:
        time.sleep(0.5)
else:
    sys.exit(1)
ns = "{http://www.opengis.net/wms}"
b = caps.find(f"{ns}Capability/{ns}Layer/{ns}EX_GeographicBoundingBox")
print(",".join(b.find(ns + n).text for n in ("westBoundLongitude", "southBoundLatitude", "eastBoundLongitude", "northBoundLatitude")))
PY
) || { echo "QGIS Server antwortet nicht auf $dienst." >&2; exit 1; }

cat <<TEXT
QGIS Server läuft mit $projekt:
  WMS:                 ${dienst}?SERVICE=WMS&REQUEST=GetCapabilities
  WFS:                 ${dienst}?SERVICE=WFS&REQUEST=GetCapabilities
  OGC API Features:    ${dienst}wfs3/collections
  Karte im Browser:    file://$seite?dienst=$dienst&bbox=$bbox
Beenden mit Strg+C.
TEXT
wait $server
