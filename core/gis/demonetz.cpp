/*
 * Generates a made-up river network as a GeoPackage. Each water body in kVerlaeufe is traced
 * upstream from its mouth as a meandering polyline of fixed 25-metre steps, then written reversed
 * so the line runs in flow direction. Tributaries take their mouth from the already traced line of
 * the receiving river, so the table must list main rivers before their tributaries. Line lengths
 * come from the demo data's section count and section length, and water bodies absent from the
 * demo data are skipped.
 */
#include "core/gis/demonetz.h"

#include "core/gis/gdalumgebung.h"
#include "core/store/demodaten.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <gdal_priv.h>
#include <map>
#include <ogrsf_frmts.h>
#include <vector>

namespace {

constexpr double kSchritt = 25.0; // metres per vertex; every demo length is a multiple

struct Punkt
{
    double x;
    double y;
};

struct Verlauf
{
    const char *gewNr;
    const char *muendetIn; // empty: flows out of the map
    int muendungsStation;  // station of the mouth on the receiving river
    Punkt muendung;        // only for rivers that flow out of the map
    double richtung;       // heading upstream at the mouth, degrees (0 = east, 90 = north)
    double schwung;        // amplitude of the meanders, degrees
    double welle;          // meander length in vertices
};

// Upstream from the mouth, so that stations count from it; reversed to flow direction.
const Verlauf kVerlaeufe[] = {
    {"5836", "", 0, {418000, 5731000}, 5, 28, 37},
    {"583412", "5836", 12000, {}, 80, 35, 19},
    {"58342", "583412", 3500, {}, 15, 30, 11},
    {"27146", "5836", 22500, {}, -70, 30, 23},
    {"2734'1", "27146", 6000, {}, -15, 40, 9},
};

// Returns schritte + 1 vertices starting at start, each kSchritt metres on from the last. The
// heading swings around richtung by up to schwung degrees with a period of welle vertices, and is
// exactly richtung for i = 0.
std::vector<Punkt> stromauf(Punkt start, double richtung, double schwung, double welle, int schritte)
{
    std::vector<Punkt> p{start};
    const double pi = std::acos(-1.0);
    for (int i = 0; i < schritte; ++i) {
        const double winkel = (richtung + schwung * std::sin(2 * pi * i / welle)) * pi / 180.0;
        const Punkt &letzter = p.back();
        p.push_back({letzter.x + kSchritt * std::cos(winkel), letzter.y + kSchritt * std::sin(winkel)});
    }
    return p;
}

} // namespace

QString DemoNetz::layerName()
{
    return QStringLiteral("gewaessernetz");
}

QString DemoNetz::gewNrFeld()
{
    return QStringLiteral("GEWNR");
}

QString DemoNetz::dateiFuer(const QString &datenbank)
{
    const QFileInfo db(datenbank);
    // demo.fdb gives demo-netz.gpkg in the same folder. completeBaseName keeps inner dots, so
    // a.b.fdb gives a.b-netz.gpkg.
    return db.dir().filePath(db.completeBaseName() + QStringLiteral("-netz.gpkg"));
}

std::optional<DemoNetz::Quelle> DemoNetz::nebenDatenbank(const QString &datenbank)
{
    const QString datei = dateiFuer(datenbank);
    // An empty database name gives nothing, even if a matching file exists.
    if (datenbank.isEmpty() || !QFileInfo::exists(datei))
        return std::nullopt;
    return Quelle{datei, gewNrFeld(), StationsRichtung::Ende};
}

bool DemoNetz::schreiben(const QString &datei, QString &fehler)
{
    GdalUmgebung::einrichten();
    GdalFehlerSammler sammler;
    // The old file is removed first so that Create starts a fresh GeoPackage. The collector
    // gathers GDAL's messages for fehler.
    QFile::remove(datei);
    GDALDriver *treiber = GetGDALDriverManager()->GetDriverByName("GPKG");
    GdalDatasetPtr ds(treiber ? treiber->Create(datei.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr) : nullptr);
    OGRSpatialReference utm;
    utm.importFromEPSG(25832);
    OGRLayer *layer = ds ? ds->CreateLayer(layerName().toUtf8().constData(), &utm, wkbLineString, nullptr) : nullptr;
    // A missing driver or a failed Create also leaves layer null, so this one check covers all
    // three failures.
    if (!layer) {
        fehler = QStringLiteral("Das Demo-Gewässernetz %1 kann nicht angelegt werden: %2").arg(datei, sammler.text());
        return false;
    }
    OGRFieldDefn nummer(gewNrFeld().toUtf8().constData(), OFTString);
    nummer.SetWidth(50);
    OGRFieldDefn name("GEWNAME", OFTString);
    name.SetWidth(120);
    layer->CreateField(&nummer);
    layer->CreateField(&name);

    std::map<QString, DemoDaten::Gewaesser> gewaesser;
    for (const DemoDaten::Gewaesser &g : DemoDaten::standardGewaesser())
        gewaesser[g.nummer] = g;
    std::map<QString, std::vector<Punkt>> stromaufLinien;
    for (const Verlauf &v : kVerlaeufe) {
        const QString nr = QString::fromUtf8(v.gewNr);
        const auto g = gewaesser.find(nr);
        if (g == gewaesser.end())
            continue;
        Punkt muendung = v.muendung;
        if (*v.muendetIn) {
            // Vertices lie every kSchritt metres from the receiving river's mouth.
            const std::vector<Punkt> &haupt = stromaufLinien.at(QString::fromUtf8(v.muendetIn));
            // The station divided by the step gives the vertex index: 12000 / 25 = vertex 480,
            // which lies 12000 m up the receiving river's line.
            muendung = haupt.at(size_t(v.muendungsStation / kSchritt));
        }
        // For example, 40 sections of 500 m give 20000 / 25 = 800 steps.
        const int schritte = int(std::lround(g->second.abschnitte * g->second.abschnittLaenge / kSchritt));
        std::vector<Punkt> p = stromauf(muendung, v.richtung, v.schwung, v.welle, schritte);
        stromaufLinien[nr] = p;

        OGRLineString linie;
        for (auto it = p.rbegin(); it != p.rend(); ++it)
            linie.addPoint(it->x, it->y);
        OGRFeatureUniquePtr f(OGRFeature::CreateFeature(layer->GetLayerDefn()));
        // Field indices 0 and 1 follow the order of the CreateField calls above: number, then
        // name.
        f->SetField(0, nr.toUtf8().constData());
        f->SetField(1, g->second.name.toUtf8().constData());
        f->SetGeometry(&linie);
        if (layer->CreateFeature(f.get()) != OGRERR_NONE) {
            fehler = QStringLiteral("Das Demo-Gewässernetz %1 kann nicht geschrieben werden: %2").arg(datei, sammler.text());
            return false;
        }
    }
    return true;
}
