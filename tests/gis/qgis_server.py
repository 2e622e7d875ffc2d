"""QGIS Server (qgis_mapserver of qgis-server) serves the project fluvgis
wrote for the demo database on 127.0.0.1: WMS GetMap draws the class colours
where the sections are, GetLegendGraphic shows the seven classes,
GetFeatureInfo at a section returns its water number and class, OGC API
Features returns every section with its attributes, and the map page
(scripts/karte.html) opened in headless Chromium shows the coloured map.

Usage: /usr/bin/python3 qgis_server.py <projekt.qgz> <demo.gpkg> <karte.html> <out-dir> [screenshot.png]
Exit code 0 when every check passed."""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

from osgeo import ogr
from qgis.PyQt.QtGui import QColor, QImage

KLASSEN = {1: (0, 0, 255), 2: (166, 202, 240), 3: (0, 128, 0), 4: (0, 255, 0), 5: (255, 255, 0), 6: (255, 128, 0),
           7: (255, 0, 0)}
# The sections' layer by its short name, as services name it.
ABSCHNITTE = "abschnitte"

fehler = []


def pruefen(bedingung, text):
    if not bedingung:
        fehler.append(text)


def freier_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def holen(dienst, **parameter):
    url = dienst + "?" + urllib.parse.urlencode(parameter)
    with urllib.request.urlopen(url, timeout=60) as antwort:
        return antwort.headers.get_content_type(), antwort.read()


def bild(daten):
    b = QImage()
    b.loadFromData(daten)
    return b


def farbe(b, x, y):
    c = QColor(b.pixel(x, y))
    return (c.red(), c.green(), c.blue())


def abschnitte_lesen(gpkg):
    """The sections of the GeoPackage itself: number, class, stations and midpoint."""
    ds = ogr.Open(gpkg)
    layer = ds.GetLayerByName("abschnitte")
    zeilen = []
    for f in layer:
        g = f.GetGeometryRef()
        if g is None:
            continue
        laenge = g.Length()
        # The midpoint along the line: walk its vertices.
        punkte = g.GetPoints()
        rest = laenge / 2
        mitte = punkte[0]
        for a, b in zip(punkte, punkte[1:]):
            d = ((b[0] - a[0]) ** 2 + (b[1] - a[1]) ** 2) ** 0.5
            if d >= rest:
                t = rest / d if d else 0
                mitte = (a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]))
                break
            rest -= d
        zeilen.append({"GEWNR": f.GetField("GEWNR"), "KL": f.GetField("GESAMT_KL"), "VON": f.GetField("VON"),
                       "BIS": f.GetField("BIS"), "mitte": mitte, "laenge": laenge})
    return zeilen


def getmap_pruefen(dienst, abschnitte, ausgabe):
    # The Mühlenbach's tributary 58342 alone in view, at about 1:7,500.
    eigene = [a for a in abschnitte if a["GEWNR"] == "58342"]
    xs = [a["mitte"][0] for a in eigene]
    ys = [a["mitte"][1] for a in eigene]
    x0, x1, y0, y1 = min(xs) - 300, max(xs) + 300, min(ys) - 300, max(ys) + 300
    breite = 1200
    hoehe = int(breite * (y1 - y0) / (x1 - x0))
    typ, daten = holen(dienst, SERVICE="WMS", VERSION="1.3.0", REQUEST="GetMap", LAYERS=ABSCHNITTE, STYLES="",
                       CRS="EPSG:25832", BBOX=f"{x0},{y0},{x1},{y1}", WIDTH=breite, HEIGHT=hoehe, FORMAT="image/png")
    pruefen(typ == "image/png", f"GetMap answered {typ}: {daten[:300]!r}")
    b = bild(daten)
    b.save(os.path.join(ausgabe, "getmap.png"), "PNG")
    # A label (water name, kilometre) may cover a midpoint: its class colour
    # must show within 3 pixels, and at nine sections in ten.
    geprueft = 0
    falsch = []
    for a in eigene:
        if a["KL"] not in KLASSEN or a["laenge"] < 60:
            continue
        x = int((a["mitte"][0] - x0) / (x1 - x0) * breite)
        y = int((y1 - a["mitte"][1]) / (y1 - y0) * hoehe)
        umgebung = {farbe(b, x + dx, y + dy) for dx in range(-3, 4) for dy in range(-3, 4)}
        if KLASSEN[a["KL"]] not in umgebung:
            falsch.append(f"{a['VON']}-{a['BIS']} class {a['KL']} pixel {farbe(b, x, y)}")
        geprueft += 1
    pruefen(geprueft >= 15, f"GetMap: only {geprueft} sections checked")
    pruefen(len(falsch) * 10 <= geprueft, f"GetMap: sections without their class colour: {falsch}")
    return eigene, (x0, y0, x1, y1, breite, hoehe)


def legende_pruefen(dienst, ausgabe):
    typ, daten = holen(dienst, SERVICE="WMS", VERSION="1.3.0", REQUEST="GetLegendGraphic", LAYER=ABSCHNITTE,
                       FORMAT="image/png")
    pruefen(typ == "image/png", f"GetLegendGraphic answered {typ}")
    b = bild(daten)
    b.save(os.path.join(ausgabe, "legende.png"), "PNG")
    gesehen = {farbe(b, x, y) for y in range(b.height()) for x in range(b.width())}
    for k, rgb in KLASSEN.items():
        pruefen(rgb in gesehen, f"legend without class {k} colour {rgb}")
    typ, daten = holen(dienst, SERVICE="WMS", VERSION="1.3.0", REQUEST="GetLegendGraphic", LAYER=ABSCHNITTE,
                       FORMAT="application/json")
    texte = json.dumps(json.loads(daten), ensure_ascii=False)
    for k, name in ((1, "unverändert"), (4, "deutlich verändert"), (7, "vollständig verändert")):
        pruefen(f"{k} {name}" in texte, f"legend JSON without {k} {name}")


def featureinfo_pruefen(dienst, eigene, ansicht):
    x0, y0, x1, y1, breite, hoehe = ansicht
    geprueft = 0
    for a in eigene:
        if a["laenge"] < 60 or geprueft >= 4:
            continue
        i = int((a["mitte"][0] - x0) / (x1 - x0) * breite)
        j = int((y1 - a["mitte"][1]) / (y1 - y0) * hoehe)
        _, daten = holen(dienst, SERVICE="WMS", VERSION="1.3.0", REQUEST="GetFeatureInfo", LAYERS=ABSCHNITTE,
                         QUERY_LAYERS=ABSCHNITTE, STYLES="", CRS="EPSG:25832", BBOX=f"{x0},{y0},{x1},{y1}",
                         WIDTH=breite, HEIGHT=hoehe, I=i, J=j, INFO_FORMAT="application/json", FEATURE_COUNT=1,
                         FI_LINE_TOLERANCE=3)
        merkmale = json.loads(daten).get("features", [])
        pruefen(len(merkmale) == 1, f"GetFeatureInfo at {a['VON']}-{a['BIS']}: {len(merkmale)} features")
        if merkmale:
            p = merkmale[0]["properties"]
            pruefen((p.get("GEWNR"), p.get("GESAMT_KL"), p.get("VON")) == ("58342", a["KL"], a["VON"]),
                    f"GetFeatureInfo at {a['VON']}-{a['BIS']}: {p}")
        geprueft += 1
    pruefen(geprueft == 4, f"GetFeatureInfo: {geprueft} sections asked")


def features_pruefen(dienst, abschnitte):
    with urllib.request.urlopen(dienst + "wfs3/collections.json", timeout=60) as antwort:
        sammlungen = json.loads(antwort.read())["collections"]
    ids = [c["id"] for c in sammlungen if c["id"] == ABSCHNITTE and c.get("title") == "Strukturgüte gesamt"]
    pruefen(len(ids) == 1, f"OGC API Features: collections {[(c['id'], c.get('title')) for c in sammlungen]}")
    if not ids:
        return
    url = dienst + f"wfs3/collections/{urllib.parse.quote(ids[0])}/items.json?limit=10000"
    with urllib.request.urlopen(url, timeout=60) as antwort:
        antwort_json = json.loads(antwort.read())
    merkmale = antwort_json["features"]
    erwartet = {(a["GEWNR"], a["VON"]): a for a in abschnitte}
    gefunden = {(f["properties"]["GEWNR"], f["properties"]["VON"]): f for f in merkmale}
    pruefen(set(gefunden) == set(erwartet),
            f"OGC API Features: {len(gefunden)} sections, expected {len(erwartet)}")
    for schluessel, f in gefunden.items():
        p = f["properties"]
        a = erwartet.get(schluessel)
        if a is None:
            continue
        felder = {"GEWNAME", "ARCHIVNAME", "BIS", "GESAMT", "GESAMT_KL", "HP1_KL", "SOHLE_KL", "DATUM"}
        pruefen(felder <= set(p), f"OGC API Features {schluessel}: fields {sorted(p)}")
        pruefen((p.get("BIS"), p.get("GESAMT_KL")) == (a["BIS"], a["KL"]), f"OGC API Features {schluessel}: {p}")
        pruefen(f.get("geometry") is not None, f"OGC API Features {schluessel}: no geometry")


def seite_pruefen(dienst, seite, gpkg, abschnitte, ausgabe, screenshot):
    # The first view: the midpoints of 58342's sections, in degrees.
    eigene = [a for a in abschnitte if a["GEWNR"] == "58342"]
    from osgeo import osr
    utm = osr.SpatialReference()
    utm.ImportFromEPSG(25832)
    wgs = osr.SpatialReference()
    wgs.ImportFromEPSG(4326)
    wgs.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    t = osr.CoordinateTransformation(utm, wgs)
    punkte = [t.TransformPoint(a["mitte"][0], a["mitte"][1])[:2] for a in eigene]
    bbox = ",".join(str(v) for v in (min(p[0] for p in punkte), min(p[1] for p in punkte),
                                     max(p[0] for p in punkte), max(p[1] for p in punkte)))
    profil = tempfile.mkdtemp(prefix="chromium-")
    bilddatei = os.path.join(ausgabe, "webkarte.png")
    url = "file://" + seite + "?" + urllib.parse.urlencode({"dienst": dienst, "bbox": bbox})
    try:
        subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                        "--disable-component-update", "--disable-sync", "--no-first-run", "--hide-scrollbars",
                        f"--user-data-dir={profil}", "--window-size=1200,800", "--virtual-time-budget=20000",
                        f"--screenshot={bilddatei}", url], check=True, capture_output=True, timeout=120)
    finally:
        shutil.rmtree(profil, ignore_errors=True)
    b = QImage(bilddatei)
    pruefen(not b.isNull(), "web page: no screenshot")
    if b.isNull():
        return
    if screenshot:
        b.save(screenshot, "PNG")
    # The map fills the page but the 260 pixels on the right (legend).
    gezaehlt = {}
    for y in range(0, b.height(), 2):
        for x in range(0, b.width() - 270, 2):
            c = farbe(b, x, y)
            gezaehlt[c] = gezaehlt.get(c, 0) + 1
    # At this zoom (about 1:7,000) the bands show: each class of a tenth of
    # 58342's band length is seen.
    laenge = {}
    ds = ogr.Open(gpkg)
    baender = ds.GetLayerByName("baender")
    baender.SetAttributeFilter("GEWNR = '58342'")
    for f in baender:
        laenge[f.GetField("KLASSE")] = laenge.get(f.GetField("KLASSE"), 0) + f.GetField("BIS") - f.GetField("VON")
    gesamt = sum(laenge.values())
    klassen = {k for k, l in laenge.items() if k in KLASSEN and l >= gesamt / 10}
    for k in klassen:
        pruefen(gezaehlt.get(KLASSEN[k], 0) >= 20, f"web page: class {k} in {gezaehlt.get(KLASSEN[k], 0)} pixels")
    pruefen(len(klassen) >= 2, f"web page: 58342's bands have classes {klassen}")


def main():
    projekt, gpkg, seite, ausgabe = (os.path.abspath(a) for a in sys.argv[1:5])
    screenshot = sys.argv[5] if len(sys.argv) > 5 else None
    port = freier_port()
    dienst = f"http://127.0.0.1:{port}/"
    umgebung = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    with open(os.path.join(ausgabe, "qgis_mapserver.log"), "w") as log:
        server = subprocess.Popen(["qgis_mapserver", "-p", projekt, f"127.0.0.1:{port}"], stdout=log, stderr=log,
                                  env=umgebung)
    try:
        for _ in range(240):
            try:
                holen(dienst, SERVICE="WMS", REQUEST="GetCapabilities")
                break
            except OSError:
                time.sleep(0.25)
        abschnitte = abschnitte_lesen(gpkg)
        eigene, ansicht = getmap_pruefen(dienst, abschnitte, ausgabe)
        legende_pruefen(dienst, ausgabe)
        featureinfo_pruefen(dienst, eigene, ansicht)
        features_pruefen(dienst, abschnitte)
        seite_pruefen(dienst, seite, gpkg, abschnitte, ausgabe, screenshot)
    finally:
        server.terminate()
        server.wait(timeout=30)
    for f in fehler:
        print("FAIL:", f)
    print(f"{len(fehler)} failures")
    return 1 if fehler else 0


if __name__ == "__main__":
    rc = main()
    sys.stdout.flush()
    os._exit(rc)
