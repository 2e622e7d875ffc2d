/*
 * Builds QGIS style documents (QML) for the exported layers and stores them as default styles in
 * the GeoPackage's layer_styles table. kategorisiert writes one categorized renderer: a category
 * per field value, each tied by its index to a line symbol from linienSymbol, plus optional
 * scale-based visibility and optional rule-based labels from beschriftungen. nachKlassen feeds it
 * the seven assessment classes and class 0; the public functions choose the field, line width,
 * offset expression and labels for sections, comparison and bands. eintragen creates the table
 * when it is missing and appends one row with the QML marked as default.
 */
#include "core/gis/qgisstil.h"

#include "core/assessment/gsk_scale.h"
#include "core/gis/gdalumgebung.h"
#include "core/pruefung/vergleich.h"

#include <QXmlStreamWriter>
#include <cstdlib>
#include <vector>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace {

// The class of a section without a result is drawn grey: white, its colour
// on the screen, would vanish on a light map.
constexpr RgbColor kOhneKlasse{170, 170, 170};

// QGIS colour strings are "r,g,b,alpha"; alpha is always fully opaque here, e.g. kOhneKlasse gives
// "170,170,170,255".
QString farbe(const RgbColor &c)
{
    return QStringLiteral("%1,%2,%3,255").arg(c.red).arg(c.green).arg(c.blue);
}

// One Option element with name, value and type; the type defaults to QString, and the only other
// types passed through here are bool and int.
void option(QXmlStreamWriter &x, const QString &name, const QString &wert, const QString &typ = QStringLiteral("QString"))
{
    x.writeStartElement(QStringLiteral("Option"));
    x.writeAttribute(QStringLiteral("name"), name);
    x.writeAttribute(QStringLiteral("value"), wert);
    x.writeAttribute(QStringLiteral("type"), typ);
    x.writeEndElement();
}

// One SimpleLine layer of a symbol; breite is in millimetres, as linienSymbol writes
// line_width_unit MM.
struct Linie
{
    RgbColor farbe;
    double breite;
    // Locked: a casing, which QGIS leaves alone when the symbol's colour is changed.
    bool gesperrt = false;
};

// Writes one symbol named by the category's index, which is how kategorisiert's category i finds
// it. Each Linie becomes a SimpleLine layer in the given order, so a wider casing listed first
// lies under the narrower colour line. With a non-empty versatzAusdruck every layer takes its
// offset from that expression; without it the properties map stays empty and the offset is the
// fixed 0.
void linienSymbol(QXmlStreamWriter &x, int nummer, const std::vector<Linie> &linien, const QString &versatzAusdruck)
{
    x.writeStartElement(QStringLiteral("symbol"));
    x.writeAttribute(QStringLiteral("type"), QStringLiteral("line"));
    x.writeAttribute(QStringLiteral("name"), QString::number(nummer));
    x.writeAttribute(QStringLiteral("alpha"), QStringLiteral("1"));
    x.writeAttribute(QStringLiteral("clip_to_extent"), QStringLiteral("1"));
    x.writeAttribute(QStringLiteral("force_rhr"), QStringLiteral("0"));
    for (const Linie &l : linien) {
        x.writeStartElement(QStringLiteral("layer"));
        x.writeAttribute(QStringLiteral("class"), QStringLiteral("SimpleLine"));
        x.writeAttribute(QStringLiteral("enabled"), QStringLiteral("1"));
        x.writeAttribute(QStringLiteral("locked"), l.gesperrt ? QStringLiteral("1") : QStringLiteral("0"));
        x.writeAttribute(QStringLiteral("pass"), QStringLiteral("0"));
        x.writeStartElement(QStringLiteral("Option"));
        x.writeAttribute(QStringLiteral("type"), QStringLiteral("Map"));
        option(x, QStringLiteral("capstyle"), QStringLiteral("flat"));
        option(x, QStringLiteral("joinstyle"), QStringLiteral("round"));
        option(x, QStringLiteral("line_color"), farbe(l.farbe));
        option(x, QStringLiteral("line_style"), QStringLiteral("solid"));
        option(x, QStringLiteral("line_width"), QString::number(l.breite));
        option(x, QStringLiteral("line_width_unit"), QStringLiteral("MM"));
        option(x, QStringLiteral("offset"), QStringLiteral("0"));
        option(x, QStringLiteral("offset_unit"), QStringLiteral("MM"));
        x.writeEndElement();
        x.writeStartElement(QStringLiteral("data_defined_properties"));
        x.writeStartElement(QStringLiteral("Option"));
        x.writeAttribute(QStringLiteral("type"), QStringLiteral("Map"));
        option(x, QStringLiteral("name"), QString());
        x.writeStartElement(QStringLiteral("Option"));
        x.writeAttribute(QStringLiteral("name"), QStringLiteral("properties"));
        // The expression-based offset overrides the fixed offset of 0 written above, in the same
        // millimetre unit.
        if (!versatzAusdruck.isEmpty()) {
            x.writeAttribute(QStringLiteral("type"), QStringLiteral("Map"));
            x.writeStartElement(QStringLiteral("Option"));
            x.writeAttribute(QStringLiteral("name"), QStringLiteral("offset"));
            x.writeAttribute(QStringLiteral("type"), QStringLiteral("Map"));
            option(x, QStringLiteral("active"), QStringLiteral("true"), QStringLiteral("bool"));
            option(x, QStringLiteral("expression"), versatzAusdruck);
            option(x, QStringLiteral("type"), QStringLiteral("3"), QStringLiteral("int")); // expression-based
            x.writeEndElement();
        }
        x.writeEndElement();
        option(x, QStringLiteral("type"), QStringLiteral("collection"));
        x.writeEndElement();
        x.writeEndElement();
        x.writeEndElement(); // layer
    }
    x.writeEndElement(); // symbol
}

// One legend entry: the field value it matches, its legend text and the lines it is drawn with.
struct Kategorie
{
    QString wert; // empty: every other value, NULL included
    QString bezeichnung;
    std::vector<Linie> linien;
};

// A label rule: shown from 1:bisMassstab to the largest scales.
struct Beschriftung
{
    QString name;
    QString filter;       // empty: every feature
    QString text;         // expression
    QString geometrie;    // expression of the point to label; empty: along the line
    // The largest scale denominator at which the rule still shows; e.g. 25000 shows it at 1:25000
    // and all closer scales.
    double bisMassstab;
};

// Writes the rule-based labeling block: one root rule and, in the given order, one child rule per
// Beschriftung.
void beschriftungen(QXmlStreamWriter &x, const std::vector<Beschriftung> &regeln)
{
    x.writeStartElement(QStringLiteral("labeling"));
    x.writeAttribute(QStringLiteral("type"), QStringLiteral("rule-based"));
    x.writeStartElement(QStringLiteral("rules"));
    x.writeAttribute(QStringLiteral("key"), QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    for (size_t i = 0; i < regeln.size(); ++i) {
        const Beschriftung &r = regeln[i];
        x.writeStartElement(QStringLiteral("rule"));
        // Child keys differ only by the rule's position, zero-padded to 12 digits: the second
        // rule's key ends in 000000000002, so keys stay unique within the document.
        x.writeAttribute(QStringLiteral("key"), QStringLiteral("{00000000-0000-0000-0000-%1}").arg(i + 1, 12, 10, QLatin1Char('0')));
        x.writeAttribute(QStringLiteral("description"), r.name);
        if (!r.filter.isEmpty())
            x.writeAttribute(QStringLiteral("filter"), r.filter);
        x.writeAttribute(QStringLiteral("scalemindenom"), QStringLiteral("1"));
        x.writeAttribute(QStringLiteral("scalemaxdenom"), QString::number(r.bisMassstab));
        x.writeStartElement(QStringLiteral("settings"));
        x.writeStartElement(QStringLiteral("text-style"));
        x.writeAttribute(QStringLiteral("fieldName"), r.text);
        x.writeAttribute(QStringLiteral("isExpression"), QStringLiteral("1"));
        x.writeAttribute(QStringLiteral("fontFamily"), QStringLiteral("DejaVu Sans"));
        // Line labels (no point expression) are the water body names in 9 pt at weight 75; point
        // labels are 8 pt at weight 50.
        x.writeAttribute(QStringLiteral("fontSize"), r.geometrie.isEmpty() ? QStringLiteral("9") : QStringLiteral("8"));
        x.writeAttribute(QStringLiteral("fontSizeUnit"), QStringLiteral("Point"));
        x.writeAttribute(QStringLiteral("fontWeight"), r.geometrie.isEmpty() ? QStringLiteral("75") : QStringLiteral("50"));
        x.writeAttribute(QStringLiteral("textColor"), QStringLiteral("0,0,0,255"));
        x.writeAttribute(QStringLiteral("textOpacity"), QStringLiteral("1"));
        // A white halo keeps the text legible over the class colours.
        x.writeStartElement(QStringLiteral("text-buffer"));
        x.writeAttribute(QStringLiteral("bufferDraw"), QStringLiteral("1"));
        x.writeAttribute(QStringLiteral("bufferSize"), QStringLiteral("0.8"));
        x.writeAttribute(QStringLiteral("bufferSizeUnits"), QStringLiteral("MM"));
        x.writeAttribute(QStringLiteral("bufferColor"), QStringLiteral("255,255,255,255"));
        x.writeAttribute(QStringLiteral("bufferOpacity"), QStringLiteral("1"));
        x.writeEndElement();
        x.writeEndElement(); // text-style
        x.writeStartElement(QStringLiteral("placement"));
        if (r.geometrie.isEmpty()) {
            // Parallel to the river (curved text fails on winding brooks),
            // clear of the bands; "mergeLines" below joins the sections of a
            // water body, so that its name appears once, not per section.
            x.writeAttribute(QStringLiteral("placement"), QStringLiteral("2"));
            x.writeAttribute(QStringLiteral("placementFlags"), QStringLiteral("10"));
            x.writeAttribute(QStringLiteral("dist"), QStringLiteral("5"));
            x.writeAttribute(QStringLiteral("distUnits"), QStringLiteral("MM"));
        } else {
            // A point label sits 1.5 mm from the point that the geometry expression builds per
            // feature, not on the line itself.
            x.writeAttribute(QStringLiteral("placement"), QStringLiteral("0"));
            x.writeAttribute(QStringLiteral("dist"), QStringLiteral("1.5"));
            x.writeAttribute(QStringLiteral("distUnits"), QStringLiteral("MM"));
            x.writeAttribute(QStringLiteral("geometryGenerator"), r.geometrie);
            x.writeAttribute(QStringLiteral("geometryGeneratorEnabled"), QStringLiteral("1"));
            x.writeAttribute(QStringLiteral("geometryGeneratorType"), QStringLiteral("PointGeometry"));
        }
        x.writeEndElement();
        x.writeStartElement(QStringLiteral("rendering"));
        x.writeAttribute(QStringLiteral("drawLabels"), QStringLiteral("1"));
        // Merging is on only for line labels; point labels stay one per feature.
        x.writeAttribute(QStringLiteral("mergeLines"), r.geometrie.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
        x.writeAttribute(QStringLiteral("obstacle"), QStringLiteral("1"));
        x.writeAttribute(QStringLiteral("upsidedownLabels"), QStringLiteral("0"));
        x.writeEndElement();
        x.writeEndElement(); // settings
        x.writeEndElement(); // rule
    }
    x.writeEndElement(); // rules
    x.writeEndElement(); // labeling
}

// Beyond the symbols: from which scale on the layer is drawn at all (0: at
// every scale) and its labels.
struct Darstellung
{
    // The largest scale denominator at which the layer is drawn; 0 turns scale-based visibility
    // off.
    double abMassstab = 0;
    std::vector<Beschriftung> beschriftungen;
};

// Returns the QML as text. Categories and symbols are written in the same order, so category i and
// symbol i always match; a category with an empty wert is the catch-all for every other value.
QString kategorisiert(const QString &feld, const std::vector<Kategorie> &kategorien, const QString &versatzAusdruck,
                      const Darstellung &darstellung = {})
{
    QString qml;
    QXmlStreamWriter x(&qml);
    x.setAutoFormatting(true);
    x.writeStartDocument();
    x.writeDTD(QStringLiteral("<!DOCTYPE qgis PUBLIC 'http://mrcc.com/qgis.dtd' 'SYSTEM'>"));
    x.writeStartElement(QStringLiteral("qgis"));
    x.writeAttribute(QStringLiteral("version"), QStringLiteral("3.22.0"));
    x.writeAttribute(QStringLiteral("styleCategories"), QStringLiteral("Symbology|Labeling|Rendering"));
    // QGIS's minScale is the smallest scale (largest denominator) drawn.
    x.writeAttribute(QStringLiteral("hasScaleBasedVisibilityFlag"), darstellung.abMassstab > 0 ? QStringLiteral("1") : QStringLiteral("0"));
    x.writeAttribute(QStringLiteral("minScale"), QString::number(darstellung.abMassstab));
    // maxScale 0 sets no limit towards large scales.
    x.writeAttribute(QStringLiteral("maxScale"), QStringLiteral("0"));
    x.writeAttribute(QStringLiteral("labelsEnabled"), darstellung.beschriftungen.empty() ? QStringLiteral("0") : QStringLiteral("1"));
    x.writeStartElement(QStringLiteral("renderer-v2"));
    x.writeAttribute(QStringLiteral("type"), QStringLiteral("categorizedSymbol"));
    x.writeAttribute(QStringLiteral("attr"), feld);
    x.writeAttribute(QStringLiteral("symbollevels"), QStringLiteral("0"));
    x.writeAttribute(QStringLiteral("enableorderby"), QStringLiteral("0"));
    x.writeAttribute(QStringLiteral("forceraster"), QStringLiteral("0"));
    x.writeStartElement(QStringLiteral("categories"));
    for (size_t i = 0; i < kategorien.size(); ++i) {
        x.writeStartElement(QStringLiteral("category"));
        x.writeAttribute(QStringLiteral("render"), QStringLiteral("true"));
        x.writeAttribute(QStringLiteral("value"), kategorien[i].wert);
        x.writeAttribute(QStringLiteral("symbol"), QString::number(i));
        x.writeAttribute(QStringLiteral("label"), kategorien[i].bezeichnung);
        x.writeEndElement();
    }
    x.writeEndElement(); // categories
    x.writeStartElement(QStringLiteral("symbols"));
    for (size_t i = 0; i < kategorien.size(); ++i)
        linienSymbol(x, int(i), kategorien[i].linien, versatzAusdruck);
    x.writeEndElement(); // symbols
    x.writeEndElement(); // renderer-v2
    if (!darstellung.beschriftungen.empty())
        beschriftungen(x, darstellung.beschriftungen);
    x.writeEndElement(); // qgis
    x.writeEndDocument();
    return qml;
}

// Eight categories, all with the same width: values "1" to "7" in their class colours, labelled
// with number and class name, and "0" in grey for sections without a result.
QString nachKlassen(const QString &klassenFeld, double breite, const QString &versatzAusdruck, const Darstellung &darstellung)
{
    std::vector<Kategorie> kategorien;
    for (int k = 1; k <= 7; ++k)
        kategorien.push_back({QString::number(k), QStringLiteral("%1 %2").arg(k).arg(KlassenName(k)),
                              {{KlassenFarbeVonKlasse(k), breite}}});
    kategorien.push_back({QStringLiteral("0"), QStringLiteral("ohne Bewertung"), {{kOhneKlasse, breite}}});
    return kategorisiert(klassenFeld, kategorien, versatzAusdruck, darstellung);
}

} // namespace

QString QgisStil::abschnitteQml(const QString &klassenFeld)
{
    // The first kilometre mark within a section, where it lies on the piece
    // of line: pieces run downstream, from BIS to VON.
    const QString km = QStringLiteral("ceil(\"VON\" / 1000.0) * 1000");
    // The water body label is GEWNR followed by the name, with an empty name when GEWNAME is NULL;
    // it runs along the line, merged per water body, up to beschriftungAb.
    Darstellung d;
    d.beschriftungen.push_back({QStringLiteral("Gewässer"), QString(),
                                QStringLiteral("\"GEWNR\" || ' ' || coalesce(\"GEWNAME\", '')"), QString(),
                                beschriftungAb});
    // Example: VON 2300 and BIS 3400 give the mark 3000, which is below BIS, so "km 3" is placed
    // 400 / 1100 of the way along the piece from its start; VON 2100 and BIS 2900 give 3000, not
    // below BIS, so that section gets no kilometre label.
    d.beschriftungen.push_back(
        {QStringLiteral("Kilometer"), QStringLiteral("%1 < \"BIS\"").arg(km),
         QStringLiteral("'km ' || to_string(to_int(ceil(\"VON\" / 1000.0)))"),
         QStringLiteral("line_interpolate_point($geometry, length($geometry) * (\"BIS\" - %1) / (\"BIS\" - \"VON\"))").arg(km),
         kilometerAb});
    // Sections are one 1.2 mm line per class, without offset.
    return nachKlassen(klassenFeld, 1.2, QString(), d);
}

QString QgisStil::vergleichQml(const QString &schritteFeld)
{
    // The shades of the comparison window are light; a dark casing keeps
    // "unverändert" (white) visible on a light map.
    constexpr RgbColor kKontur{64, 64, 64};
    // Each category is a locked 1.8 mm dark casing under a 1.2 mm line in the change colour,
    // leaving 0.3 mm of casing on each side.
    const auto linien = [&](int vorher, int nachher) {
        return std::vector<Linie>{{kKontur, 1.8, true}, {aenderungsFarbe(vorher, nachher), 1.2}};
    };
    std::vector<Kategorie> kategorien;
    for (int schritte = -6; schritte <= 6; ++schritte) {
        // Each step count gets a pair of classes for aenderungsFarbe: -2 gives 3 to 1 ("2 Klassen
        // besser"), +3 gives 1 to 4 ("3 Klassen schlechter"), 0 gives 1 to 1; for all 13 steps
        // from -6 to 6 both classes stay within 1 to 7.
        const int vorher = schritte < 0 ? 1 - schritte : 1;
        const int n = std::abs(schritte);
        const QString klassen = n == 1 ? QStringLiteral("1 Klasse") : QStringLiteral("%1 Klassen").arg(n);
        kategorien.push_back({QString::number(schritte),
                              schritte == 0 ? QStringLiteral("unverändert")
                                            : klassen + (schritte < 0 ? QStringLiteral(" besser") : QStringLiteral(" schlechter")),
                              linien(vorher, vorher + schritte)});
    }
    // The catch-all with empty value takes every other value of the field, NULL included, and is
    // coloured as the pair 0, 0.
    kategorien.push_back({QString(), QStringLiteral("nicht vergleichbar, ohne Partner"), linien(0, 0)});
    // This layer has no labels and no scale limit.
    return kategorisiert(schritteFeld, kategorien, QString());
}

// Example: a band at position 2 is shifted 2 × bandBreite mm to the left; since every band is also
// bandBreite wide, neighbouring positions lie edge to edge.
QString QgisStil::baenderQml(const QString &klassenFeld, const QString &positionsFeld)
{
    // QGIS shifts a line to its right for a positive offset; a positive band
    // position lies on the left.
    const QString ausdruck = QStringLiteral("\"%1\" * -%2").arg(positionsFeld).arg(bandBreite);
    Darstellung d;
    // At smaller scales the offsets of neighbouring rivers and bends overlap
    // into blobs; there the sections' single line tells the class.
    d.abMassstab = baenderAb;
    // Bands are drawn only from baenderAb to larger scales and carry no labels.
    return nachKlassen(klassenFeld, bandBreite, ausdruck, d);
}

// Appends one row to layer_styles, creating the table first when the dataset has none; a second
// call for the same layer adds another row rather than replacing the first. On any failure fehler
// gets the text GDAL reported and the result is false.
bool QgisStil::eintragen(GDALDataset &ds, const QString &layer, const QString &geometrieSpalte, const QString &stilName,
                         const QString &qml, QString &fehler)
{
    GdalFehlerSammler sammler;
    OGRLayer *stile = ds.GetLayerByName("layer_styles");
    if (!stile) {
        // The columns QGIS itself creates, so that it reads and updates the table.
        char **optionen = CSLSetNameValue(nullptr, "FID", "id");
        // No spatial reference and wkbNone make it a plain attribute table.
        stile = ds.CreateLayer("layer_styles", nullptr, wkbNone, optionen);
        CSLDestroy(optionen);
        if (!stile) {
            fehler = sammler.text();
            return false;
        }
        struct Spalte
        {
            const char *name;
            OGRFieldType typ;
            int breite;
        };
        // A width of 0 leaves the column's width unset; useAsDefault is stored as a boolean
        // integer and update_time fills itself with the current time.
        const Spalte spalten[] = {{"f_table_catalog", OFTString, 256}, {"f_table_schema", OFTString, 256},
                                  {"f_table_name", OFTString, 256},    {"f_geometry_column", OFTString, 256},
                                  {"styleName", OFTString, 30},        {"styleQML", OFTString, 0},
                                  {"styleSLD", OFTString, 0},          {"useAsDefault", OFTInteger, 0},
                                  {"description", OFTString, 0},       {"owner", OFTString, 30},
                                  {"ui", OFTString, 30},               {"update_time", OFTDateTime, 0}};
        for (const Spalte &s : spalten) {
            OGRFieldDefn feld(s.name, s.typ);
            feld.SetWidth(s.breite);
            if (std::string_view(s.name) == "useAsDefault")
                feld.SetSubType(OFSTBoolean);
            if (std::string_view(s.name) == "update_time")
                feld.SetDefault("CURRENT_TIMESTAMP");
            if (stile->CreateField(&feld) != OGRERR_NONE) {
                fehler = sammler.text();
                return false;
            }
        }
    }
    OGRFeatureUniquePtr f(OGRFeature::CreateFeature(stile->GetLayerDefn()));
    // Catalog, schema, SLD and owner are written as empty strings; useAsDefault 1 marks this style
    // as the one QGIS loads with the layer.
    f->SetField("f_table_catalog", "");
    f->SetField("f_table_schema", "");
    f->SetField("f_table_name", layer.toUtf8().constData());
    f->SetField("f_geometry_column", geometrieSpalte.toUtf8().constData());
    f->SetField("styleName", stilName.toUtf8().constData());
    f->SetField("styleQML", qml.toUtf8().constData());
    f->SetField("styleSLD", "");
    f->SetField("useAsDefault", 1);
    f->SetField("description", stilName.toUtf8().constData());
    f->SetField("owner", "");
    if (stile->CreateFeature(f.get()) != OGRERR_NONE) {
        fehler = sammler.text();
        return false;
    }
    return true;
}
