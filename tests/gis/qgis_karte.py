"""QGIS opens the project fluvgis wrote beside the demo GeoPackage without a
warning (layers valid, paths relative, layout and atlas there); the PDF of
the map sheets has one page per water body, and each page shows its water
body and the class colours of its sections on the map.

Usage: /usr/bin/python3 qgis_karte.py <projekt.qgz> <karten.pdf> <out-dir> [screenshot.png]
Exit code 0 when every check passed."""
import os
import subprocess
import sys
import zipfile
import xml.etree.ElementTree as ET

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

from qgis.core import Qgis, QgsApplication, QgsProject, QgsLayoutItemMap, QgsLayoutItemLegend, QgsLayoutItemScaleBar, \
    QgsLayoutItemPicture, QgsLayoutItemLabel
from qgis.PyQt.QtGui import QImage, QColor

KLASSEN = {1: (0, 0, 255), 2: (166, 202, 240), 3: (0, 128, 0), 4: (0, 255, 0), 5: (255, 255, 0), 6: (255, 128, 0),
           7: (255, 0, 0)}
# The map frame on the A3 sheet, in millimetres (x, y, width, height).
KARTE_MM = (10, 30, 300, 257)
DPI = 72

fehler = []


def pruefen(bedingung, text):
    if not bedingung:
        fehler.append(text)


def projekt_pruefen(datei):
    warnungen = []
    QgsApplication.messageLog().messageReceived.connect(
        lambda text, tag, stufe: warnungen.append(f"{tag}: {text}") if stufe >= Qgis.Warning else None)
    projekt = QgsProject.instance()
    pruefen(projekt.read(datei), f"project not read: {projekt.error()}")
    QgsApplication.processEvents()
    pruefen(not warnungen, f"warnings on reading: {warnungen}")

    namen = {l.name(): l for l in projekt.mapLayers().values()}
    pruefen(set(namen) == {"Gewässernetz", "Gewässer", "Strukturgüte gesamt", "Strukturgütebänder"},
            f"layers {sorted(namen)}")
    for name, l in namen.items():
        pruefen(l.isValid(), f"layer {name} not valid")
    abschnitte = namen.get("Strukturgüte gesamt")
    if abschnitte is not None:
        r = abschnitte.renderer()
        pruefen(r is not None and r.type() == "categorizedSymbol" and r.classAttribute() == "GESAMT_KL",
                f"sections not styled by class: {r.type() if r else None}")
        pruefen(abschnitte.labelsEnabled(), "sections without labels")
    baender = namen.get("Strukturgütebänder")
    if baender is not None:
        pruefen(baender.hasScaleBasedVisibility() and baender.minimumScale() == 25000,
                f"bands drawn from 1:{baender.minimumScale()}")

    # Paths as stored: relative to the project file.
    with zipfile.ZipFile(datei) as z:
        qgs = [n for n in z.namelist() if n.endswith(".qgs")]
        pruefen(len(qgs) == 1, f"archive holds {z.namelist()}")
        baum = ET.fromstring(z.read(qgs[0]))
    quellen = [m.findtext("datasource") or "" for m in baum.iter("maplayer")]
    pruefen(len(quellen) >= 4, f"datasources {quellen}")
    for q in quellen:
        pruefen(q.startswith("./"), f"datasource not relative: {q}")

    layout = projekt.layoutManager().layoutByName("Gewässerstrukturkarte")
    pruefen(layout is not None, "no layout Gewässerstrukturkarte")
    if layout is None:
        return None, None
    seite = layout.pageCollection().page(0).pageSize()
    pruefen((round(seite.width()), round(seite.height())) == (420, 297), f"page {seite.width()} x {seite.height()}")
    arten = {}
    for item in layout.items():
        for typ in (QgsLayoutItemMap, QgsLayoutItemLegend, QgsLayoutItemScaleBar, QgsLayoutItemPicture,
                    QgsLayoutItemLabel):
            if isinstance(item, typ):
                arten.setdefault(typ.__name__, []).append(item)
    for typ in ("QgsLayoutItemMap", "QgsLayoutItemLegend", "QgsLayoutItemScaleBar", "QgsLayoutItemPicture"):
        pruefen(typ in arten, f"layout without {typ}")
    texte = " ".join(l.text() for l in arten.get("QgsLayoutItemLabel", []))
    for teil in ("Gewässerstrukturkarte", '"GEWNR"', '"GEWNAME"', '"ARCHIVNAME"', '"DATUM_VON"', '"DATUM_BIS"',
                 "Quelle", "Druck", "now()"):
        pruefen(teil in texte, f"layout labels without {teil}")
    legende = arten.get("QgsLayoutItemLegend", [None])[0]
    if legende is not None:
        eintraege = [legende.model().data(legende.model().index(i, 0, legende.model().index(0, 0)), 0)
                     for i in range(legende.model().rowCount(legende.model().index(0, 0)))]
        for k in range(1, 8):
            pruefen(any(e and e.startswith(f"{k} ") for e in eintraege), f"legend without class {k}: {eintraege}")
    atlas = layout.atlas()
    pruefen(atlas.enabled(), "atlas not enabled")
    pruefen(atlas.coverageLayer() is not None and atlas.coverageLayer().name() == "Gewässer",
            "atlas not over the water bodies")
    karte = arten.get("QgsLayoutItemMap", [None])[0]
    pruefen(karte is not None and karte.atlasDriven(), "map not driven by the atlas")
    return namen.get("Strukturgüte gesamt"), namen.get("Strukturgütebänder")


def pdf_pruefen(pdf, abschnitte, baender, ausgabe, screenshot):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    seiten = int(next(z.split()[1] for z in info.splitlines() if z.startswith("Pages:")))
    # The PDF holds 583412 and 58342, sorted by number.
    erwartet = ["583412", "58342"]
    pruefen(seiten == len(erwartet), f"PDF has {seiten} pages, expected {len(erwartet)}")
    for nummer, gewnr in enumerate(erwartet, start=1):
        text = subprocess.run(["pdftotext", "-f", str(nummer), "-l", str(nummer), pdf, "-"],
                              capture_output=True, text=True, check=True).stdout
        pruefen(gewnr in text and "Gewässerstrukturkarte" in text, f"page {nummer} does not name {gewnr}: {text[:200]!r}")
        stamm = os.path.join(ausgabe, f"seite{nummer}")
        subprocess.run(["pdftoppm", "-r", str(DPI), "-f", str(nummer), "-l", str(nummer), "-singlefile", "-png", pdf,
                        stamm], check=True)
        bild = QImage(stamm + ".png")
        pruefen(not bild.isNull(), f"page {nummer} not rendered")
        if bild.isNull():
            continue
        if screenshot and nummer == 1:
            bild.save(screenshot, "PNG")
        # Only the map frame: the legend beside it shows every class anyway.
        px = DPI / 25.4
        x0, y0, b, h = (int(v * px) for v in KARTE_MM)
        gezaehlt = {}
        for y in range(y0 + 2, y0 + h - 2):
            for x in range(x0 + 2, x0 + b - 2):
                c = QColor(bild.pixel(x, y))
                gezaehlt[(c.red(), c.green(), c.blue())] = gezaehlt.get((c.red(), c.green(), c.blue()), 0) + 1
        # Every class that covers a tenth of the water body's length is seen:
        # of the bands where the sheet's scale shows them, else of the sections.
        massstab = [z for z in text.splitlines() if z.startswith("Maßstab 1:")]
        pruefen(len(massstab) == 1, f"page {nummer}: scale {massstab}")
        zahl = int(massstab[0].split(":")[1].replace(".", "")) if massstab else 0
        laenge = {}
        if zahl <= 25000:
            for f in baender.getFeatures(f"\"GEWNR\" = '{gewnr}'"):
                laenge[f["KLASSE"]] = laenge.get(f["KLASSE"], 0) + f["BIS"] - f["VON"]
        else:
            for f in abschnitte.getFeatures(f"\"GEWNR\" = '{gewnr}'"):
                laenge[f["GESAMT_KL"]] = laenge.get(f["GESAMT_KL"], 0) + f["BIS"] - f["VON"]
        gesamt = sum(laenge.values())
        for k, l in laenge.items():
            if k in KLASSEN and l >= gesamt / 10:
                pruefen(gezaehlt.get(KLASSEN[k], 0) >= 20,
                        f"page {nummer} ({gewnr}): class {k} ({l} of {gesamt} m) shows in {gezaehlt.get(KLASSEN[k], 0)} pixels")


def main():
    projekt, pdf, ausgabe = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    screenshot = sys.argv[4] if len(sys.argv) > 4 else None
    QgsApplication.setPrefixPath("/usr", True)
    app = QgsApplication([], False)
    app.initQgis()
    abschnitte, baender = projekt_pruefen(projekt)
    if abschnitte is not None and baender is not None:
        pdf_pruefen(pdf, abschnitte, baender, ausgabe, screenshot)
    for f in fehler:
        print("FAIL:", f)
    print(f"{len(fehler)} failures")
    return 1 if fehler else 0


if __name__ == "__main__":
    rc = main()
    sys.stdout.flush()
    os._exit(rc)
