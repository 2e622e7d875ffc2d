#include "core/store/speicherintern.h"

#include "core/db/database.h"
#include "core/db/fehlertexte.h"
#include "core/store/sitzungen.h"

Fehler datenbankFehler(const DbError &e, Database &db)
{
    Fehler f = fehlerAus(e);
    if (f.art == FehlerArt::Verbindung) {
        // Nothing of an open transaction survives; the next call attaches again.
        db.reconnect();
    } else if (f.art == FehlerArt::KeinRecht) {
        // The engine's text names the table; the general German text is replaced by this one.
        const QString grund = QStringLiteral("Der Datenbankserver verweigert die Änderung: Ihnen fehlt das Recht dazu.");
        f.text = e.engineText().isEmpty() ? grund + QLatin1Char('\r') + e.message()
                                          : MitTechnischerAngabe(grund, e.engineText());
    } else if (f.art == FehlerArt::Sperre) {
        // Who holds it, as far as the server lets the user see.
        const QString wer = Sitzungen::sperrHinweis(db);
        if (!wer.isEmpty())
            f.text += QLatin1Char('\r') + wer;
    }
    return f;
}
