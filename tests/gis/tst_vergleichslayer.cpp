// The comparison as the GeoPackage layer "vergleich": its rows, their pieces
// of the network, the default style in the shades of the comparison window;
// written by the core, by the comparison window and by fluvdb.
#include "core/db/database.h"
#include "core/gis/demonetz.h"
#include "core/gis/gdalumgebung.h"
#include "core/gis/geopaketexport.h"
#include "core/platform/messageservice.h"
#include "core/pruefung/vergleich.h"
#include "core/workbench/vergleichsfenster.h"
#include "core/store/ravodb_datamodule.h"
#include "tests/gis/netzfixture.h"
#include "tests/pruefung/pruefdaten.h"
#include "tests/support/testdatabase.h"
#include "tests/support/toolrun.h"

#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <map>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace {

// Each call makes a new, numbered folder under the test work directory, so no case reads files
// that another case left behind.
QString neuerOrdner()
{
    // The counter lives for the whole test run, so the names go vergleich1, vergleich2, … and
    // never repeat within one process.
    static int n = 0;
    const QString dir = QDir(TestDatabase::workDirectory()).filePath(QStringLiteral("vergleich%1").arg(++n));
    QDir().mkpath(dir);
    return dir;
}

// The GDAL environment is set up before each open. The dataset is opened read-only as vectors, and
// the wrapper holds null if GDAL cannot open the file, which the callers check with QVERIFY.
GdalDatasetPtr lesen(const QString &datei)
{
    GdalUmgebung::einrichten();
    return GdalDatasetPtr(GDALDataset::Open(datei.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
}

// The six main parameters go to hp[1] … hp[6]: array index n lands at n + 1. Left out, they are
// all 0.0, as in every section except the two at 0 … 100.
VergleichWerte werte(double gesamt, std::array<double, 6> hp = {})
{
    VergleichWerte w;
    w.gesamt = gesamt;
    for (size_t n = 0; n < 6; ++n)
        w.hp[n + 1] = hp[n];
    return w;
}

// Water body A (0 … 1000 on the network) with one section of every kind of
// change, and B, which the network lacks. Archive 2006 before, the current
// data after.
VergleichErgebnis fixture()
{
    // The archive keys come back unchanged as ARCHIV_VORHER = 2006 and ARCHIV_NACHHER = -1 on
    // every row. In the data below, the overall value is also the class: 3.2 gives class 3, and
    // 6.5 gives class 7.
    VergleichErgebnis v;
    v.histKeyVorher = 2006;
    v.histKeyNachher = -1;
    // The first list is the before version and the second the after version. Example: before 5
    // (400 … 600, 1.0) is split into after 15 and 16. With 16 at 6.5 that gives classes 1 → 7, 6
    // steps, a difference of 5.5. Before 6 has no partner, after 18 lies past the 1000 m line, and
    // 7/17 are cut to 950 … 1000.
    abschnitteZuordnen(QStringLiteral("A"),
                       {{{1, 0, 100}, werte(4.0, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0})},
                        {{2, 100, 200}, werte(2.0)},
                        {{3, 200, 300}, werte(3.0)},
                        {{4, 300, 400}, werte(0.0)}, // no result
                        {{5, 400, 600}, werte(1.0)},
                        {{6, 600, 700}, werte(2.0)},
                        {{7, 950, 1050}, werte(4.0)}},
                       {{{11, 0, 100}, werte(2.0, {6.0, 5.0, 4.0, 3.0, 2.0, 1.0})},
                        {{12, 100, 200}, werte(5.0)},
                        {{13, 200, 300}, werte(3.2)},
                        {{14, 300, 400}, werte(3.0)},
                        {{15, 400, 500}, werte(1.0)},
                        {{16, 500, 600}, werte(6.5)},
                        {{17, 950, 1050}, werte(3.0)},
                        {{18, 1100, 1200}, werte(3.0)}},
                       v);
    // The network written in initTestCase holds only A, so B's single row is written without
    // geometry. Rows in total: A's eight after sections plus its one before-only section, plus B's
    // one, makes 10.
    abschnitteZuordnen(QStringLiteral("B"), {{{21, 0, 100}, werte(2.0)}}, {{{31, 0, 100}, werte(2.0)}}, v);
    return v;
}

// Lines run downstream: the source of A at y = 1000, its mouth at y = 0.
QString netzSchreiben(const QString &datei, const QString &gewNr, double laenge)
{
    // The line runs from (0, laenge) to (0, 0). With stations counted from the end, station s lies
    // at y = s, which the geometry checks rely on.
    return NetzFixture::schreiben(datei, {NetzFixture::Linie{gewNr, {{0, laenge}, {0, 0}}}}, DemoNetz::gewNrFeld());
}

// An empty network means a table without geometry. The GEWNR field name is set only when there is
// a network to look it up in.
GeoPaketVergleichOptionen optionen(const QString &datei, const QString &netz = QString())
{
    GeoPaketVergleichOptionen o;
    o.datei = datei;
    o.netz = netz;
    o.gewNrFeld = netz.isEmpty() ? QString() : DemoNetz::gewNrFeld();
    o.richtung = StationsRichtung::Ende;
    return o;
}

// Missing fields and NULL both give an invalid QVariant, so the tests can compare against a null
// QVariant. Integers come back as int, reals as double, and everything else as text; so VORHER
// reads as a string such as "400 - 600".
QVariant feld(OGRFeature &f, const char *name)
{
    const int i = f.GetFieldIndex(name);
    if (i < 0 || !f.IsFieldSetAndNotNull(i))
        return QVariant();
    switch (f.GetFieldDefnRef(i)->GetType()) {
    case OFTInteger: return f.GetFieldAsInteger(i);
    case OFTReal: return f.GetFieldAsDouble(i);
    default: return QString::fromUtf8(f.GetFieldAsString(i));
    }
}

// One symbol of the style. ebenen counts all of its symbol layers, gesperrt counts the locked
// ones, and farbe is the line colour of the unlocked layer.
struct Kategorie
{
    RgbColor farbe{0, 0, 0};
    int gesperrt = 0; // locked layers: the casing
    int ebenen = 0;
};

// renderer and feld come from the renderer-v2 element's type and attr. The key "" is QGIS's
// catch-all category.
struct Stil
{
    QString renderer;
    QString feld;
    std::map<QString, Kategorie> kategorien; // by value; "" catches the rest
};

// Only the first three comma-separated parts are read, so an alpha part is ignored. A missing part
// becomes 0.
RgbColor farbeAus(const QString &text)
{
    const QStringList t = text.split(QLatin1Char(','));
    return {t.value(0).toInt(), t.value(1).toInt(), t.value(2).toInt()};
}

// Reads the QML in one pass. Categories record value → symbol name, symbols gather their layers by
// name, and the two are joined at the end because the categories come before the symbols they
// name.
Stil stilLesen(const QString &qml)
{
    Stil stil;
    std::map<QString, QString> symbolJeWert;
    std::map<QString, Kategorie> symbole;
    QXmlStreamReader x(qml);
    QString symbol;
    bool gesperrt = false;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = x.attributes();
        if (x.name() == QLatin1String("renderer-v2")) {
            stil.renderer = a.value(QLatin1String("type")).toString();
            stil.feld = a.value(QLatin1String("attr")).toString();
        } else if (x.name() == QLatin1String("category")) {
            symbolJeWert[a.value(QLatin1String("value")).toString()] = a.value(QLatin1String("symbol")).toString();
        } else if (x.name() == QLatin1String("symbol")) {
            symbol = a.value(QLatin1String("name")).toString();
        } else if (x.name() == QLatin1String("layer")) {
            // The locked flag stays in force until the next layer element, so a line_color inside
            // the locked casing layer is skipped. Only the unlocked layer's colour is kept.
            gesperrt = a.value(QLatin1String("locked")) == QLatin1String("1");
            ++symbole[symbol].ebenen;
            symbole[symbol].gesperrt += gesperrt ? 1 : 0;
        } else if (x.name() == QLatin1String("Option") && a.value(QLatin1String("name")) == QLatin1String("line_color")
                   && !gesperrt) {
            symbole[symbol].farbe = farbeAus(a.value(QLatin1String("value")).toString());
        }
    }
    // A category whose symbol never appeared gets a default Kategorie from operator[]: black, with
    // 0 layers. The layer checks in stil() then fail instead of the lookup crashing.
    for (const auto &[wert, name] : symbolJeWert)
        stil.kategorien[wert] = symbole[name];
    return stil;
}

// anzahl counts the style rows for the layer. The other fields come from the last such row.
struct StilZeile
{
    int anzahl = 0;
    QString geometrieSpalte;
    bool vorgabe = false;
    QString qml;
};

// Without a layer_styles table the result keeps anzahl 0, which the callers' count checks report.
StilZeile stilZeile(GDALDataset &ds, const char *layer)
{
    StilZeile z;
    OGRLayer *stile = ds.GetLayerByName("layer_styles");
    if (!stile)
        return z;
    for (const OGRFeatureUniquePtr &f : *stile) {
        // Only rows for the requested table count; styles of other layers in the same file are
        // skipped.
        if (std::string_view(f->GetFieldAsString("f_table_name")) != layer)
            continue;
        ++z.anzahl;
        z.geometrieSpalte = QString::fromUtf8(f->GetFieldAsString("f_geometry_column"));
        z.vorgabe = f->GetFieldAsInteger("useAsDefault") == 1;
        z.qml = QString::fromUtf8(f->GetFieldAsString("styleQML"));
    }
    return z;
}

// The category of a row as QGIS picks it: by SCHRITTE, NULL into "".
QString kategorieVon(OGRFeature &f)
{
    // A row with NULL SCHRITTE, that is with no partner or not comparable, lands in the ""
    // category. This matches how QGIS falls back to its rest category.
    const QVariant s = feld(f, "SCHRITTE");
    return s.isValid() ? QString::number(s.toInt()) : QString();
}

// Only red, green and blue are compared.
bool gleich(const RgbColor &a, const RgbColor &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Used only to put the colours into failure messages.
QString text(const RgbColor &c)
{
    return QStringLiteral("%1,%2,%3").arg(c.red).arg(c.green).arg(c.blue);
}

using Lauf = ToolRun::Result;

// Every run of the command-line tool gets the C.UTF-8 locale, so each case runs under the same
// locale settings.
Lauf fluvdb(const QStringList &arguments) { return ToolRun::fluvdb(arguments, {QStringLiteral("LC_ALL=C.UTF-8")}); }

} // namespace

// initTestCase builds the shared inputs once: one comparison written as two GeoPackages (with and
// without a network), and a database copy holding the comparison rivers. The window and fluvdb
// tests work on that database.
class TstVergleichsLayer : public QObject
{
    Q_OBJECT

    VergleichErgebnis m_vergleich;
    // Written with the 1000 m network of A.
    QString m_mitNetz;
    // Written without a network, so its layer has no geometry column.
    QString m_ohneNetz;
    // Kept so that bericht() can check the report of the export with a network.
    GeoPaketErgebnis m_ergebnisMitNetz;

    // The comparison rivers of the check tests in a database of their own.
    QString m_db;
    // Installed as the message service for the whole run, so the messages the window shows can be
    // read back in fenster().
    ScriptedMessageService m_meldungen;

private Q_SLOTS:
    // Without a network there is nothing to cut or leave out, so the report is empty, yet all 10
    // sections are still written.
    void initTestCase()
    {
        m_vergleich = fixture();
        const QString ordner = neuerOrdner();
        const QString netz = netzSchreiben(QDir(ordner).filePath(QStringLiteral("netz.gpkg")), QStringLiteral("A"), 1000);
        m_mitNetz = QDir(ordner).filePath(QStringLiteral("mit-netz.gpkg"));
        m_ohneNetz = QDir(ordner).filePath(QStringLiteral("ohne-netz.gpkg"));
        m_ergebnisMitNetz = GeoPaketExport::vergleichSchreiben(m_vergleich, optionen(m_mitNetz, netz));
        QVERIFY2(m_ergebnisMitNetz.ok, qPrintable(m_ergebnisMitNetz.fehler));
        const GeoPaketErgebnis ohne = GeoPaketExport::vergleichSchreiben(m_vergleich, optionen(m_ohneNetz));
        QVERIFY2(ohne.ok, qPrintable(ohne.fehler));
        QCOMPARE(ohne.bericht, QStringList());
        QCOMPARE(ohne.abschnitte, 10);

        // Installed before any window exists, so none of its messages reach a real dialog.
        MessageService::install(&m_meldungen);
        m_db = TestDatabase::freshCopy();
        Database db;
        db.attach(m_db, TestDatabase::user(), TestDatabase::password());
        PruefDaten::Schreiber s(db);
        PruefDaten::vergleichsgewaesserSchreiben(s);
        // Detached so that the window's data modules and the fluvdb process can attach to the same
        // file later.
        db.detach();
    }

    // Uninstalled so the service is not left pointing at m_meldungen once the test object is gone.
    void cleanupTestCase() { MessageService::install(nullptr); }

    // One row per section of the later version, one per section without a
    // partner; the same values with and without the network, which only
    // adds the pieces of line.
    void zeilen_data()
    {
        QTest::addColumn<bool>("mitNetz");
        QTest::addColumn<QString>("gewNr");
        QTest::addColumn<int>("von");
        QTest::addColumn<int>("bis");
        QTest::addColumn<int>("abschnitt");
        QTest::addColumn<QVariant>("vorher");
        QTest::addColumn<QString>("zuordnung");
        QTest::addColumn<QString>("aenderung");
        QTest::addColumn<QVariant>("klasseVorher");
        QTest::addColumn<QVariant>("klasseNachher");
        QTest::addColumn<QVariant>("schritte");
        QTest::addColumn<QVariant>("differenz");
        QTest::addColumn<double>("laenge"); // of the piece with the network; 0: none
        // Marks fields that must be NULL in the layer.
        const QVariant null;
        struct Fall
        {
            const char *name;
            const char *gewNr;
            int von, bis, abschnitt;
            QVariant vorher;
            const char *zuordnung, *aenderung;
            QVariant kv, kn, schritte, differenz;
            double laenge;
        };
        // Expected values. laenge is 50 for 950 … 1050 because the line ends at 1000. It is 0
        // where no piece is expected: 1100 … 1200 lies wholly outside the line, and B is not in
        // the network.
        const Fall faelle[] = {
            {"2 Klassen besser", "A", 0, 100, 11, "0 - 100", "gleiche Stationen", "besser", 4, 2, -2, -2.0, 100},
            {"3 Klassen schlechter", "A", 100, 200, 12, "100 - 200", "gleiche Stationen", "schlechter", 2, 5, 3, 3.0, 100},
            {"unverändert, anderer Index", "A", 200, 300, 13, "200 - 300", "gleiche Stationen", "unverändert", 3, 3, 0, 0.2, 100},
            {"nicht vergleichbar", "A", 300, 400, 14, "300 - 400", "gleiche Stationen", "nicht vergleichbar", 0, 3, null, null, 100},
            {"geteilt, unverändert", "A", 400, 500, 15, "400 - 600", "geteilt", "unverändert", 1, 1, 0, 0.0, 100},
            {"geteilt, 6 Klassen schlechter", "A", 500, 600, 16, "400 - 600", "geteilt", "schlechter", 1, 7, 6, 5.5, 100},
            {"über die Linie hinaus: gekürzt", "A", 950, 1050, 17, "950 - 1050", "gleiche Stationen", "besser", 4, 3, -1, -1.0, 50},
            {"nur vorher", "A", 600, 700, 6, "600 - 700", "nur vorher", "ohne Partner", 2, null, null, null, 100},
            {"nur nachher, außerhalb der Linie", "A", 1100, 1200, 18, null, "nur nachher", "ohne Partner", null, 3, null, null, 0},
            {"Gewässer fehlt im Netz", "B", 0, 100, 31, "0 - 100", "gleiche Stationen", "unverändert", 2, 2, 0, 0.0, 0},
        };
        // Every case runs once per file. Without the network the expected length is forced to 0,
        // since no geometry is written then.
        for (bool mitNetz : {false, true})
            for (const Fall &f : faelle)
                QTest::addRow("%s, %s", mitNetz ? "mit Netz" : "ohne Netz", f.name)
                    << mitNetz << QString::fromLatin1(f.gewNr) << f.von << f.bis << f.abschnitt << f.vorher
                    << QString::fromUtf8(f.zuordnung) << QString::fromUtf8(f.aenderung) << f.kv << f.kn << f.schritte
                    << f.differenz << (mitNetz ? f.laenge : 0.0);
    }

    // Each row is found by water body and from-station. Each such pair is unique in the fixture,
    // and the loop fails if one pair matches twice.
    void zeilen()
    {
        QFETCH(bool, mitNetz);
        QFETCH(QString, gewNr);
        QFETCH(int, von);
        QFETCH(int, bis);
        QFETCH(int, abschnitt);
        QFETCH(QVariant, vorher);
        QFETCH(QString, zuordnung);
        QFETCH(QString, aenderung);
        QFETCH(QVariant, klasseVorher);
        QFETCH(QVariant, klasseNachher);
        QFETCH(QVariant, schritte);
        QFETCH(QVariant, differenz);
        QFETCH(double, laenge);
        const GdalDatasetPtr ds = lesen(mitNetz ? m_mitNetz : m_ohneNetz);
        QVERIFY(ds);
        OGRLayer *layer = ds->GetLayerByName("vergleich");
        QVERIFY(layer);
        // Both files must hold all 10 rows; leaving out the geometry must not drop a row.
        QCOMPARE(layer->GetFeatureCount(), GIntBig(10));
        // Without a network the layer must not have a geometry column at all.
        QCOMPARE(layer->GetGeomType(), mitNetz ? wkbLineString : wkbNone);
        OGRFeatureUniquePtr gefunden;
        for (const OGRFeatureUniquePtr &f : *layer) {
            if (feld(*f, "GEWNR").toString() == gewNr && feld(*f, "VON").toInt() == von) {
                QVERIFY2(!gefunden, "two rows for one section");
                // The loop's feature is replaced at each step, so a copy is kept for the checks
                // after the loop.
                gefunden.reset(f->Clone());
            }
        }
        QVERIFY(gefunden);
        OGRFeature &f = *gefunden;
        QCOMPARE(feld(f, "BIS"), QVariant(bis));
        QCOMPARE(feld(f, "ABSCHNITT"), QVariant(abschnitt));
        // VORHER holds the before stations as text, for example "400 - 600" on both halves of the
        // split section. It is NULL for rows that exist only after.
        QCOMPARE(feld(f, "VORHER"), vorher.isValid() ? QVariant(vorher.toString()) : QVariant());
        QCOMPARE(feld(f, "ZUORDNUNG"), QVariant(zuordnung));
        QCOMPARE(feld(f, "AENDERUNG"), QVariant(aenderung));
        QCOMPARE(feld(f, "KL_VORHER"), klasseVorher);
        QCOMPARE(feld(f, "KL_NACHHER"), klasseNachher);
        QCOMPARE(feld(f, "SCHRITTE"), schritte);
        // Compared with a tolerance because the difference comes from doubles: 3.2 − 3.0 gives
        // 0.20000000000000018, not exactly 0.2.
        QCOMPARE(feld(f, "DIFFERENZ").isValid(), differenz.isValid());
        if (differenz.isValid())
            QVERIFY2(std::abs(feld(f, "DIFFERENZ").toDouble() - differenz.toDouble()) < 1e-9,
                     qPrintable(feld(f, "DIFFERENZ").toString()));
        // Every row carries both archive keys of the comparison.
        QCOMPARE(feld(f, "ARCHIV_VORHER"), QVariant(2006));
        QCOMPARE(feld(f, "ARCHIV_NACHHER"), QVariant(-1));

        const OGRGeometry *g = f.GetGeometryRef();
        // A geometry must exist exactly when a length is expected, so the rows outside the line,
        // and B, must have none.
        QCOMPARE(g != nullptr, laenge > 0);
        if (g) {
            // The piece runs downstream: from the to-station down to the from-station.
            const OGRLineString *l = g->toLineString();
            QVERIFY2(std::abs(l->get_Length() - laenge) < 1e-6, qPrintable(QString::number(l->get_Length())));
            OGRPoint anfang;
            OGRPoint ende;
            l->StartPoint(&anfang);
            l->EndPoint(&ende);
            // The piece starts at the upper station, capped at the line's 1000 m source. For 950 …
            // 1050 it starts at y = 1000 and ends at y = 950, which gives the length of 50.
            QCOMPARE(anfang.getY(), double(std::min(bis, 1000)));
            QCOMPARE(ende.getY(), double(von));
        }
    }

    // The main parameters side by side, values and classes.
    void hauptparameter()
    {
        // Only A 0 … 100 carries main parameters in the fixture: before n, after 7 − n. Each value
        // equals its class.
        const GdalDatasetPtr ds = lesen(m_ohneNetz);
        OGRLayer *layer = ds->GetLayerByName("vergleich");
        int gesehen = 0;
        for (const OGRFeatureUniquePtr &f : *layer) {
            if (feld(*f, "GEWNR").toString() != QLatin1String("A") || feld(*f, "VON").toInt() != 0)
                continue;
            ++gesehen;
            for (int n = 1; n <= 6; ++n) {
                const QByteArray hp = "HP" + QByteArray::number(n);
                QCOMPARE(feld(*f, hp + "_VORHER").toDouble(), double(n));
                QCOMPARE(feld(*f, hp + "_NACHHER").toDouble(), double(7 - n));
                QCOMPARE(feld(*f, hp + "_KL_VORHER"), QVariant(n));
                QCOMPARE(feld(*f, hp + "_KL_NACHHER"), QVariant(7 - n));
            }
            QCOMPARE(feld(*f, "GESAMT_VORHER").toDouble(), 4.0);
            QCOMPARE(feld(*f, "GESAMT_NACHHER").toDouble(), 2.0);
        }
        // Exactly one row may match, so the checks above ran once and only once.
        QCOMPARE(gesehen, 1);
    }

    // Per water body the sections that exist only before come first, so that
    // QGIS draws the later version over them.
    void zeichenreihenfolge()
    {
        // The read order is taken as the order in which QGIS draws. A 600 (before only) must come
        // first, then A's later sections by station, then B.
        const GdalDatasetPtr ds = lesen(m_mitNetz);
        QStringList reihe;
        for (const OGRFeatureUniquePtr &f : *ds->GetLayerByName("vergleich"))
            reihe << QStringLiteral("%1 %2").arg(feld(*f, "GEWNR").toString()).arg(feld(*f, "VON").toInt());
        QCOMPARE(reihe, (QStringList{"A 600", "A 0", "A 100", "A 200", "A 300", "A 400", "A 500", "A 950", "A 1100", "B 0"}));
    }

    void bericht()
    {
        // ohneGeometrie is 2: A 1100 … 1200 and B 0 … 100. The section 950 … 1050 is only
        // shortened and keeps a geometry.
        const GeoPaketErgebnis &e = m_ergebnisMitNetz;
        QCOMPARE(e.gewaesser, 2);
        QCOMPARE(e.abschnitte, 10);
        QCOMPARE(e.ohneGeometrie, 2);
        // The report lines must appear in this order: the shortened section, then the section
        // outside the line, then the missing water body. Lengths are shown with one decimal.
        QCOMPARE(e.bericht,
                 (QStringList{
                     QStringLiteral("Gewässer A, Abschnitt 950 bis 1050 reicht über die Linie hinaus (Länge 1000.0 m) und ist gekürzt."),
                     QStringLiteral("Gewässer A, Abschnitt 1100 bis 1200 liegt außerhalb der Linie (Länge 1000.0 m); ohne Geometrie geschrieben."),
                     QStringLiteral("Gewässer B fehlt im Gewässernetz: seine 1 Abschnitte sind ohne Geometrie geschrieben."),
                 }));
    }

    // The default style QGIS applies: categories by class steps, each row in
    // the shade of aenderungsFarbe that the window and the workbook show.
    void stil_data()
    {
        // Both files must carry the same style; only the geometry column differs.
        QTest::addColumn<bool>("mitNetz");
        QTest::newRow("ohne Netz") << false;
        QTest::newRow("mit Netz") << true;
    }

    void stil()
    {
        // There must be exactly one style row for the layer, marked as default. Its geometry
        // column is "geom" with a network and empty without one.
        QFETCH(bool, mitNetz);
        const GdalDatasetPtr ds = lesen(mitNetz ? m_mitNetz : m_ohneNetz);
        const StilZeile z = stilZeile(*ds, "vergleich");
        QCOMPARE(z.anzahl, 1);
        QVERIFY(z.vorgabe);
        QCOMPARE(z.geometrieSpalte, mitNetz ? QStringLiteral("geom") : QString());
        const Stil stil = stilLesen(z.qml);
        QCOMPARE(stil.renderer, QStringLiteral("categorizedSymbol"));
        QCOMPARE(stil.feld, QStringLiteral("SCHRITTE"));
        // Every possible number of steps has its own category; none falls to the grey rest.
        for (int s = -6; s <= 6; ++s) {
            const auto k = stil.kategorien.find(QString::number(s));
            QVERIFY2(k != stil.kategorien.end(), qPrintable(QString::number(s)));
            const int vorher = s < 0 ? 1 - s : 1;
            QVERIFY2(gleich(k->second.farbe, aenderungsFarbe(vorher, vorher + s)), qPrintable(text(k->second.farbe)));
        }
        // 13 step categories plus the "" rest make 14.
        QVERIFY(stil.kategorien.count(QString()));
        QCOMPARE(int(stil.kategorien.size()), 14);
        // Each symbol has two layers: one locked casing and one coloured line.
        for (const auto &[wert, k] : stil.kategorien) {
            QCOMPARE(k.ebenen, 2);
            QCOMPARE(k.gesperrt, 1);
        }

        // Each row must be shown in the shade of its own classes. Missing classes read as 0, so
        // the before-only row (2 → 0) and the not-comparable row (0 → 3) must both match the
        // colour of the "" category.
        int zeilen = 0;
        for (const OGRFeatureUniquePtr &f : *ds->GetLayerByName("vergleich")) {
            const auto k = stil.kategorien.find(kategorieVon(*f));
            QVERIFY(k != stil.kategorien.end());
            const RgbColor erwartet = aenderungsFarbe(feld(*f, "KL_VORHER").toInt(), feld(*f, "KL_NACHHER").toInt());
            QVERIFY2(gleich(k->second.farbe, erwartet),
                     qPrintable(QStringLiteral("%1 %2: %3, expected %4")
                                    .arg(feld(*f, "GEWNR").toString())
                                    .arg(feld(*f, "VON").toInt())
                                    .arg(text(k->second.farbe), text(erwartet))));
            ++zeilen;
        }
        QCOMPARE(zeilen, 10);
    }

    // Nothing is written, and nothing is left behind, when the export cannot
    // or may not complete; an existing file stays as it was.
    void nichtGeschrieben_data()
    {
        // The message column holds a fragment that must appear in the error text.
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("leerer Vergleich") << "leer" << "Der Vergleich enthält keine Abschnitte";
        QTest::newRow("Ordner fehlt") << "ordner" << "Das Verzeichnis ";
        QTest::newRow("Netz ohne das Feld") << "feld" << "hat kein Feld \"GEW_KZ\"; vorhanden: GEWNR.";
        QTest::newRow("in QGIS in Bearbeitung") << "wal" << "wird gerade in einem anderen Programm bearbeitet";
        QTest::newRow("abgebrochen") << "abbruch" << "Der Export wurde abgebrochen; die Datei ";
    }

    // Checks, for each way of failing, that the folder listing after the call equals the listing
    // before. Where a file already existed, its bytes must be unchanged.
    void nichtGeschrieben()
    {
        QFETCH(QString, fall);
        QFETCH(QString, meldung);
        // This path does not exist, so its listing is empty before and after the call. Nothing may
        // be created there.
        const QString ordner = fall == QLatin1String("ordner") ? QStringLiteral("/nicht/da") : neuerOrdner();
        const QString datei = QDir(ordner).filePath(QStringLiteral("vergleich.gpkg"));
        QByteArray vorher;
        // A valid file is written first so that the call can be checked to leave it untouched.
        if (fall == QLatin1String("wal") || fall == QLatin1String("abbruch")) {
            QVERIFY(GeoPaketExport::vergleichSchreiben(fixture(), optionen(datei)).ok);
            QFile f(datei);
            QVERIFY(f.open(QIODevice::ReadOnly));
            vorher = f.readAll();
        }
        // The folder listing before the failing call; the same listing is expected afterwards.
        QStringList dateien = QDir(ordner).entryList(QDir::Files | QDir::Hidden);
        GeoPaketVergleichOptionen o = optionen(datei);
        VergleichErgebnis v = fixture();
        GeoPaketFortschritt fortschritt;
        QList<int> gemeldet;
        if (fall == QLatin1String("leer")) {
            v = VergleichErgebnis();
        } else if (fall == QLatin1String("feld")) {
            // The network file is created first, so the listing is taken again to include it. The
            // network has only a GEWNR field, so GEW_KZ is not found.
            o.netz = netzSchreiben(QDir(ordner).filePath(QStringLiteral("netz.gpkg")), QStringLiteral("A"), 1000);
            o.gewNrFeld = QStringLiteral("GEW_KZ");
            dateien = QDir(ordner).entryList(QDir::Files | QDir::Hidden);
        } else if (fall == QLatin1String("wal")) {
            // An empty -wal file next to the GeoPackage marks it as open in another program. It is
            // part of the expected listing, sorted to match the order of entryList.
            QFile wal(datei + QStringLiteral("-wal"));
            QVERIFY(wal.open(QIODevice::WriteOnly));
            dateien << QFileInfo(wal).fileName();
            dateien.sort();
        } else if (fall == QLatin1String("abbruch")) {
            // Cancelled before the second of the two water bodies.
            fortschritt = [&](int erledigt, int gesamt, const QString &) {
                gemeldet << erledigt << gesamt;
                return erledigt < 1;
            };
        }
        const GeoPaketErgebnis e = GeoPaketExport::vergleichSchreiben(v, o, fortschritt);
        QVERIFY(!e.ok);
        QVERIFY2(e.fehler.contains(meldung), qPrintable(e.fehler));
        // No temporary or partial file may remain.
        QCOMPARE(QDir(ordner).entryList(QDir::Files | QDir::Hidden), dateien);
        if (!vorher.isEmpty()) {
            QFile f(datei);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll() == vorher);
        }
        // The callback is called exactly twice before the cancel takes effect.
        if (fall == QLatin1String("abbruch"))
            QCOMPARE(gemeldet, (QList<int>{0, 2, 1, 2}));
    }

    // The window writes what it shows, cut out of the network beside the
    // database; the map's shade of every row is the row's colour in the table.
    void fenster()
    {
        // The network is written where the window looks for it, beside the database. It has 700 m
        // of the VERGLEICH line. The database is detached after the comparison, so the export
        // works from what the window already holds.
        TRAVODB_DataModule dm;
        dm.datenbank().attach(m_db, TestDatabase::user(), TestDatabase::password());
        const QString netz = netzSchreiben(DemoNetz::dateiFuer(m_db), QStringLiteral("VERGLEICH"), 700);
        VergleichsFenster w;
        QVERIFY(w.vergleichen(dm, QStringLiteral("VERGLEICH"), PruefDaten::kVergleichsArchiv, -1));
        dm.datenbank().detach();
        QPushButton *knopf = nullptr;
        for (QPushButton *b : w.findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("Als GeoPackage für QGIS …"))
                knopf = b;
        QVERIFY(knopf);
        QVERIFY(knopf->isEnabled());

        const QString datei = QDir(neuerOrdner()).filePath(QStringLiteral("fenster.gpkg"));
        m_meldungen.clear();
        // The export must report success with a single information message that names the file and
        // the count of 7 sections.
        QVERIFY(w.alsGeoPaketSchreiben(datei));
        QCOMPARE(m_meldungen.shownTexts(), QStringList{QStringLiteral("%1 geschrieben: 7 Abschnitte im Layer \"vergleich\".").arg(datei)});
        QCOMPARE(m_meldungen.shown().front().request.kind, MsgKind::Informationen);

        const GdalDatasetPtr ds = lesen(datei);
        OGRLayer *layer = ds->GetLayerByName("vergleich");
        QVERIFY(layer);
        const Stil stil = stilLesen(stilZeile(*ds, "vergleich").qml);
        QTableWidget *t = w.tabelle();
        // The layer must have exactly as many rows as the window's table.
        QCOMPARE(layer->GetFeatureCount(), GIntBig(t->rowCount()));
        int verglichen = 0;
        for (const OGRFeatureUniquePtr &f : *layer) {
            // The demo network's way: lines downstream, stations from the mouth (y = station).
            const OGRGeometry *g = f->GetGeometryRef();
            QVERIFY(g);
            OGRPoint anfang;
            OGRPoint ende;
            g->toLineString()->StartPoint(&anfang);
            g->toLineString()->EndPoint(&ende);
            QCOMPARE(anfang.getY(), feld(*f, "BIS").toDouble());
            QCOMPARE(ende.getY(), feld(*f, "VON").toDouble());
            const QString stationen = QStringLiteral("%1 - %2").arg(feld(*f, "VON").toInt()).arg(feld(*f, "BIS").toInt());
            const bool nurVorher = feld(*f, "ZUORDNUNG").toString() == QLatin1String("nur vorher");
            // A feature is matched to the table row that shows the same stations: in the before
            // column for before-only rows, otherwise in the after column. The row must agree on
            // "nur vorher". The background of the water-body cell must equal the map colour.
            for (int r = 0; r < t->rowCount(); ++r) {
                const int spalte = nurVorher ? VergleichsFenster::SpVorher : VergleichsFenster::SpNachher;
                if (t->item(r, spalte)->text() != stationen
                    || (t->item(r, VergleichsFenster::SpZuordnung)->text() == QLatin1String("nur vorher")) != nurVorher)
                    continue;
                const QColor tabelle = t->item(r, VergleichsFenster::SpGewaesser)->background().color();
                const RgbColor karte = stil.kategorien.at(kategorieVon(*f)).farbe;
                QCOMPARE(QColor(karte.red, karte.green, karte.blue), tabelle);
                ++verglichen;
            }
        }
        // The 7 matches must equal the layer's 7 rows.
        QCOMPARE(verglichen, 7);

        // Without a network beside the database: an event table, and the message says why.
        QVERIFY(QFile::remove(netz));
        TRAVODB_DataModule dm2;
        dm2.datenbank().attach(m_db, TestDatabase::user(), TestDatabase::password());
        QVERIFY(w.vergleichen(dm2, QStringLiteral("VERGLEICH"), PruefDaten::kVergleichsArchiv, -1));
        dm2.datenbank().detach();
        m_meldungen.clear();
        QVERIFY(w.alsGeoPaketSchreiben(datei));
        QVERIFY2(m_meldungen.shownTexts().value(0).contains(QStringLiteral("Ohne Gewässernetz neben der Datenbank")),
                 qPrintable(m_meldungen.shownTexts().join(QLatin1Char('|'))));
        QCOMPARE(lesen(datei)->GetLayerByName("vergleich")->GetGeomType(), wkbNone);

        m_meldungen.clear();
        // A folder that does not exist makes the export fail with exactly one error message. Its
        // text starts with the fixed headline and a carriage return.
        QVERIFY(!w.alsGeoPaketSchreiben(QStringLiteral("/nicht/da/fenster.gpkg")));
        QCOMPARE(m_meldungen.shown().size(), size_t(1));
        QCOMPARE(m_meldungen.shown().front().request.kind, MsgKind::Fehler);
        QVERIFY(m_meldungen.shownTexts().front().startsWith(QStringLiteral("Das GeoPackage wurde nicht geschrieben.\r")));
    }

    // %GPKG and %NETZ are replaced with paths in a fresh folder for each run. Exit code 2 with no
    // file is expected for wrong arguments. In the 550 m case the file is written but the run ends
    // with code 3, and one of the 7 rows has no geometry.
    void fluvdbGpkg_data()
    {
        QTest::addColumn<QStringList>("optionen");
        QTest::addColumn<double>("netzLaenge"); // 0: no network file
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("meldung"); // last line of stdout, or the start of a line of stderr
        QTest::addColumn<int>("mitGeometrie"); // -1: no file
        const QStringList netz = {"--netz", "%NETZ", "--gewnr-feld", "GEWNR", "--richtung", "ende"};
        QTest::newRow("ohne Netz") << QStringList{"--gpkg", "%GPKG"} << 0.0 << 0
                                   << "Vergleich für QGIS geschrieben: %GPKG (7 Abschnitte)" << 0;
        QTest::newRow("mit Netz") << (QStringList{"--gpkg", "%GPKG"} + netz) << 700.0 << 0
                                  << "Vergleich für QGIS geschrieben: %GPKG (7 Abschnitte)" << 7;
        QTest::newRow("Netz zu kurz: Bericht") << (QStringList{"--gpkg", "%GPKG"} + netz) << 550.0 << 3
                                               << "fluvdb: Gewässer VERGLEICH, Abschnitt 500 bis 600 reicht über die Linie hinaus"
                                               << 7 - 1;
        QTest::newRow("Netz ohne --gpkg") << netz << 700.0 << 2 << "fluvdb: --netz gilt nur mit --gpkg." << -1;
        QTest::newRow("Netz ohne Richtung") << QStringList{"--gpkg", "%GPKG", "--netz", "%NETZ", "--gewnr-feld", "GEWNR"} << 700.0
                                            << 2 << "fluvdb: Mit --netz muss --richtung anfang oder --richtung ende angegeben werden."
                                            << -1;
    }

    // The FLUVDB_TOOL environment variable must be set. The run compares archive 2030 with the
    // current data of VERGLEICH in the test database.
    void fluvdbGpkg()
    {
        QFETCH(QStringList, optionen);
        QFETCH(double, netzLaenge);
        QFETCH(int, exitCode);
        QFETCH(QString, meldung);
        QFETCH(int, mitGeometrie);
        QVERIFY(!qEnvironmentVariable("FLUVDB_TOOL").isEmpty());
        const QString ordner = neuerOrdner();
        const QString gpkg = QDir(ordner).filePath(QStringLiteral("cli.gpkg"));
        if (netzLaenge > 0)
            netzSchreiben(QDir(ordner).filePath(QStringLiteral("netz.gpkg")), QStringLiteral("VERGLEICH"), netzLaenge);
        optionen.replaceInStrings(QStringLiteral("%GPKG"), gpkg);
        optionen.replaceInStrings(QStringLiteral("%NETZ"), QDir(ordner).filePath(QStringLiteral("netz.gpkg")));
        meldung.replace(QStringLiteral("%GPKG"), gpkg);
        const Lauf l = fluvdb(QStringList{"vergleichen", m_db, "--gewnr", "VERGLEICH", "--von", "2030", "--nach", "-1"} + optionen);
        const QString alles = QStringLiteral("exit %1\n%2\n%3").arg(l.exitCode).arg(l.ausgabe, l.fehler);
        QVERIFY2(l.exitCode == exitCode, qPrintable(alles));
        // On success the last non-empty line of stdout must equal the message. On failure, some
        // line of stderr must start with it.
        if (exitCode == 0) {
            QCOMPARE(l.ausgabe.split(QLatin1Char('\n'), Qt::SkipEmptyParts).last(), meldung);
        } else {
            const QStringList zeilen = l.fehler.split(QLatin1Char('\n'));
            QVERIFY2(std::any_of(zeilen.begin(), zeilen.end(), [&](const QString &z) { return z.startsWith(meldung); }),
                     qPrintable(alles));
        }
        // -1 means the arguments were refused, so no file may exist.
        if (mitGeometrie < 0) {
            QVERIFY(!QFile::exists(gpkg));
            return;
        }
        const GdalDatasetPtr ds = lesen(gpkg);
        QVERIFY(ds);
        OGRLayer *layer = ds->GetLayerByName("vergleich");
        QCOMPARE(layer->GetFeatureCount(), GIntBig(7));
        int geometrien = 0;
        for (const OGRFeatureUniquePtr &f : *layer)
            geometrien += f->GetGeometryRef() ? 1 : 0;
        QCOMPARE(geometrien, mitGeometrie);
        // A written file must always carry its one style row, whether or not it has a network.
        QCOMPARE(stilZeile(*ds, "vergleich").anzahl, 1);
    }
};

// The window test needs a widget application, which QTEST_MAIN creates when Qt Widgets is linked.
QTEST_MAIN(TstVergleichsLayer)
#include "tst_vergleichslayer.moc"
