"""The QGIS project of a fluv GeoPackage and its map sheets, made by QGIS.

Run by fluvgis and the workbench with Debian's own python (python3-qgis):
  python3 fluvkarte.py GPKG [--netz DATEI] [--projekt DATEI.qgz] [--pdf DATEI.pdf]
The project holds the river network (when given), the sections and bands
with their stored default styles, and the print layout
"Gewässerstrukturkarte" with an atlas over the layer "gewaesser": one sheet
per water body. --pdf prints the atlas into one PDF.
stdout: "SEITE n m" before each sheet. Exit code 0 done; 1 failed (German
message on stderr); 4 QGIS's python API missing."""
import os
import sys

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

try:
    from qgis.core import (QgsApplication, QgsBasicNumericFormat, QgsLayoutExporter, QgsLayoutItemLabel, QgsLayoutItemLegend,
                           QgsLayoutItemMap, QgsLayoutItemPicture, QgsLayoutItemScaleBar,
                           QgsLayoutPoint, QgsLayoutSize, QgsLayoutItemPage, QgsPrintLayout,
                           QgsProject, QgsScaleBarSettings, QgsUnitTypes, QgsVectorLayer, QgsFeatureRequest)
    from qgis.PyQt.QtCore import Qt
    from qgis.PyQt.QtGui import QColor, QFont
except ImportError:
    sys.stderr.write("QGIS fehlt.\n")
    os._exit(4)

LAYOUT = "Gewässerstrukturkarte"
NORDPFEIL = "/usr/share/qgis/svg/arrows/NorthArrow_02.svg"


class Fehler(Exception):
    pass


def argumente(argv):
    a = {"gpkg": None, "netz": None, "projekt": None, "pdf": None}
    i = 0
    while i < len(argv):
        name = argv[i]
        if name in ("--netz", "--projekt", "--pdf") and i + 1 < len(argv):
            a[name[2:]] = argv[i + 1]
            i += 2
        elif not name.startswith("--") and a["gpkg"] is None:
            a["gpkg"] = argv[i]
            i += 1
        else:
            raise Fehler(f"Unbekanntes Argument {name}.")
    if not a["gpkg"]:
        raise Fehler("Es fehlt die GeoPackage-Datei.")
    return a


def layer(gpkg, name, titel):
    lyr = QgsVectorLayer(f"{gpkg}|layername={name}", titel, "ogr")
    if not lyr.isValid():
        raise Fehler(f"Der Layer {name} in {gpkg} kann nicht geöffnet werden.")
    lyr.loadDefaultStyle()
    return lyr


def beschriftung(layout, text, x, y, b, h, groesse, fett=False, ausrichtung=Qt.AlignLeft):
    label = QgsLayoutItemLabel(layout)
    label.setText(text)
    font = QFont("DejaVu Sans")
    font.setPointSizeF(groesse)
    font.setBold(fett)
    label.setFont(font)
    label.setHAlign(ausrichtung)
    label.setVAlign(Qt.AlignTop)
    layout.addLayoutItem(label)
    label.attemptMove(QgsLayoutPoint(x, y, QgsUnitTypes.LayoutMillimeters))
    label.attemptResize(QgsLayoutSize(b, h, QgsUnitTypes.LayoutMillimeters))
    return label


def bandfolge(baender):
    """The band labels from left to right, as the export numbered them."""
    namen = {}
    for f in baender.getFeatures(QgsFeatureRequest().setNoAttributes().setSubsetOfAttributes(["BAND", "BEZEICHNUNG"], baender.fields()).setFlags(QgsFeatureRequest.NoGeometry)):
        namen.setdefault(f["BAND"], f["BEZEICHNUNG"])
        if len(namen) >= 20:
            break
    return [namen[k] for k in sorted(namen)]


def layout_anlegen(projekt, gewaesser, abschnitte, baender):
    layout = QgsPrintLayout(projekt)
    layout.initializeDefaults()
    layout.setName(LAYOUT)
    seite = layout.pageCollection().page(0)
    seite.setPageSize("A3", QgsLayoutItemPage.Landscape)
    mm = QgsUnitTypes.LayoutMillimeters

    # Sheet 420 x 297 mm: map on the left, the key in a column on the right.
    karte = QgsLayoutItemMap(layout)
    karte.setId("Karte")
    layout.addLayoutItem(karte)
    karte.attemptMove(QgsLayoutPoint(10, 30, mm))
    karte.attemptResize(QgsLayoutSize(300, 257, mm))
    # setExtent() fits the item's height to the extent; resizing it back
    # widens the extent instead.
    karte.setExtent(gewaesser.extent())
    karte.attemptResize(QgsLayoutSize(300, 257, mm))
    karte.setFrameEnabled(True)
    karte.setAtlasDriven(True)
    karte.setAtlasScalingMode(QgsLayoutItemMap.Auto)
    karte.setAtlasMargin(0.08)

    beschriftung(layout, LAYOUT, 10, 8, 300, 10, 20, True)
    beschriftung(layout, '[% "GEWNR" %]  [% "GEWNAME" %]', 10, 19, 300, 9, 14)
    spalte = 320
    beschriftung(layout, "Stand: [% \"ARCHIVNAME\" %]\n"
                 "Kartierung: [% format_date(\"DATUM_VON\", 'dd.MM.yyyy') %] bis "
                 "[% format_date(\"DATUM_BIS\", 'dd.MM.yyyy') %]\n"
                 "Stationen [% \"VON\" %] bis [% \"BIS\" %] m, [% \"ABSCHNITTE\" %] Abschnitte",
                 spalte, 30, 90, 20, 9)

    legende = QgsLayoutItemLegend(layout)
    legende.setTitle("Strukturgüteklassen")
    legende.setLinkedMap(karte)
    legende.setAutoUpdateModel(False)
    wurzel = legende.model().rootGroup()
    wurzel.clear()
    knoten = wurzel.addLayer(abschnitte)
    # A label of the legend's own; the layer keeps its name.
    knoten.setUseLayerName(False)
    knoten.setName("Gesamtbewertung")
    knoten.setCustomProperty("legend/title-style", "hidden")
    layout.addLayoutItem(legende)
    legende.attemptMove(QgsLayoutPoint(spalte, 55, mm))
    legende.adjustBoxSize()

    folge = bandfolge(baender)
    beschriftung(layout, "Bänder (ab 1:25.000), in Fließrichtung von links nach rechts:\n"
                 + "\n".join(f"{i + 1}  {n}" for i, n in enumerate(folge))
                 + "\nFarben wie die Strukturgüteklassen",
                 spalte, 130, 90, 60, 9)

    massstab = QgsLayoutItemScaleBar(layout)
    massstab.setLinkedMap(karte)
    massstab.applyDefaultSettings()
    massstab.setStyle("Single Box")
    massstab.setUnits(QgsUnitTypes.DistanceMeters)
    massstab.setUnitLabel("m")
    massstab.setMapUnitsPerScaleBarUnit(1)
    massstab.setNumberOfSegments(4)
    massstab.setNumberOfSegmentsLeft(0)
    massstab.setSegmentSizeMode(QgsScaleBarSettings.SegmentSizeFitWidth)
    massstab.setMinimumBarWidth(40)
    massstab.setMaximumBarWidth(80)
    zahlen = QgsBasicNumericFormat()
    zahlen.setThousandsSeparator(".")
    zahlen.setDecimalSeparator(",")
    zahlen.setShowThousandsSeparator(True)
    massstab.setNumericFormat(zahlen)
    layout.addLayoutItem(massstab)
    massstab.attemptMove(QgsLayoutPoint(spalte, 200, mm))
    beschriftung(layout, "Maßstab 1:[% replace(format_number(map_get(item_variables('Karte'), 'map_scale'), 0), ',', '.') %]",
                 spalte, 215, 90, 6, 9)

    pfeil = QgsLayoutItemPicture(layout)
    pfeil.setPicturePath(NORDPFEIL)
    pfeil.setLinkedMap(karte)
    pfeil.setNorthMode(QgsLayoutItemPicture.GridNorth)
    layout.addLayoutItem(pfeil)
    pfeil.attemptMove(QgsLayoutPoint(spalte, 225, mm))
    pfeil.attemptResize(QgsLayoutSize(15, 20, mm))

    beschriftung(layout, "Quelle: fluv, Gewässerstrukturkartierung\n"
                 "Druck: [% format_date(now(), 'dd.MM.yyyy') %]", spalte, 270, 90, 15, 8)

    atlas = layout.atlas()
    atlas.setCoverageLayer(gewaesser)
    atlas.setHideCoverage(False)
    atlas.setPageNameExpression("\"GEWNR\"")
    atlas.setSortFeatures(True)
    atlas.setSortExpression("\"GEWNR\"")
    atlas.setFilenameExpression("'gewaesserstrukturkarte_' || \"GEWNR\"")
    atlas.setEnabled(True)
    projekt.layoutManager().addLayout(layout)
    return layout


def main():
    a = argumente(sys.argv[1:])
    QgsApplication.setPrefixPath("/usr", True)
    app = QgsApplication([], False)
    app.initQgis()

    projekt = QgsProject.instance()
    gpkg = os.path.abspath(a["gpkg"])
    gewaesser = layer(gpkg, "gewaesser", "Gewässer")
    abschnitte = layer(gpkg, "abschnitte", "Strukturgüte gesamt")
    baender = layer(gpkg, "baender", "Strukturgütebänder")
    projekt.setCrs(abschnitte.crs())
    projekt.setTitle(LAYOUT)
    if a["netz"]:
        netz = QgsVectorLayer(os.path.abspath(a["netz"]), "Gewässernetz", "ogr")
        if not netz.isValid():
            raise Fehler(f"Das Gewässernetz {a['netz']} kann nicht geöffnet werden.")
        netz.renderer().symbol().setColor(QColor(120, 160, 200))
        netz.renderer().symbol().setWidth(0.3)
        projekt.addMapLayer(netz)
    # The water bodies only drive the atlas; on the map the sections draw them.
    projekt.addMapLayer(gewaesser)
    projekt.layerTreeRoot().findLayer(gewaesser.id()).setItemVisibilityChecked(False)
    projekt.addMapLayer(abschnitte)
    projekt.addMapLayer(baender)
    # Plain names for the services (WMS LAYERS, WFS TYPENAME, OGC API collections).
    for lyr, kurz in ((gewaesser, "gewaesser"), (abschnitte, "abschnitte"), (baender, "baender")):
        lyr.setShortName(kurz)
    # Stored paths relative to the project file, so that the folder can move.
    projekt.writeEntryBool("Paths", "/Absolute", False)
    # What QGIS Server offers: every layer by WMS, the data by WFS.
    projekt.writeEntry("WFSLayers", "/", [abschnitte.id(), baender.id(), gewaesser.id()])
    for lyr in (abschnitte, baender, gewaesser):
        projekt.writeEntry("WFSLayersPrecision", "/" + lyr.id(), 2)
    projekt.writeEntry("WMSServiceTitle", "/", LAYOUT)
    projekt.writeEntry("WMSRootName", "/", "strukturkarte")
    projekt.writeEntryBool("WMSServiceCapabilities", "/", True)
    projekt.writeEntry("WMSCrsList", "/", [abschnitte.crs().authid(), "EPSG:3857", "EPSG:4326"])
    projekt.writeEntryBool("WMSAddWktGeometry", "/", False)
    projekt.writeEntry("WMSFeatureInfoUseAttributeFormSettings", "/", False)
    layout = layout_anlegen(projekt, gewaesser, abschnitte, baender)

    if a["projekt"]:
        if not projekt.write(os.path.abspath(a["projekt"])):
            raise Fehler(f"Das Projekt {a['projekt']} kann nicht geschrieben werden: {projekt.error()}")

    if a["pdf"]:
        atlas = layout.atlas()
        seiten = gewaesser.featureCount()
        if seiten == 0:
            raise Fehler("Kein Gewässer hat eine Geometrie; es gibt nichts zu drucken.")

        def seite(_name):
            print(f"SEITE {atlas.currentFeatureNumber() + 1} {seiten}", flush=True)

        atlas.featureChanged.connect(seite)
        einstellungen = QgsLayoutExporter.PdfExportSettings()
        einstellungen.dpi = 150
        einstellungen.forceVectorOutput = False
        einstellungen.rasterizeWholeImage = False
        ergebnis, meldung = QgsLayoutExporter.exportToPdf(atlas, os.path.abspath(a["pdf"]), einstellungen)
        if ergebnis != QgsLayoutExporter.Success:
            raise Fehler(f"Das PDF {a['pdf']} kann nicht geschrieben werden: {meldung or ergebnis}")


if __name__ == "__main__":
    try:
        main()
        rc = 0
    except Fehler as e:
        sys.stderr.write(f"{e}\n")
        rc = 1
    except Exception as e:  # a QGIS that differs from the one this was written for
        import traceback
        traceback.print_exc()
        sys.stderr.write(f"Unerwarteter Fehler in QGIS: {e!r}\n")
        rc = 1
    sys.stdout.flush()
    sys.stderr.flush()
    # Python's teardown of QGIS objects can crash after the work is done.
    os._exit(rc)
