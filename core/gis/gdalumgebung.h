#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class GDALDataset;

namespace GdalUmgebung {
// Registers the GDAL drivers once per process.
void einrichten();
}

struct GdalDatasetSchliessen
{
    void operator()(GDALDataset *ds) const;
};
using GdalDatasetPtr = std::unique_ptr<GDALDataset, GdalDatasetSchliessen>;

// Collects GDAL's error messages for its lifetime instead of printing them,
// so that they reach the user inside our own message.
class GdalFehlerSammler
{
public:
    GdalFehlerSammler();
    ~GdalFehlerSammler();
    GdalFehlerSammler(const GdalFehlerSammler &) = delete;
    GdalFehlerSammler &operator=(const GdalFehlerSammler &) = delete;

    // The messages so far, joined; "unbekannter Fehler" when there are none.
    QString text() const;

private:
    QStringList m_meldungen;
};
