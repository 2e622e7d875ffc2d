/*
 * Reads one line layer of an OGR source into memory, keyed by the trimmed text of a chosen field,
 * and cuts pieces out of those lines by station. oeffnen copies each usable line and the layer's
 * coordinate system, so the network keeps its own copies once it returns. linienProblem decides
 * whether a water body has exactly one single-part line, and linie and schneiden both go through
 * it before looking the line up. schneiden turns the two stations into distances along the line
 * with abstand, shortens or rejects ends that lie off it, and returns the piece running from the
 * to-station to the from-station.
 */
#include "core/gis/gewaessernetz.h"

#include "core/gis/gdalumgebung.h"

#include <QFileInfo>
#include <QStringList>
#include <cmath>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace {
// wkbFlatten drops the Z and M flags, so LineString Z, M or ZM and the same forms of
// MultiLineString count as lines too.
bool istLinie(OGRwkbGeometryType typ)
{
    const OGRwkbGeometryType flach = wkbFlatten(typ);
    return flach == wkbLineString || flach == wkbMultiLineString;
}
}

std::unique_ptr<Gewaessernetz> Gewaessernetz::oeffnen(const QString &datei, const QString &feld, StationsRichtung richtung,
                                                      QString &fehler)
{
    GdalUmgebung::einrichten();
    if (!QFileInfo::exists(datei)) {
        fehler = QStringLiteral("Das Gewässernetz %1 gibt es nicht.").arg(datei);
        return nullptr;
    }
    GdalFehlerSammler sammler;
    GdalDatasetPtr ds(GDALDataset::Open(datei.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    if (!ds) {
        fehler = QStringLiteral("Das Gewässernetz %1 kann nicht gelesen werden: %2").arg(datei, sammler.text());
        return nullptr;
    }
    // The first line layer; else the first layer of mixed geometry, whose lines count.
    OGRLayer *layer = nullptr;
    // A line layer found after a mixed one still wins, since the loop only stops at a line layer;
    // a mixed layer is kept only as the first fallback.
    for (OGRLayer *l : ds->GetLayers()) {
        if (istLinie(l->GetGeomType())) {
            layer = l;
            break;
        }
        if (!layer && wkbFlatten(l->GetGeomType()) == wkbUnknown)
            layer = l;
    }
    if (!layer) {
        fehler = QStringLiteral("Das Gewässernetz %1 enthält keine Linien.").arg(datei);
        return nullptr;
    }
    OGRFeatureDefn *defn = layer->GetLayerDefn();
    const int feldIndex = defn->GetFieldIndex(feld.toUtf8().constData());
    // An empty name is rejected whatever the lookup returned; the message lists the layer's own
    // field names so the user can pick the right one.
    if (feld.isEmpty() || feldIndex < 0) {
        QStringList vorhanden;
        for (int i = 0; i < defn->GetFieldCount(); ++i)
            vorhanden << QString::fromUtf8(defn->GetFieldDefn(i)->GetNameRef());
        fehler = QStringLiteral("Das Gewässernetz %1 (Layer %2) hat kein Feld \"%3\"; vorhanden: %4.")
                     .arg(datei, QString::fromUtf8(layer->GetName()), feld,
                          vorhanden.isEmpty() ? QStringLiteral("keine Felder") : vorhanden.join(QStringLiteral(", ")));
        return nullptr;
    }

    std::unique_ptr<Gewaessernetz> netz(new Gewaessernetz);
    netz->m_richtung = richtung;
    netz->m_layerName = QString::fromUtf8(layer->GetName());
    // Clone gives the network its own coordinate system, just as each line below is cloned rather
    // than borrowed from the feature.
    if (const OGRSpatialReference *crs = layer->GetSpatialRef())
        netz->m_crs.reset(crs->Clone());
    layer->ResetReading();
    for (const OGRFeatureUniquePtr &f : *layer) {
        const OGRGeometry *g = f->GetGeometryRef();
        // Points or polygons in a mixed layer, and features without geometry, are skipped and
        // never count towards objekte.
        if (!g || g->IsEmpty() || !istLinie(g->getGeometryType()))
            continue;
        const QString nummer = QString::fromUtf8(f->GetFieldAsString(feldIndex)).trimmed();
        // The key is the trimmed field text, matching the trimmed lookups in linienProblem, linie
        // and schneiden; " 123 " and "123" are the same water body.
        Eintrag &e = netz->m_linien[nummer];
        // objekte counts features and teile their parts; linie is set only for a single-part
        // geometry, so a multi-part one leaves it null unless an earlier feature set it, and then
        // objekte is already above 1.
        ++e.objekte;
        if (wkbFlatten(g->getGeometryType()) == wkbLineString) {
            e.teile += 1;
            e.linie.reset(g->toLineString()->clone());
        } else {
            const OGRMultiLineString *multi = g->toMultiLineString();
            e.teile += multi->getNumGeometries();
            if (multi->getNumGeometries() == 1)
                e.linie.reset(multi->getGeometryRef(0)->clone());
        }
    }
    return netz;
}

Gewaessernetz::~Gewaessernetz() = default;

const OGRSpatialReference *Gewaessernetz::koordinatensystem() const
{
    return m_crs.get();
}

QString Gewaessernetz::linienProblem(const QString &gewNr) const
{
    // Checked in order: no entry, several features, then several parts or no stored line; the
    // first that applies is the answer.
    const auto it = m_linien.find(gewNr.trimmed());
    if (it == m_linien.end())
        return QStringLiteral("fehlt im Gewässernetz");
    if (it->second.objekte > 1)
        return QStringLiteral("hat %1 Linien im Gewässernetz; welche gilt, ist nicht eindeutig").arg(it->second.objekte);
    if (it->second.teile != 1 || !it->second.linie)
        return QStringLiteral("ist im Gewässernetz eine mehrteilige Linie (%1 Teile); die Reihenfolge der Teile ist nicht bekannt")
            .arg(it->second.teile);
    return QString();
}

const OGRLineString *Gewaessernetz::linie(const QString &gewNr) const
{
    // at() cannot throw here, because an empty problem means the entry exists.
    return linienProblem(gewNr).isEmpty() ? m_linien.at(gewNr.trimmed()).linie.get() : nullptr;
}

double Gewaessernetz::abstand(const OGRLineString &linie, double station) const
{
    const double laenge = linie.get_Length();
    if (!linie.IsMeasured())
        return m_richtung == StationsRichtung::Anfang ? station : laenge - station;
    // M-values are interpolated linearly between the vertices; the first
    // segment whose measures enclose the station wins.
    double bisher = 0;
    // Example: a segment 400 long with M 100 at its start and 300 at its end puts station 150 at
    // bisher + 50 / 200 × 400 = bisher + 100. Segments with equal measures at both ends are
    // skipped, which also keeps the division from being by zero.
    for (int i = 0; i + 1 < linie.getNumPoints(); ++i) {
        const double m0 = linie.getM(i);
        const double m1 = linie.getM(i + 1);
        const double dx = linie.getX(i + 1) - linie.getX(i);
        const double dy = linie.getY(i + 1) - linie.getY(i);
        const double segment = std::hypot(dx, dy);
        if (m0 != m1 && station >= std::min(m0, m1) && station <= std::max(m0, m1))
            return bisher + (station - m0) / (m1 - m0) * segment;
        bisher += segment;
    }
    // Off the measured range: extrapolate from the nearer end, so that the
    // caller can tell how far off it lies.
    const int n = linie.getNumPoints();
    const double mAnfang = linie.getM(0);
    const double mEnde = linie.getM(n - 1);
    const bool steigend = mEnde >= mAnfang;
    if ((station < std::min(mAnfang, mEnde)) == steigend)
        return -(std::abs(station - mAnfang));
    return laenge + std::abs(station - mEnde);
}

Gewaessernetz::Schnitt Gewaessernetz::schneiden(const QString &gewNr, int von, int bis) const
{
    Schnitt s;
    const QString problem = linienProblem(gewNr);
    if (!problem.isEmpty()) {
        s.problem = problem;
        return s;
    }
    const OGRLineString &linie = *m_linien.at(gewNr.trimmed()).linie;
    const double laenge = linie.get_Length();
    double a = abstand(linie, von);
    double b = abstand(linie, bis);
    const auto ausserhalb = [&](double d) { return d < -toleranz || d > laenge + toleranz; };
    // Both ends off the line on the same side means the section does not overlap the line at all;
    // ends off on opposite sides still cover the whole line.
    if (ausserhalb(a) && ausserhalb(b) && (a < 0) == (b < 0)) {
        s.problem = QStringLiteral("liegt außerhalb der Linie (Länge %1 m)").arg(laenge, 0, 'f', 1);
        return s;
    }
    // Example: length 1000, a = -3 and b = 400: a lies beyond the 0.5 tolerance, so the piece
    // becomes [0, 400] and the problem text marks it as shortened; a = -0.3 would be clamped to 0
    // without any problem text.
    if (ausserhalb(a) || ausserhalb(b))
        s.problem = QStringLiteral("reicht über die Linie hinaus (Länge %1 m) und ist gekürzt").arg(laenge, 0, 'f', 1);
    a = std::clamp(a, 0.0, laenge);
    b = std::clamp(b, 0.0, laenge);
    std::unique_ptr<OGRLineString> stueck(linie.getSubLine(std::min(a, b), std::max(a, b), FALSE));
    if (!stueck) {
        s.problem = QStringLiteral("kann nicht aus der Linie geschnitten werden");
        return s;
    }
    // Flow direction: from the to-station (upstream) down to the from-station.
    if (a < b)
        stueck->reversePoints();
    // The returned piece is plain XY: M-values and Z are dropped.
    stueck->setMeasured(FALSE);
    stueck->set3D(FALSE);
    s.linie = std::move(stueck);
    return s;
}
