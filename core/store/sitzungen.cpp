/*
 * Lists the server's attachments with their open transactions, tells whether the current user sees
 * all of them, ends an attachment, and turns the list into a hint for lock conflicts. lesen reads
 * one joined, ordered result and folds its rows into Sitzung records. trennen and sperrHinweis
 * build on siehtAlle and lesen, and the TRAVODB_DataModule overloads at the end run the same
 * functions on a module's connection.
 */
#include "core/store/sitzungen.h"

#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/store/dbfehler.h"
#include "core/store/ravodb_datamodule.h"

#include <QStringList>

namespace {

QString zeitText(const QDateTime &zeit)
{
    return zeit.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

} // namespace

namespace Sitzungen {

std::vector<Sitzung> lesen(Database &db)
{
    // One statement, so that attachments and transactions come from the same
    // snapshot of the monitoring tables.
    SqlQuery q(db, QStringLiteral(
                       "SELECT A.MON$ATTACHMENT_ID, TRIM(A.MON$USER), TRIM(A.MON$ROLE), A.MON$REMOTE_ADDRESS,\n"
                       "  A.MON$REMOTE_PROCESS, A.MON$TIMESTAMP,\n"
                       "  IIF(A.MON$ATTACHMENT_ID = CURRENT_CONNECTION, 1, 0),\n"
                       "  T.MON$TRANSACTION_ID, T.MON$TIMESTAMP, T.MON$ISOLATION_MODE, T.MON$READ_ONLY\n"
                       "FROM MON$ATTACHMENTS A\n"
                       "LEFT JOIN MON$TRANSACTIONS T ON T.MON$ATTACHMENT_ID = A.MON$ATTACHMENT_ID\n"
                       "WHERE A.MON$SYSTEM_FLAG = 0\n"
                       "ORDER BY A.MON$TIMESTAMP, A.MON$ATTACHMENT_ID, T.MON$TIMESTAMP, T.MON$TRANSACTION_ID"));
    const DataSet r = q.open();
    std::vector<Sitzung> sitzungen;
    for (int i = 0; i < r.recordCount(); ++i) {
        const qint64 id = r.value(i, 0).toLongLong();
        // The ORDER BY keeps all rows of one attachment together, so a new Sitzung starts exactly
        // when the attachment id changes; each further row only adds a transaction.
        if (sitzungen.empty() || sitzungen.back().id != id) {
            Sitzung s;
            s.id = id;
            s.benutzer = r.value(i, 1).toString();
            s.rolle = r.value(i, 2).toString();
            // The server reports "NONE" for an attachment without a role, and it is stored as
            // empty.
            if (s.rolle == QLatin1String("NONE"))
                s.rolle.clear();
            s.adresse = r.value(i, 3).toString().trimmed();
            s.programm = r.value(i, 4).toString().trimmed();
            s.seit = r.value(i, 5).toDateTime();
            s.eigene = r.value(i, 6).toInt() == 1;
            sitzungen.push_back(s);
        }
        // The LEFT JOIN gives an attachment without transactions one row whose transaction columns
        // are null; the attachment is kept with an empty list.
        if (r.value(i, 7).isNull())
            continue;
        Transaktion t;
        t.id = r.value(i, 7).toLongLong();
        t.seit = r.value(i, 8).toDateTime();
        // Isolation mode 0 in the monitoring tables is the table-stability mode.
        t.tabellensperre = r.value(i, 9).toInt() == 0;
        t.nurLesen = r.value(i, 10).toInt() == 1;
        sitzungen.back().transaktionen.push_back(t);
    }
    return sitzungen;
}

bool siehtAlle(Database &db)
{
    SqlQuery q(db, QStringLiteral(
                       "SELECT IIF(CURRENT_USER = 'SYSDBA' OR CURRENT_ROLE = 'RDB$ADMIN'\n"
                       "  OR CURRENT_USER = (SELECT TRIM(MON$OWNER) FROM MON$DATABASE), 1, 0)\n"
                       "FROM RDB$DATABASE"));
    const DataSet r = q.open();
    return !r.isEmpty() && r.value(0, 0).toInt() == 1;
}

bool trennen(Database &db, qint64 id, QString &fehler)
{
    if (!siehtAlle(db)) {
        fehler = QStringLiteral("Sitzungen trennen dürfen nur Administratoren des Datenbankservers "
                                "(SYSDBA, der Eigentümer der Datenbank oder die Rolle RDB$ADMIN).");
        return false;
    }
    SqlQuery eigene(db, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
    // Ending the asking attachment is refused before any DELETE; this check is reached only by
    // users who see every attachment.
    if (eigene.open().value(0, 0).toLongLong() == id) {
        fehler = QStringLiteral("Sitzung %1 ist diese Sitzung selbst.").arg(id);
        return false;
    }
    // Deleting from MON$ATTACHMENTS is how Firebird ends an attachment, and the flag keeps system
    // attachments out.
    SqlQuery loeschen(db, QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID AND MON$SYSTEM_FLAG = 0"));
    loeschen.setParam(QStringLiteral("ID"), id);
    // Zero rows means the id is unknown or the attachment is already gone.
    if (loeschen.execute() == 0) {
        fehler = QStringLiteral("Es gibt keine Sitzung %1 (mehr).").arg(id);
        return false;
    }
    return true;
}

QString sperrHinweis(Database &db)
{
    std::vector<Sitzung> sitzungen;
    bool alleSichtbar = false;
    // Any database error while gathering yields an empty string instead of a hint.
    try {
        sitzungen = lesen(db);
        alleSichtbar = siehtAlle(db);
    } catch (const DbError &) {
        return QString();
    }
    QStringList sperren;
    QStringList andere;
    for (const Sitzung &s : sitzungen) {
        // The asking attachment's own transactions are left out of the list.
        if (s.eigene)
            continue;
        for (const Transaktion &t : s.transaktionen) {
            const QString text = QStringLiteral("%1, Sitzung %2, Transaktion %3 seit %4%5")
                                     .arg(s.benutzer)
                                     .arg(s.id)
                                     .arg(t.id)
                                     .arg(zeitText(t.seit),
                                          t.tabellensperre ? QStringLiteral(" (sperrt ganze Tabellen)") : QString());
            (t.tabellensperre ? sperren : andere) << text;
        }
    }
    // Table-locking transactions come first, and each group keeps the order lesen returned; the
    // lines are joined with "\r".
    const QStringList alle = sperren + andere;
    if (!alle.isEmpty())
        return QStringLiteral("Offene Transaktionen anderer Sitzungen:\r") + alle.join(QLatin1Char('\r'));
    // With nothing listed, the answer depends on visibility: a user who sees every attachment
    // learns that the lock is free, and others are told that only administrators can see who holds
    // it.
    if (alleSichtbar)
        return QStringLiteral("Keine andere Sitzung hat gerade eine Transaktion offen; die Sperre ist inzwischen frei.");
    return QStringLiteral("Wer die Sperre hält, sehen nur Administratoren des Datenbankservers (fluvdb sitzungen).");
}

Ergebnis<std::vector<Sitzung>> lesen(TRAVODB_DataModule &dm)
{
    return abfangen([&] { return lesen(dm.datenbank()); });
}

Ergebnis<bool> siehtAlle(TRAVODB_DataModule &dm)
{
    return abfangen([&] { return siehtAlle(dm.datenbank()); });
}

Ergebnis<void> trennen(TRAVODB_DataModule &dm, qint64 id)
{
    return abfangen([&]() -> Ergebnis<void> {
        QString grund;
        if (!trennen(dm.datenbank(), id, grund))
            return abgelehnt(grund);
        return {};
    });
}

} // namespace Sitzungen
