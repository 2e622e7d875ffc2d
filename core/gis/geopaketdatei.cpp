/*
 * Manages the file side of a GeoPackage export. vorbereiten checks the target and opens the
 * optional river network, and anlegen creates a hidden temporary GeoPackage beside the target.
 * layerAnlegen and schneiden supply layers and line pieces while the writer fills them.
 * abschliessen renames the temporary file over the target, while verwerfen deletes it. The calls
 * depend on this order: anlegen uses m_temp from vorbereiten, and layerAnlegen dereferences the
 * dataset anlegen opened. Irregularities collect in m_bericht; hard failures set m_fehler, or
 * layerAnlegen throws GeoPaketFehler.
 */
#include "core/gis/geopaketdatei.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace {
const char *const kGeometrie = "geom";
}

GeoPaketDatei::~GeoPaketDatei()
{
    // A dataset still open means neither abschliessen nor verwerfen ran, so the unfinished
    // temporary file is removed.
    if (m_ds)
        verwerfen();
}

bool GeoPaketDatei::vorbereiten(const QString &datei, const QString &netz, const QString &gewNrFeld,
                                StationsRichtung richtung)
{
    GdalUmgebung::einrichten();
    m_datei = datei;
    if (datei.isEmpty()) {
        m_fehler = QStringLiteral("Es ist keine Zieldatei angegeben.");
        return false;
    }
    const QFileInfo ziel(datei);
    if (!ziel.absoluteDir().exists()) {
        m_fehler = QStringLiteral("Das Verzeichnis %1 gibt es nicht.").arg(ziel.absolutePath());
        return false;
    }
    // A reader that edits the file keeps a write-ahead log beside it; a new
    // file under the old name would meet that log and be misread.
    for (const char *endung : {"-wal", "-journal"}) {
        if (QFileInfo::exists(datei + QLatin1String(endung))) {
            m_fehler = QStringLiteral("Die Datei %1 wird gerade in einem anderen Programm bearbeitet (%2 ist vorhanden). "
                                      "Bitte die Bearbeitung dort beenden und erneut exportieren.")
                           .arg(datei, datei + QLatin1String(endung));
            return false;
        }
    }
    // Target "fluesse.gpkg" in process 1234 gives ".fluesse.1234.neu.gpkg" in the same directory.
    // The rename then stays within one file system, and the process id keeps concurrent exports
    // apart.
    m_temp = ziel.absoluteDir().filePath(
        QStringLiteral(".%1.%2.neu.gpkg").arg(ziel.completeBaseName()).arg(QCoreApplication::applicationPid()));
    if (!netz.isEmpty()) {
        m_netz = Gewaessernetz::oeffnen(netz, gewNrFeld, richtung, m_fehler);
        if (!m_netz)
            return false;
        // A network without a coordinate system is not fatal; it only gets a line in the report.
        if (!m_netz->koordinatensystem())
            m_bericht << QStringLiteral("Das Gewässernetz %1 hat kein Koordinatensystem; die Geopackage-Layer haben daher keines.")
                             .arg(netz);
    }
    return true;
}

bool GeoPaketDatei::anlegen()
{
    // Removes a leftover from an earlier run with the same name, so Create starts from no file.
    QFile::remove(m_temp);
    GdalFehlerSammler sammler;
    GDALDriver *treiber = GetGDALDriverManager()->GetDriverByName("GPKG");
    // A raster size of 0 by 0 with GDT_Unknown creates a vector-only dataset.
    m_ds.reset(treiber ? treiber->Create(m_temp.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr) : nullptr);
    if (!m_ds) {
        m_fehler = QStringLiteral("Die Datei %1 kann nicht angelegt werden: %2").arg(m_datei, sammler.text());
        return false;
    }
    return true;
}

OGRLayer *GeoPaketDatei::layerAnlegen(const char *name, bool mehrteilig)
{
    std::unique_ptr<OGRSpatialReference> crs;
    if (m_netz && m_netz->koordinatensystem())
        crs.reset(m_netz->koordinatensystem()->Clone());
    char **optionen = CSLSetNameValue(nullptr, "GEOMETRY_NAME", kGeometrie);
    optionen = CSLSetNameValue(optionen, "FID", "fid");
    // Without a network the layers are plain attribute tables (wkbNone).
    OGRLayer *layer = m_ds->CreateLayer(name, crs.get(), m_netz ? (mehrteilig ? wkbMultiLineString : wkbLineString) : wkbNone, optionen);
    CSLDestroy(optionen);
    if (!layer)
        throw GeoPaketFehler(QStringLiteral("Die Layer können nicht angelegt werden."));
    return layer;
}

QString GeoPaketDatei::geometrieSpalte() const
{
    return m_netz ? QString::fromLatin1(kGeometrie) : QString();
}

void GeoPaketDatei::gewaesserPruefen(const QString &gewNr, const QString &name, int abschnitte)
{
    // Zero sections leave nothing written without geometry, so nothing is reported.
    if (!m_netz || abschnitte == 0)
        return;
    const QString problem = m_netz->linienProblem(gewNr);
    if (!problem.isEmpty())
        m_bericht << QStringLiteral("Gewässer %1%2 %3: seine %4 Abschnitte sind ohne Geometrie geschrieben.")
                         .arg(gewNr, name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name), problem)
                         .arg(abschnitte);
}

std::unique_ptr<OGRLineString> GeoPaketDatei::schneiden(const QString &gewNr, int von, int bis)
{
    if (!m_netz)
        return nullptr;
    Gewaessernetz::Schnitt s = m_netz->schneiden(gewNr, von, bis);
    // A water body missing as a whole is reported once by gewaesserPruefen.
    if (!s.problem.isEmpty() && m_netz->linienProblem(gewNr).isEmpty())
        m_bericht << QStringLiteral("Gewässer %1, Abschnitt %2 bis %3 %4%5.")
                         .arg(gewNr)
                         .arg(von)
                         .arg(bis)
                         .arg(s.problem, s.linie ? QString() : QStringLiteral("; ohne Geometrie geschrieben"));
    if (!s.linie)
        ++m_ohneGeometrie;
    return std::move(s.linie);
}

bool GeoPaketDatei::abschliessen()
{
    // Closing first flushes the dataset and releases the file before the rename.
    m_ds.reset();
    // rename() replaces the directory entry in one step: a reader that has
    // the old file open keeps reading the old file.
    if (std::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_datei).constData()) != 0) {
        m_fehler = QStringLiteral("Die Datei %1 kann nicht ersetzt werden: %2")
                       .arg(m_datei, QString::fromLocal8Bit(std::strerror(errno)));
        QFile::remove(m_temp);
        return false;
    }
    return true;
}

void GeoPaketDatei::verwerfen()
{
    m_ds.reset();
    if (!m_temp.isEmpty())
        QFile::remove(m_temp);
}
