/*
 * Wraps GDAL's process-wide setup and error reporting. einrichten registers the drivers exactly
 * once, even when called concurrently. GdalDatasetSchliessen closes datasets for GdalDatasetPtr,
 * and GdalFehlerSammler gathers failure messages in its own list while it lives.
 */
#include "core/gis/gdalumgebung.h"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <mutex>

void GdalUmgebung::einrichten()
{
    static std::once_flag einmal;
    std::call_once(einmal, [] { GDALAllRegister(); });
}

void GdalDatasetSchliessen::operator()(GDALDataset *ds) const
{
    if (ds)
        GDALClose(ds);
}

namespace {
void CPL_STDCALL sammeln(CPLErr klasse, CPLErrorNum, const char *text)
{
    // Debug messages and warnings are dropped; only CE_Failure and CE_Fatal reach the list.
    if (klasse < CE_Failure || !text)
        return;
    if (auto *liste = static_cast<QStringList *>(CPLGetErrorHandlerUserData()))
        liste->append(QString::fromUtf8(text));
}
}

GdalFehlerSammler::GdalFehlerSammler()
{
    // Handlers form a stack, and the destructor pops the top, so collectors must end in reverse
    // order of creation, as scoped locals do.
    CPLPushErrorHandlerEx(sammeln, &m_meldungen);
}

GdalFehlerSammler::~GdalFehlerSammler()
{
    CPLPopErrorHandler();
}

QString GdalFehlerSammler::text() const
{
    return m_meldungen.isEmpty() ? QStringLiteral("unbekannter Fehler") : m_meldungen.join(QStringLiteral("; "));
}
