#include "core/pruefung/szenario.h"

#include "core/db/dberror.h"
#include "core/store/pruefabfragen.h"

bool Szenario::anlegen(const QString &gewNr, int histKey, const QString &beschreibung)
{
    m_fehler.clear();
    m_anzahl = 0;
    // Key 0 reads as the current data in the data exports.
    if (histKey <= 0) {
        m_fehler = QStringLiteral("Der Archivschlüssel eines Szenarios muss größer als 0 sein.");
        return false;
    }
    try {
        PruefAbfragen abfragen(m_db);
        if (abfragen.gewaesser(gewNr).empty()) {
            m_fehler = QStringLiteral("Das Gewässer %1 gibt es nicht.").arg(gewNr);
            return false;
        }
        const QString text = beschreibung.trimmed().isEmpty() ? QStringLiteral("Szenario %1").arg(gewNr)
                                                              : beschreibung.trimmed();
        if (!abfragen.szenarioKopieren(gewNr, histKey, text, &m_anzahl)) {
            m_fehler = abfragen.fehler();
            return false;
        }
        return true;
    } catch (const DbError &e) {
        m_fehler = QStringLiteral("Das Szenario wurde nicht angelegt: ") + e.message();
        return false;
    }
}
