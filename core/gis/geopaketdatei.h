#pragma once

#include "core/gis/gdalumgebung.h"
#include "core/gis/gewaessernetz.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

class OGRLayer;
class OGRLineString;

// A failure while writing, with its German message for the user.
struct GeoPaketFehler : std::runtime_error
{
    explicit GeoPaketFehler(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// What every GeoPackage export shares: the checks of the target, the new
// file written beside it and renamed over it (a reader never sees a
// half-written file), the river network with its coordinate system, and the
// sections cut out of it, each one without a whole geometry named in the
// report.
class GeoPaketDatei
{
public:
    GeoPaketDatei() = default;
    ~GeoPaketDatei();
    GeoPaketDatei(const GeoPaketDatei &) = delete;
    GeoPaketDatei &operator=(const GeoPaketDatei &) = delete;

    // Checks the target and opens the network (empty: layers without
    // geometry). False with a German message in fehler().
    bool vorbereiten(const QString &datei, const QString &netz, const QString &gewNrFeld, StationsRichtung richtung);
    // Creates the new file beside the target; false with fehler() set.
    bool anlegen();
    GDALDataset &dataset() { return *m_ds; }
    // A layer in the network's coordinate system: lines (multi-part lines
    // when mehrteilig) with a network, without geometry otherwise. Throws
    // GeoPaketFehler.
    OGRLayer *layerAnlegen(const char *name, bool mehrteilig = false);
    // The geometry column the styles name; empty without a network.
    QString geometrieSpalte() const;
    bool mitNetz() const { return m_netz != nullptr; }

    // With a network: reports once when the water body has no usable line,
    // so that its n sections are written without geometry.
    void gewaesserPruefen(const QString &gewNr, const QString &name, int abschnitte);
    // The section's piece of the water body's line, or none (always none
    // without a network); a missing or shortened piece is reported.
    std::unique_ptr<OGRLineString> schneiden(const QString &gewNr, int von, int bis);
    // Any other irregularity for the report.
    void melden(const QString &text) { m_bericht << text; }

    // Closes the new file and renames it over the target; false with
    // fehler() set and the new file removed.
    bool abschliessen();
    // Closes and removes the new file; the target stays as it was.
    void verwerfen();

    const QString &datei() const { return m_datei; }
    const QString &fehler() const { return m_fehler; }
    const QStringList &bericht() const { return m_bericht; }
    int ohneGeometrie() const { return m_ohneGeometrie; }

private:
    QString m_datei;
    QString m_temp;
    QString m_fehler;
    QStringList m_bericht;
    int m_ohneGeometrie = 0;
    std::unique_ptr<Gewaessernetz> m_netz;
    GdalDatasetPtr m_ds;
};
