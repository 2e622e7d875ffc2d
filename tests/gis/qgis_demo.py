"""QGIS opens the exported demo GeoPackage, applies its stored default styles
and renders the bands; the pixels of sections carry their class colours.
Then the same for the comparison of the Mühlenbach's archive 2006 with the
current data: its pixels carry the shades of the comparison window.

Usage: /usr/bin/python3 qgis_demo.py <demo.gpkg> <vergleich.gpkg> <out-dir> [screenshot.png]
Exit code 0 when every check passed."""
import math
import os
import sys

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

from qgis.core import (QgsApplication, QgsCategorizedSymbolRenderer, QgsMapRendererParallelJob, QgsMapSettings,
                       QgsPointXY, QgsProject, QgsRectangle, QgsSymbolLayer, QgsVectorLayer)
from qgis.PyQt.QtCore import QSize, Qt
from qgis.PyQt.QtGui import QColor

# The scale's class colours (red, green, blue) and legend names.
KLASSEN = {
    1: ((0, 0, 255), "unverändert"),
    2: ((166, 202, 240), "gering verändert"),
    3: ((0, 128, 0), "mäßig verändert"),
    4: ((0, 255, 0), "deutlich verändert"),
    5: ((255, 255, 0), "stark verändert"),
    6: ((255, 128, 0), "sehr stark verändert"),
    7: ((255, 0, 0), "vollständig verändert"),
}
# The shades of a change (red, green, blue), as the comparison window and its
# workbook show them: green for better, red for worse, stronger with more
# class steps (from three on the same); white unchanged; grey not comparable.
GRUEN = [(198, 239, 206), (150, 215, 165), (99, 190, 123)]
ROT = [(255, 199, 206), (244, 150, 150), (232, 96, 96)]
WEISS = (255, 255, 255)
GRAU = (224, 224, 224)


def schattierung(schritte):
    if schritte is None:
        return GRAU
    if schritte == 0:
        return WEISS
    stufe = min(abs(schritte), 3) - 1
    return GRUEN[stufe] if schritte < 0 else ROT[stufe]


def legende(schritte):
    if schritte == 0:
        return "unverändert"
    klassen = "1 Klasse" if abs(schritte) == 1 else f"{abs(schritte)} Klassen"
    return klassen + (" besser" if schritte < 0 else " schlechter")


DPI = 96.0
PX_PER_MM = DPI / 25.4
BAND_MM = 1.6

fehler = []


def pruefen(bedingung, text):
    if not bedingung:
        fehler.append(text)


def layer_laden(datei, name, subset=None):
    # A subset in the source, as setSubsetString() would reopen the file for update.
    quelle = f"{datei}|layername={name}" + (f"|subset={subset}" if subset else "")
    layer = QgsVectorLayer(quelle, name, "ogr")
    pruefen(layer.isValid(), f"{name}: layer not valid")
    # What QGIS does when a user adds the layer: apply the default style of layer_styles.
    meldung, ok = layer.loadDefaultStyle()
    pruefen(ok, f"{name}: default style not applied: {meldung}")
    return layer


def renderer_pruefen(layer, feld, mit_versatz):
    r = layer.renderer()
    pruefen(isinstance(r, QgsCategorizedSymbolRenderer) and r.type() == "categorizedSymbol",
            f"{layer.name()}: renderer is {r.type() if r else None}")
    if not isinstance(r, QgsCategorizedSymbolRenderer):
        return
    pruefen(r.classAttribute() == feld, f"{layer.name()}: classified by {r.classAttribute()}")
    kategorien = {int(c.value()): c for c in r.categories()}
    for k, (rgb, name) in KLASSEN.items():
        c = kategorien.get(k)
        pruefen(c is not None, f"{layer.name()}: no category {k}")
        if c is None:
            continue
        pruefen(c.label() == f"{k} {name}", f"{layer.name()}: label of {k} is {c.label()!r}")
        farbe = c.symbol().color()
        pruefen((farbe.red(), farbe.green(), farbe.blue()) == rgb,
                f"{layer.name()}: colour of {k} is {farbe.name()}")
        sl = c.symbol().symbolLayer(0)
        versatz = sl.dataDefinedProperties().property(QgsSymbolLayer.PropertyOffset)
        if mit_versatz:
            pruefen(versatz.isActive() and "POSITION" in versatz.expressionString(),
                    f"{layer.name()}: offset of {k} not data-defined: {versatz.expressionString()!r}")
        else:
            pruefen(not versatz.isActive(), f"{layer.name()}: sections must not be offset")


def wert(feature, feld):
    """A field's value, None for NULL."""
    v = feature[feld]
    return None if v is None or (hasattr(v, "isNull") and v.isNull()) else v


def vergleich_pruefen(datei, ausgabe):
    layer = layer_laden(datei, "vergleich")
    pruefen(layer.crs().authid() == "EPSG:25832", f"vergleich: CRS is {layer.crs().authid()}")
    # The Mühlenbach's 60 current sections; 25 of them have a partner in archive 2006.
    pruefen(layer.featureCount() == 60, f"vergleich: {layer.featureCount()} rows")
    r = layer.renderer()
    pruefen(isinstance(r, QgsCategorizedSymbolRenderer), f"vergleich: renderer is {r.type() if r else None}")
    if not isinstance(r, QgsCategorizedSymbolRenderer):
        return
    pruefen(r.classAttribute() == "SCHRITTE", f"vergleich: classified by {r.classAttribute()}")
    kategorien = {c.value(): c for c in r.categories()}
    erwartet = {str(s): (schattierung(s), legende(s)) for s in range(-6, 7)}
    erwartet[""] = (GRAU, "nicht vergleichbar, ohne Partner")
    pruefen(set(kategorien) == set(erwartet), f"vergleich: categories {sorted(kategorien)}")
    for wert_, (rgb, name) in erwartet.items():
        c = kategorien.get(wert_)
        if c is None:
            continue
        farbe = c.symbol().color()
        pruefen((farbe.red(), farbe.green(), farbe.blue()) == rgb,
                f"vergleich: colour of {wert_!r} is {farbe.name()}, expected {rgb}")
        pruefen(c.label() == name, f"vergleich: label of {wert_!r} is {c.label()!r}")
        pruefen(c.symbol().symbolLayerCount() == 2 and c.symbol().symbolLayer(0).isLocked(),
                f"vergleich: {wert_!r} has no locked casing")

    extent = layer.extent()
    extent.grow(150)
    breite, hoehe = 1400, int(1400 * extent.height() / extent.width())
    s, bild = rendern([layer], extent, breite, hoehe, os.path.join(ausgabe, "qgis-vergleich.png"))
    geprueft = {"besser": 0, "schlechter": 0, "unverändert": 0, "ohne Partner": 0, "nicht vergleichbar": 0}
    for f in layer.getFeatures():
        schritte = wert(f, "SCHRITTE")
        aenderung = f["AENDERUNG"]
        if aenderung in ("ohne Partner", "nicht vergleichbar"):
            pruefen(schritte is None, f"vergleich {f['VON']}-{f['BIS']}: {aenderung} with steps {schritte}")
        else:
            kv, kn = f["KL_VORHER"], f["KL_NACHHER"]
            pruefen(schritte == kn - kv, f"vergleich {f['VON']}-{f['BIS']}: steps {schritte}, classes {kv} -> {kn}")
        m, _ = mitte_und_normale(f.geometry())
        farbe = pixel(s, bild, m)
        pruefen(farbe == schattierung(schritte),
                f"vergleich {f['VON']}-{f['BIS']} ({aenderung}): pixel {farbe}, expected {schattierung(schritte)}")
        geprueft[aenderung] = geprueft.get(aenderung, 0) + 1
    pruefen(geprueft["schlechter"] >= 10 and geprueft["ohne Partner"] >= 10, f"vergleich: checked {geprueft}")


def rendern(layers, extent, breite, hoehe, datei):
    s = QgsMapSettings()
    s.setLayers(layers)
    s.setBackgroundColor(QColor(255, 255, 255))
    s.setOutputSize(QSize(breite, hoehe))
    s.setOutputDpi(DPI)
    s.setDestinationCrs(layers[0].crs())
    s.setExtent(extent)
    job = QgsMapRendererParallelJob(s)
    job.start()
    job.waitForFinished()
    bild = job.renderedImage()
    bild.save(datei, "PNG")
    return s, bild


def mitte_und_normale(geometrie):
    """Midpoint of a line and the unit normal to its left in line direction."""
    laenge = geometrie.length()
    m = geometrie.interpolate(laenge / 2).asPoint()
    a = geometrie.interpolate(laenge / 2 - 5).asPoint()
    b = geometrie.interpolate(laenge / 2 + 5).asPoint()
    dx, dy = b.x() - a.x(), b.y() - a.y()
    n = math.hypot(dx, dy)
    return m, (-dy / n, dx / n)


def pixel(s, bild, punkt):
    p = s.mapToPixel().transform(punkt)
    c = QColor(bild.pixel(int(round(p.x())), int(round(p.y()))))
    return (c.red(), c.green(), c.blue())


def beschriftungen(layers, extent, breite, hoehe, datei):
    """Renders and returns the settings and the labels QGIS placed."""
    s = QgsMapSettings()
    s.setLayers(layers)
    s.setBackgroundColor(QColor(255, 255, 255))
    s.setOutputSize(QSize(breite, hoehe))
    s.setOutputDpi(DPI)
    s.setDestinationCrs(layers[0].crs())
    s.setExtent(extent)
    job = QgsMapRendererParallelJob(s)
    job.start()
    job.waitForFinished()
    job.renderedImage().save(datei, "PNG")
    ergebnis = job.takeLabelingResults()
    return s, job.renderedImage(), (ergebnis.allLabels() if ergebnis else [])


def ausschnitt(mitte, massstab, breite, hoehe):
    """The extent of a view of breite x hoehe pixels at 1:massstab."""
    halb_b = breite / PX_PER_MM / 1000 * massstab / 2
    halb_h = hoehe / PX_PER_MM / 1000 * massstab / 2
    return QgsRectangle(mitte.x() - halb_b, mitte.y() - halb_h, mitte.x() + halb_b, mitte.y() + halb_h)


def massstaebe_pruefen(datei, ausgabe):
    """Overview, middle and large scale: bands only from 1:25,000 on, the
    water body's name from 1:25,000, kilometre marks from 1:10,000 where the
    network puts that station (stations counted from the line's end)."""
    abschnitte = layer_laden(datei, "abschnitte")
    baender = layer_laden(datei, "baender")
    for c in baender.renderer().categories():
        pruefen(c.symbol().symbolLayer(0).penCapStyle() == Qt.FlatCap, f"band category {c.value()}: caps not flat")

    # Overview: the whole demo network in 1,200 pixels.
    extent = abschnitte.extent()
    extent.grow(200)
    hoehe = int(1200 * extent.height() / extent.width())
    s, mit, etiketten = beschriftungen([baender, abschnitte], extent, 1200, hoehe,
                                       os.path.join(ausgabe, "massstab-uebersicht.png"))
    pruefen(s.scale() > 25000, f"overview at 1:{s.scale():.0f}")
    _, ohne = rendern([abschnitte], extent, 1200, hoehe, os.path.join(ausgabe, "massstab-uebersicht-ohne.png"))
    pruefen(mit == ohne, "overview: bands drawn although below 1:25,000")
    pruefen(not etiketten, f"overview: labels {[e.labelText for e in etiketten][:5]}")

    netz = QgsVectorLayer(os.path.join(os.path.dirname(datei), "demo-netz.gpkg"), "netz", "ogr")
    linie = next(netz.getFeatures("\"GEWNR\" = '58342'")).geometry()
    laenge = linie.length()
    name = next(abschnitte.getFeatures("\"GEWNR\" = '58342'"))["GEWNAME"]

    # Middle, 1:15,000 on the water body's middle: bands and its name, no kilometres.
    mitte = linie.interpolate(laenge / 2).asPoint()
    s, _, etiketten = beschriftungen([baender, abschnitte], ausschnitt(mitte, 15000, 1000, 800), 1000, 800,
                                     os.path.join(ausgabe, "massstab-mittel.png"))
    texte = [e.labelText for e in etiketten]
    pruefen(f"58342 {name}" in texte, f"1:15,000: no name label in {texte}")
    pruefen(not any(t.startswith("km ") for t in texte), f"1:15,000: kilometre labels {texte}")
    _, nur_baender = rendern([baender], ausschnitt(mitte, 15000, 1000, 800), 1000, 800,
                             os.path.join(ausgabe, "massstab-mittel-baender.png"))
    farbig = sum(1 for y in range(0, 800, 4) for x in range(0, 1000, 4)
                 if QColor(nur_baender.pixel(x, y)).rgb() != QColor(255, 255, 255).rgb())
    pruefen(farbig > 50, f"1:15,000: bands not drawn ({farbig} pixels)")

    # Large, 1:5,000 around km 1: the mark lies at station 1000, counted from the line's end.
    punkt = linie.interpolate(laenge - 1000).asPoint()
    s, _, etiketten = beschriftungen([abschnitte], ausschnitt(punkt, 5000, 800, 600), 800, 600,
                                     os.path.join(ausgabe, "massstab-gross.png"))
    km = [e for e in etiketten if e.labelText == "km 1"]
    pruefen(len(km) == 1, f"1:5,000: km 1 labelled {len(km)} times in {[e.labelText for e in etiketten]}")
    for e in km:
        abstand = e.labelRect.center().distance(punkt) if hasattr(e.labelRect.center(), "distance") else \
            math.hypot(e.labelRect.center().x() - punkt.x(), e.labelRect.center().y() - punkt.y())
        # Placed around the point, 1.5 mm off: well within 12 mm (60 m).
        pruefen(abstand < 60, f"1:5,000: km 1 label {abstand:.0f} m from station 1000")


def main():
    datei, vergleich, ausgabe = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    screenshot = sys.argv[4] if len(sys.argv) > 4 else None
    QgsApplication.setPrefixPath("/usr", True)
    app = QgsApplication([], False)
    app.initQgis()

    abschnitte = layer_laden(datei, "abschnitte")
    baender = layer_laden(datei, "baender")
    renderer_pruefen(abschnitte, "GESAMT_KL", False)
    renderer_pruefen(baender, "KLASSE", True)
    pruefen(abschnitte.crs().authid() == "EPSG:25832", f"CRS is {abschnitte.crs().authid()}")
    pruefen(abschnitte.featureCount() == 535, f"{abschnitte.featureCount()} sections")

    # One water body at a time, so that no other river covers the pixels.
    nur = "\"GEWNR\" = '58342'"
    abschnitte = layer_laden(datei, "abschnitte", nur)
    baender = layer_laden(datei, "baender", nur)
    extent = abschnitte.extent()
    extent.grow(150)
    breite, hoehe = 1400, int(1400 * extent.height() / extent.width())

    # Sections: the midpoint of every section carries its overall class
    # colour (the labels, checked below, could cover one).
    abschnitte.setLabelsEnabled(False)
    s, bild = rendern([abschnitte], extent, breite, hoehe, os.path.join(ausgabe, "qgis-abschnitte.png"))
    geprueft = 0
    for f in abschnitte.getFeatures():
        klasse = f["GESAMT_KL"]
        if klasse not in KLASSEN:
            continue
        m, _ = mitte_und_normale(f.geometry())
        farbe = pixel(s, bild, m)
        pruefen(farbe == KLASSEN[klasse][0],
                f"section {f['VON']}-{f['BIS']}: pixel {farbe}, class {klasse} colour {KLASSEN[klasse][0]}")
        geprueft += 1
    pruefen(geprueft >= 15, f"only {geprueft} sections checked")

    # Bands: each band lies beside the axis by its position, left bank on the
    # left in flow direction (the lines run downstream).
    s, bild = rendern([baender], extent, breite, hoehe, os.path.join(ausgabe, "qgis-baender-test.png"))
    meter_je_pixel = s.mapUnitsPerPixel()
    geprueft = 0
    links_rechts_verschieden = 0
    nach_abschnitt = {}
    for f in baender.getFeatures():
        nach_abschnitt.setdefault(f["VON"], []).append(f)
    for von, bands in nach_abschnitt.items():
        klasse_je_position = {b["POSITION"]: b["KLASSE"] for b in bands}
        for b in bands:
            if b["KLASSE"] not in KLASSEN:
                continue
            m, (nx, ny) = mitte_und_normale(b.geometry())
            d = b["POSITION"] * BAND_MM * PX_PER_MM * meter_je_pixel
            farbe = pixel(s, bild, QgsPointXY(m.x() + nx * d, m.y() + ny * d))
            pruefen(farbe == KLASSEN[b["KLASSE"]][0],
                    f"band {b['BEZEICHNUNG']} at {von}: pixel {farbe}, class {b['KLASSE']}")
            geprueft += 1
            gegenueber = klasse_je_position.get(-b["POSITION"])
            if b["POSITION"] > 0 and gegenueber is not None and gegenueber != b["KLASSE"]:
                links_rechts_verschieden += 1
    pruefen(geprueft >= 50, f"only {geprueft} bands checked")
    # Only where the classes of both banks differ does a mirrored offset show.
    pruefen(links_rechts_verschieden >= 3, f"only {links_rechts_verschieden} sections tell left from right")

    vergleich_pruefen(vergleich, ausgabe)
    massstaebe_pruefen(datei, ausgabe)

    if screenshot:
        # The documentation's picture: the Mühlenbach with the Erlenbach.
        baender = layer_laden(datei, "baender", "\"GEWNR\" IN ('583412', '58342')")
        ausschnitt = baender.extent()
        ausschnitt.grow(200)
        hoehe = int(1200 * ausschnitt.height() / ausschnitt.width())
        rendern([baender], ausschnitt, 1200, hoehe, screenshot)

    for f in fehler:
        print("FAIL:", f)
    print(f"{len(fehler)} failures")
    return 1 if fehler else 0


if __name__ == "__main__":
    rc = main()
    sys.stdout.flush()
    # Python's teardown of still-referenced QGIS objects can crash after
    # every check has run; the result is already known.
    os._exit(rc)
