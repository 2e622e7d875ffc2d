/*
 * Turns a Firebird status vector into a DbError and answers DbError's three classification
 * questions. toDbError formats the engine's text and walks the vector's argument pairs, collecting
 * engine codes and operating-system numbers into an EngineFehler. It marks the connection lost
 * when any engine code is a network one and has FehlermeldungFuer build the user's message. The
 * DbError predicates then test the first code kept in m_gdsCode, the lost flag and substrings of
 * the message, so errors rebuilt from text alone are still classified.
 */
#include "core/db/fbapi.h"

#include "core/db/fehlertexte.h"

#include <QByteArray>

namespace {

// The codes after which the attachment is unusable; toDbError and isConnectionLost share this
// list, and FehlertextDeutsch repeats it apart from isc_connect_reject, which it answers earlier
// with its own text.
bool isNetworkCode(intptr_t code)
{
    switch (code) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_net_connect_err:
    case isc_net_connect_listen_err:
    case isc_net_lookup_err:
    case isc_connect_reject: // also what a connect timeout ends in
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_att_shutdown:
    case isc_shutdown:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace FbApi {

Firebird::IMaster *master()
{
    // Fetched once; C++ initialises a function-local static exactly once even with concurrent
    // first callers.
    static Firebird::IMaster *m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil *util()
{
    return master()->getUtilInterface();
}

DbError toDbError(const Firebird::FbException &e)
{
    char buffer[2048];
    util()->formatStatus(buffer, sizeof buffer, e.getStatus());
    const intptr_t *errors = e.getStatus()->getErrors();
    EngineFehler fehler;
    fehler.text = QString::fromUtf8(buffer).trimmed();
    long gds = 0;
    // Only a vector that opens with an engine code yields gdsCode; one opening with another
    // argument type leaves it 0.
    if (errors && errors[0] == isc_arg_gds)
        gds = static_cast<long>(errors[1]);
    int sqlCode = 0;
    bool lost = false;
    if (errors) {
        sqlCode = isc_sqlcode(errors);
        // The network failure is not always the first code of the vector.
        for (const intptr_t *p = errors; *p != isc_arg_end; p += 2) {
            // Each entry is a type tag followed by one value, hence the step of 2.
            if (*p == isc_arg_gds) {
                fehler.codes.push_back(static_cast<long>(p[1]));
                if (isNetworkCode(p[1]))
                    lost = true;
            } else if (*p == isc_arg_unix) {
                fehler.systemCodes.push_back(static_cast<long>(p[1]));
            } else if (*p == isc_arg_cstring) {
                // A counted string takes two slots after its tag, its length and its pointer; this
                // step plus the loop's 2 skips all three.
                ++p; // length, then the text
            }
        }
    }
    // The raw engine text travels separately as engineText, so callers can show it apart from the
    // German message.
    return DbError(FehlermeldungFuer(fehler), sqlCode, gds, lost, fehler.text);
}

} // namespace FbApi

bool DbError::isLockConflict() const
{
    // The substrings catch messages passed on as text: the engine's English wording, and the
    // German text FehlertextDeutsch gives for lock conflicts, which also covers isc_lock_timeout.
    return m_gdsCode == isc_lock_conflict || m_gdsCode == isc_update_conflict || m_gdsCode == isc_deadlock
        || m_message.contains(QLatin1String("lock conflict")) || m_message.contains(QLatin1String("(Sperrkonflikt)"));
}

bool DbError::isPermissionDenied() const
{
    // startsWith matches the German permission text only while it opens the message, as
    // FehlermeldungFuer places it; the file-permission text does not share this prefix.
    return m_gdsCode == isc_no_priv || m_message.contains(QLatin1String("no permission for"))
        || m_message.startsWith(QLatin1String("Keine Berechtigung: Ihnen fehlt das Recht"));
}

bool DbError::isConnectionLost() const
{
    if (m_connectionLost || isNetworkCode(m_gdsCode))
        return true;
    static const char *const texts[] = {"Error reading data from the connection",
                                        "Error writing data to the connection",
                                        "Unable to complete network request",
                                        "Connection lost to database",
                                        "connection shutdown",
                                        "Die Verbindung zur Datenbank ist unterbrochen",
                                        "Der Datenbankserver ist nicht erreichbar",
                                        "Der Datenbankserver hat die Verbindung nicht angenommen"};
    for (const char *text : texts)
        if (m_message.contains(QLatin1String(text), Qt::CaseInsensitive))
            return true;
    return false;
}
