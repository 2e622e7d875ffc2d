// The GeoPackage export with a river network against listing the same
// sections through strgHoleAbschnitte. Usage: bench_gis [sections] (default
// 10,000, in water bodies of 500 sections of 100 m each).
#include "bench/support/benchsupport.h"
#include "core/db/database.h"
#include "core/gis/gdalumgebung.h"
#include "core/gis/geopaketexport.h"
#include "core/session/sitzung.h"
#include "core/store/demodaten.h"
#include "core/store/ravodb_datamodule.h"
#include "tests/support/testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace {

// Sections per water body. It is also the lower bound for the sections argument, so at least one
// water body is generated.
constexpr int kJeGewaesser = 500;

// Water body k gets the number 410000 + 17k; for example, k = 2 gives "410034". The database, the
// network and the listing all use this function, so their numbers match.
QString nummer(int k) { return QString::number(410000 + k * 17); }

// Writes one line per water body into the layer "netz" in EPSG:25832. The number is stored in the
// GEWNR field, and the export later joins on that field.
void netzSchreiben(const QString &datei, int gewaesser)
{
    GdalUmgebung::einrichten();
    QFile::remove(datei);
    GdalDatasetPtr ds(GetGDALDriverManager()->GetDriverByName("GPKG")->Create(datei.toUtf8().constData(), 0, 0, 0,
                                                                               GDT_Unknown, nullptr));
    OGRSpatialReference utm;
    utm.importFromEPSG(25832);
    OGRLayer *layer = ds->CreateLayer("netz", &utm, wkbLineString, nullptr);
    OGRFieldDefn f("GEWNR", OFTString);
    layer->CreateField(&f);
    for (int k = 0; k < gewaesser; ++k) {
        // A zigzag every 25 m, as long as the stations.
        OGRLineString linie;
        // Water bodies lie side by side, 300 m apart in x.
        const double x0 = 400000 + k * 300.0;
        // Each section gets four segments of 15 m across and 20 m along, each 25 m long. With 500
        // sections this is 2,000 segments, or 50,000 m, which matches 500 sections × 100 m.
        for (int i = 0; i <= kJeGewaesser * 4; ++i)
            linie.addPoint(x0 + (i % 2) * 15.0, 5700000 + i * 20.0);
        OGRFeatureUniquePtr feature(OGRFeature::CreateFeature(layer->GetLayerDefn()));
        feature->SetField(0, nummer(k).toUtf8().constData());
        feature->SetGeometry(&linie);
        if (layer->CreateFeature(feature.get()) != OGRERR_NONE)
            std::fprintf(stderr, "network line %d not written\n", k);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool zahl = argc <= 1;
    // zahl starts true when there is no argument, and toInt sets it false for a non-number.
    // std::max raises small counts to 500. The count is divided by 500 with integer division, so
    // "1200" gives 2 water bodies.
    const int abschnitte = argc > 1 ? std::max(kJeGewaesser, QString::fromLocal8Bit(argv[1]).toInt(&zahl)) : 10000;
    if (!zahl || argc > 2) {
        std::printf("usage: bench_gis [sections]\n");
        return 2;
    }
    const int gewaesser = abschnitte / kJeGewaesser;
    const QString dir = Bench::directory();
    QDir().mkpath(dir);
    const QString pfad = QDir(dir).filePath(QStringLiteral("gis-%1.fdb").arg(abschnitte));
    const QString netz = QDir(dir).filePath(QStringLiteral("gis-%1-netz.gpkg").arg(abschnitte));
    // The database is generated only when no file for this section count exists yet. The network
    // file, by contrast, is rewritten on every run.
    if (!QFile::exists(pfad)) {
        QElapsedTimer t;
        t.start();
        {
            // This Database only creates the file with its catalogue. The scope closes it before
            // the data module connects.
            Database db;
            TestDatabase::createWithCatalogue(db, pfad);
        }
        auto dm = TestDatabase::connected(pfad);
        for (int k = 0; k < gewaesser; ++k) {
            // Each water body gets its own seed, k + 1.
            DemoDaten::gewaesserErzeugen(*dm, {nummer(k), QStringLiteral("Bach %1").arg(k), kJeGewaesser, 100}, unsigned(k + 1));
            std::fprintf(stderr, "  %d/%d water bodies\n", k + 1, gewaesser);
        }
        std::printf("generated %d sections in %.0f s\n", abschnitte, double(t.elapsed()) / 1000);
    }
    netzSchreiben(netz, gewaesser);
    sitzung().dataModule = TestDatabase::connected(pfad);

    Bench::SectionListing listing;
    QElapsedTimer t;
    t.start();
    // The whole listing of all water bodies is timed as one span, so it can be compared with the
    // single export call.
    for (int k = 0; k < gewaesser; ++k)
        listing.list(nummer(k).toLatin1());
    const double listung = double(t.nsecsElapsed()) / 1e9;

    GeoPaketOptionen o;
    o.datei = QDir(dir).filePath(QStringLiteral("gis-%1.gpkg").arg(abschnitte));
    o.baender = *GeoPaketExport::presetBaender(5);
    o.netz = netz;
    o.gewNrFeld = QStringLiteral("GEWNR");
    // Stations are counted from the start of each network line, which is also where netzSchreiben
    // begins each line.
    o.richtung = StationsRichtung::Anfang;
    t.restart();
    const GeoPaketErgebnis e = GeoPaketExport::schreiben(*sitzung().dataModule, o);
    const double export_ = double(t.nsecsElapsed()) / 1e9;
    // The session is closed before the result is checked, so both the failure path and the success
    // path release it.
    SitzungSchliessen();
    if (!e.ok) {
        std::printf("export failed: %s\n", qPrintable(e.fehler));
        return 1;
    }
    std::printf("listing through strgHoleAbschnitte: %d sections in %.2f s\n", int(listing.sections), listung);
    std::printf("GeoPackage export with network, preset 5: %d sections, %d bands, %d reported, in %.2f s\n",
                e.abschnitte, e.baender, int(e.bericht.size()), export_);
    // The ratio is only printed. The exit code is 0 whether or not the 1.5 target is met.
    std::printf("ratio export / listing: %.2f (target <= 1.5)\n", export_ / listung);
    return 0;
}
