/*
 * Chooses a German message from the codes an engine failure carried and joins it with the engine's
 * own text. FehlertextDeutsch tests the codes in a fixed order and returns at the first rule that
 * matches, so a vector holding several codes gets the text of the earliest rule rather than of its
 * first code. Anything unmatched yields an empty string. FehlermeldungFuer then appends the engine
 * text after a carriage return, or returns the engine text alone when the German text is empty.
 */
#include "core/db/fehlertexte.h"

#include <algorithm>
#include <cerrno>
#include "core/db/fbapi.h"

namespace {

bool enthaelt(const std::vector<long> &liste, long wert)
{
    return std::find(liste.begin(), liste.end(), wert) != liste.end();
}

bool enthaeltEinen(const std::vector<long> &liste, std::initializer_list<long> werte)
{
    // True when any of werte occurs in liste; an empty werte gives false.
    return std::any_of(werte.begin(), werte.end(), [&](long w) { return enthaelt(liste, w); });
}

bool textEnthaelt(const QString &text, const char *teil)
{
    return text.contains(QLatin1String(teil), Qt::CaseInsensitive);
}

// Shared by the plain lost-connection text and the timeout text; isConnectionLost matches this
// wording without the period.
const char kVerbindungVerloren[] = "Die Verbindung zur Datenbank ist unterbrochen.";

} // namespace

QString FehlertextDeutsch(const EngineFehler &f)
{
    const std::vector<long> &c = f.codes;
    const std::vector<long> &sys = f.systemCodes;

    // The embedded engine of another process (or a server) holds the file.
    if (enthaelt(c, isc_already_opened) || textEnthaelt(f.text, "already opened with engine instance"))
        return QStringLiteral("Die Datenbankdatei ist bereits von einem anderen Programm oder vom Datenbankserver "
                              "geöffnet und kann hier nicht zugleich geöffnet werden. Bitte das andere Programm "
                              "beenden oder die Datenbank über den Datenbankserver öffnen.");

    // Tested before the network codes, so a vector holding both a lock code and a network code
    // reads as a lock conflict. isc_lock_timeout is only recognised by isLockConflict through
    // "(Sperrkonflikt)" in this text.
    if (enthaeltEinen(c, {isc_lock_conflict, isc_update_conflict, isc_deadlock, isc_lock_timeout}))
        return QStringLiteral("Die Daten werden gerade von einem anderen Benutzer bearbeitet (Sperrkonflikt). "
                              "Bitte später erneut versuchen.");

    if (enthaeltEinen(c, {isc_login, isc_login_error}))
        return QStringLiteral("Die Anmeldung wurde abgelehnt: Benutzername oder Passwort ist falsch.");

    // isPermissionDenied tests for this text's opening words; changing them breaks that test.
    if (enthaelt(c, isc_no_priv))
        return QStringLiteral("Keine Berechtigung: Ihnen fehlt das Recht für diesen Zugriff auf die Datenbank.");

    // A server that accepts no connection in time answers with a rejection.
    if (enthaelt(c, isc_connect_reject))
        return QStringLiteral("Der Datenbankserver hat die Verbindung nicht angenommen (abgelehnt oder Zeitüberschreitung "
                              "beim Verbindungsaufbau).");

    // Within the network case the operating-system numbers decide between a timeout, an
    // unreachable server and a plain loss.
    const bool netz = enthaeltEinen(c, {isc_network_error, isc_net_read_err, isc_net_write_err, isc_net_connect_err,
                                        isc_net_connect_listen_err, isc_net_lookup_err, isc_lost_db_connection,
                                        isc_conn_lost, isc_att_shutdown, isc_shutdown});
    if (netz) {
        // The timeout is tested first: codes {isc_net_read_err} with systemCodes {ETIMEDOUT} give
        // the timeout text even if a refusal number is also present.
        if (enthaelt(sys, ETIMEDOUT))
            return QStringLiteral("Zeitüberschreitung: Der Datenbankserver hat nicht rechtzeitig geantwortet. ")
                   + QLatin1String(kVerbindungVerloren);
        if (enthaeltEinen(c, {isc_net_connect_err, isc_net_connect_listen_err, isc_net_lookup_err})
            || enthaeltEinen(sys, {ECONNREFUSED, EHOSTUNREACH, ENETUNREACH}))
            return QStringLiteral("Der Datenbankserver ist nicht erreichbar; die Verbindung wurde abgewiesen.");
        return QString::fromUtf8(kVerbindungVerloren);
    }

    // Tested after the network block, so a lost connection that also carried ENOSPC still reads as
    // lost.
    if (enthaeltEinen(sys, {ENOSPC, EDQUOT}) || enthaelt(c, isc_out_of_temp_space))
        return QStringLiteral("Der Datenträger ist voll; die Datenbank kann nichts mehr schreiben.");

    const bool dateiFehler = enthaeltEinen(c, {isc_io_error, isc_io_open_err, isc_io_create_err, isc_io_access_err,
                                               isc_io_read_err, isc_io_write_err});
    // Only the permission and not-found cases get a text; other I/O failures fall through to the
    // empty result and so to the engine text.
    if (dateiFehler) {
        if (enthaeltEinen(sys, {EACCES, EPERM}) || enthaelt(c, isc_io_access_err))
            return QStringLiteral("Keine Berechtigung: Die Datenbankdatei kann nicht geöffnet werden.");
        // Also matched by text, for a vector that carries the message but no ENOENT.
        if (enthaelt(sys, ENOENT) || textEnthaelt(f.text, "No such file or directory"))
            return QStringLiteral("Die Datenbank wurde nicht gefunden.");
    }
    return QString();
}

QString MitTechnischerAngabe(const QString &deutsch, const QString &technisch)
{
    if (technisch.isEmpty())
        return deutsch;
    // The German part must come first, since isPermissionDenied checks the message's start.
    return deutsch + QStringLiteral("\rTechnische Angabe: ") + technisch;
}

QString FehlermeldungFuer(const EngineFehler &fehler)
{
    const QString deutsch = FehlertextDeutsch(fehler);
    if (deutsch.isEmpty())
        return fehler.text;
    return MitTechnischerAngabe(deutsch, fehler.text);
}
