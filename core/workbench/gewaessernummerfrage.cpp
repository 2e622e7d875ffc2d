#include "core/workbench/gewaessernummerfrage.h"

#include "core/platform/messageservice.h"
#include "core/store/ravodb_datamodule.h"

std::optional<QString> NeueGewaesserNummerErfragen(const QString &altNr)
{
    for (;;) {
        const std::optional<QString> antwort = Messages::input(
            QStringLiteral("Gewässernummer ") + altNr + QStringLiteral(" ändern"), QStringLiteral("Neue Nummer:"), altNr);
        if (!antwort)
            return std::nullopt;
        const QString neu = antwort->trimmed();
        if (gewNrAntwortGueltig(neu, altNr))
            return neu;
    }
}
