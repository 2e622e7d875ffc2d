/*
 * Asks for a new water-body number until an answer passes both the character check and
 * gewNrAntwortGueltig; a cancelled input returns nothing.
 */
#include "core/workbench/gewaessernummerfrage.h"

#include "core/platform/messageservice.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/gsk_form_gew_abschnitt.h"

std::optional<QString> NeueGewaesserNummerErfragen(const QString &altNr)
{
    for (;;) {
        // Each new question is prefilled with the old number, not with the answer that was just
        // rejected.
        const std::optional<QString> antwort = Messages::input(
            QStringLiteral("Gewässernummer ") + altNr + QStringLiteral(" ändern"), QStringLiteral("Neue Nummer:"), altNr);
        if (!antwort)
            return std::nullopt;
        const QString neu = antwort->trimmed();
        const QString zeichen = NamensZeichenPruefen(QStringLiteral("Die Gewässernummer"), neu);
        if (!zeichen.isEmpty()) {
            Messages::error(zeichen);
            continue;
        }
        // An answer that gewNrAntwortGueltig rejects sends the loop back to the question.
        if (gewNrAntwortGueltig(neu, altNr))
            return neu;
    }
}
