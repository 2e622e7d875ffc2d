/*
 * Maps the three rights levels to the server roles FLUV_LESEN, FLUV_BEARBEITEN and FLUV_VERWALTEN,
 * and reads and changes which of them a server user holds. Role lookups go through
 * gewaehrteRollen, which reads the server's privilege table. hoechsteRolle and
 * mitHoechsterRolleVerbinden use it to attach again with the best granted role. stufeSetzen first
 * turns a rights name into a quoted server user name, then grants and revokes roles and updates
 * the RECHTE row in one transaction.
 */
#include "core/store/zugriffsrechte.h"

#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/store/dbfehler.h"
#include "core/store/ravodb_datamodule.h"

namespace {

// Ordered lowest to highest; hoechsteRolle keeps the last match, so this order decides which role
// wins.
const RechteStufe alleStufen[] = {RechteStufe::Lesen, RechteStufe::Bearbeiten, RechteStufe::Verwalten};

bool erlaubtesZeichen(QChar c)
{
    // The separators the login name may carry (see BenutzernameNormalisieren).
    return c.isLetterOrNumber() || QStringLiteral(" _-.@&,/").contains(c);
}

// The program's roles granted to a server user (null: the connected one).
QStringList gewaehrteRollen(Database &db, const QVariant &benutzer)
{
    // A NULL parameter falls back to CURRENT_USER through COALESCE; STARTING WITH 'FLUV_' keeps
    // unrelated roles out, and TRIM strips the padded system names.
    SqlQuery q(db, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$USER_PRIVILEGES\n"
                                  "WHERE RDB$USER = COALESCE(CAST(:BENUTZER AS VARCHAR(63)), CURRENT_USER)\n"
                                  "  AND RDB$USER_TYPE = 8 AND RDB$PRIVILEGE = 'M'\n"
                                  "  AND RDB$RELATION_NAME STARTING WITH 'FLUV_' ORDER BY 1"));
    q.setParam(QStringLiteral("BENUTZER"), benutzer);
    const DataSet r = q.open();
    QStringList rollen;
    for (int i = 0; i < r.recordCount(); ++i)
        rollen << r.value(i, 0).toString();
    return rollen;
}

}

namespace Zugriffsrechte {

QString rolle(RechteStufe stufe)
{
    switch (stufe) {
    case RechteStufe::Lesen:
        return QStringLiteral("FLUV_LESEN");
    case RechteStufe::Bearbeiten:
        return QStringLiteral("FLUV_BEARBEITEN");
    case RechteStufe::Verwalten:
        return QStringLiteral("FLUV_VERWALTEN");
    }
    // Reached only for a value outside the three cases; the caller then gets an empty string.
    return QString();
}

std::optional<RechteStufe> stufeAusText(const QString &text)
{
    // Case and surrounding spaces are ignored, e.g. " Verwalten " gives Verwalten.
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("lesen"))
        return RechteStufe::Lesen;
    if (t == QLatin1String("bearbeiten"))
        return RechteStufe::Bearbeiten;
    if (t == QLatin1String("verwalten"))
        return RechteStufe::Verwalten;
    return std::nullopt;
}

QString serverBenutzer(const QString &rechteName)
{
    // Upper case because the server matches user names without regard to case; e.g. " Mueller "
    // becomes "MUELLER" in double quotes.
    const QString name = rechteName.trimmed().toUpper();
    if (name.isEmpty() || name.size() > 31)
        return QString();
    // A single character outside the allowed set empties the result, which stufeSetzen reports as
    // an unusable name.
    for (const QChar c : name)
        if (!erlaubtesZeichen(c))
            return QString();
    // Only the characters above: the quotes need no escaping.
    return QLatin1Char('"') + name + QLatin1Char('"');
}

void mitHoechsterRolleVerbinden(Database &db, const QString &ort, const QString &benutzer, const QString &passwort,
                                Database::Options optionen)
{
    // The first attach uses the given options; if it throws, nothing below runs.
    db.attach(ort, benutzer, passwort, optionen);
    // A role named by the caller is kept as it is.
    if (!optionen.rolle.isEmpty())
        return;
    QString rolle;
    // A failed lookup leaves rolle empty, so the connection stays as attached, without a role.
    try {
        rolle = hoechsteRolle(db);
    } catch (const DbError &) {
    }
    // Detaches and attaches again with the same location and credentials, only with optionen.rolle
    // set, because a role counts only when the connection names it.
    if (!rolle.isEmpty()) {
        db.detach();
        optionen.rolle = rolle;
        db.attach(ort, benutzer, passwort, optionen);
    }
}

QString hoechsteRolle(Database &db)
{
    // Example: granted FLUV_LESEN and FLUV_VERWALTEN gives FLUV_VERWALTEN, because Verwalten is
    // visited last.
    const QStringList rollen = gewaehrteRollen(db, QVariant());
    QString beste;
    for (RechteStufe stufe : alleStufen)
        if (rollen.contains(rolle(stufe)))
            beste = rolle(stufe);
    return beste;
}

QStringList rollenVon(Database &db, const QString &rechteName)
{
    // Same normalisation as serverBenutzer but unquoted, as the name is compared as a value in
    // RDB$USER.
    return gewaehrteRollen(db, rechteName.trimmed().toUpper());
}

bool darfSchreiben(Database &db)
{
    // SYSDBA and the RDB$ADMIN role always count; otherwise it needs an UPDATE grant on
    // GSKGEWPARTS for the user, the current role or PUBLIC.
    SqlQuery q(db, QStringLiteral(
                       "SELECT CASE WHEN CURRENT_USER = 'SYSDBA' OR CURRENT_ROLE = 'RDB$ADMIN' OR EXISTS (\n"
                       "  SELECT 1 FROM RDB$USER_PRIVILEGES\n"
                       "  WHERE RDB$RELATION_NAME = 'GSKGEWPARTS' AND RDB$PRIVILEGE = 'U'\n"
                       "    AND ((RDB$USER = CURRENT_USER AND RDB$USER_TYPE = 8)\n"
                       "      OR (RDB$USER = CURRENT_ROLE AND RDB$USER_TYPE = 13) OR RDB$USER = 'PUBLIC'))\n"
                       "  THEN 1 ELSE 0 END FROM RDB$DATABASE"));
    const DataSet r = q.open();
    // An empty result counts as no write right.
    return !r.isEmpty() && r.value(0, 0).toInt() == 1;
}

bool stufeSetzen(Database &db, const QString &rechteName, RechteStufe stufe, QString &fehler)
{
    // Checked first, so only a validated name is put into the GRANT and REVOKE text.
    const QString benutzer = serverBenutzer(rechteName);
    if (benutzer.isEmpty()) {
        fehler = QStringLiteral("\"%1\" kann kein Benutzername des Datenbankservers sein "
                                "(höchstens 31 Zeichen: Buchstaben, Ziffern, Leerzeichen und _-.@&,/).")
                     .arg(rechteName);
        return false;
    }
    // The RECHTE row keeps the trimmed name in its own case, while the server name is upper case.
    const QString name = rechteName.trimmed();
    try {
        ScopedTransaction t(db);
        for (RechteStufe s : alleStufen) {
            // Roles and user names are identifiers: no parameters here. Both
            // come from the fixed list above and the checked name.
            const bool erteilen = s == stufe || (stufe == RechteStufe::Verwalten && s == RechteStufe::Bearbeiten);
            SqlQuery g(db, erteilen ? QStringLiteral("GRANT %1 TO USER %2").arg(rolle(s), benutzer)
                                    : QStringLiteral("REVOKE %1 FROM USER %2").arg(rolle(s), benutzer));
            g.execute();
        }
        // J for Bearbeiten and Verwalten, N for Lesen.
        const QString flag = stufe != RechteStufe::Lesen ? QStringLiteral("J") : QStringLiteral("N");
        SqlQuery aendern(db, QStringLiteral("UPDATE RECHTE SET W_GEWRECHTE = :FLAG WHERE NAME = :NAME"));
        aendern.setParam(QStringLiteral("FLAG"), flag);
        aendern.setParam(QStringLiteral("NAME"), name);
        // No row updated means the name has no rights row yet, so one is inserted.
        if (aendern.execute() == 0) {
            SqlQuery neu(db, QStringLiteral("INSERT INTO RECHTE (NAME, V_KATASTER, V_UNTHLTG, W_KATASTER, W_UNTHLTG,\n"
                                            "  W_GEWRECHTE, W_GIS1, W_GIS2, W_GIS3, W_SYSDATEN)\n"
                                            "VALUES (:NAME, 'N', 'N', 'N', 'N', :FLAG, 'N', 'N', 'N', 'N')"));
            neu.setParam(QStringLiteral("NAME"), name);
            neu.setParam(QStringLiteral("FLAG"), flag);
            neu.execute();
        }
        t.commit();
        return true;
    } catch (const DbError &e) {
        fehler = e.message();
        return false;
    }
}

Ergebnis<void> stufeSetzen(TRAVODB_DataModule &dm, const QString &rechteName, RechteStufe stufe)
{
    // A false result becomes a refusal carrying the message written to fehler.
    return abfangen([&]() -> Ergebnis<void> {
        QString fehler;
        if (!stufeSetzen(dm.datenbank(), rechteName, stufe, fehler))
            return abgelehnt(fehler);
        return {};
    });
}

}
