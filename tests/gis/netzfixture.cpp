/*
 * Writes test river networks as a GeoPackage through GDAL. schreiben removes any existing file,
 * creates the layer "netz" in EPSG:25832 with one string field, and adds one feature per Linie.
 * The feature is a line string, or a multi-line of all parts when weitereTeile is not empty. linie
 * builds each part and adds M values only when mitM is set.
 */
#include "tests/gis/netzfixture.h"

#include "core/gis/gdalumgebung.h"

#include <QFile>
#include <algorithm>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <stdexcept>

namespace {
OGRLineString linie(const std::vector<NetzFixture::Stuetzpunkt> &punkte, bool mitM)
{
    OGRLineString l;
    for (const auto &p : punkte) {
        if (mitM)
            l.addPointM(p.x, p.y, p.m);
        else
            l.addPoint(p.x, p.y);
    }
    return l;
}
}

QString NetzFixture::schreiben(const QString &datei, const QList<Linie> &linien, const QString &feld)
{
    GdalUmgebung::einrichten();
    QFile::remove(datei);
    // Width, height and band count are 0 because only a vector layer is created.
    GdalDatasetPtr ds(GetGDALDriverManager()->GetDriverByName("GPKG")->Create(datei.toUtf8().constData(), 0, 0, 0,
                                                                               GDT_Unknown, nullptr));
    OGRSpatialReference utm;
    utm.importFromEPSG(25832);
    // Any geometry type, so that single lines, multi-lines and lines with M mix.
    OGRLayer *layer = ds->CreateLayer("netz", &utm, wkbUnknown, nullptr);
    OGRFieldDefn f(feld.toUtf8().constData(), OFTString);
    layer->CreateField(&f);
    for (const Linie &l : linien) {
        OGRFeatureUniquePtr feature(OGRFeature::CreateFeature(layer->GetLayerDefn()));
        // Field index 0 is the single field created above, which holds the water body number.
        feature->SetField(0, l.gewNr.toUtf8().constData());
        if (l.weitereTeile.empty()) {
            OGRLineString g = linie(l.punkte, l.mitM);
            feature->SetGeometry(&g);
        } else {
            OGRMultiLineString multi;
            OGRLineString erste = linie(l.punkte, l.mitM);
            multi.addGeometry(&erste);
            for (const auto &teil : l.weitereTeile) {
                OGRLineString g = linie(teil, l.mitM);
                multi.addGeometry(&g);
            }
            feature->SetGeometry(&multi);
        }
        // A failed write throws, so a test never goes on with a partial network.
        if (layer->CreateFeature(feature.get()) != OGRERR_NONE)
            throw std::runtime_error("network feature not written");
    }
    return datei;
}
