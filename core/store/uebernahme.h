#pragma once

#include "core/store/ergebnis.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class Database;

// Carries the tables of an older installation (or of a gbak backup of one)
// into a new fluv database: every row with its keys, photos byte for byte,
// texts decoded from the character set they were stored in. The source is
// only read.
//
// Older servers often hold texts in columns of character set NONE, written
// as Windows-1252 bytes; read through a UTF8 connection those bytes come out
// as invalid UTF-8, and what is written back goes in as UTF-8 beside them.
// The take-over reads every text as bytes and decodes it itself.
class Uebernahme
{
public:
    enum class RechteRegel {
        // Every name of the old rights table may edit, as under the old
        // program, whatever its flags held.
        Alle,
        // Only names whose W_GEWRECHTE is "J".
        NachFlag,
    };

    struct Optionen
    {
        // How texts in columns without a declared character set (NONE,
        // ASCII) were written; empty: WIN1252.
        QString zeichensatz;
        RechteRegel rechte = RechteRegel::Alle;
        // Rights names (as the login normalises them) that become administrators.
        QStringList verwalter;
        QString benutzer;
        QString passwort;
    };

    struct Tabelle
    {
        QString name;
        qint64 quelle = -1; // -1: the source has no such table
        qint64 ziel = 0;
    };

    struct Ergebnis
    {
        std::vector<Tabelle> tabellen;
        QString quellZeichensatz; // the source's default character set
        int quellDialekt = 3;
        // "GSKGEWAESSER GEWNR=4711, GEWNAME: <reason>" for texts that were not
        // valid in the assumed character set (taken over as decoded).
        QStringList ungueltigeTexte;
        // Dates whose time of day was dropped.
        QStringList geaenderteDaten;
        // Rows the new schema refused, with the reason.
        QStringList nichtUebernommen;
        // "NAME: FLUV_BEARBEITEN" for every role granted.
        QStringList rechte;
        QStringList rechteFehler;
        // Names without an account on the target's server, each with the
        // command that creates it.
        QStringList ohneKonto;
        // Where the source's catalogue differs from the one fluv ships.
        QStringList katalogUnterschiede;
        int hoechsterSchluessel = 0;
        qint64 generator = 0;
        bool befunde() const;
    };

    using Fortschritt = std::function<void(const QString &zeile)>;

    explicit Uebernahme(Optionen optionen);
    void setFortschritt(Fortschritt fortschritt) { m_fortschritt = std::move(fortschritt); }

    // quelle: a gbak backup file or a database; ziel: a database that does
    // not exist yet. Fails with nothing written when the source cannot be
    // read or the target exists or cannot be created; a target this call
    // created and could not fill is removed (a file) or named in the message
    // (a server database).
    ::Ergebnis<Ergebnis> ausfuehren(const QString &quelle, const QString &ziel);

    // The names --zeichensatz accepts, normalised (upper case); nothing for others.
    static std::optional<QString> zeichensatzName(const QString &text);
    // True for a location that names a gbak backup rather than a database.
    static bool istSicherung(const QString &quelle);

    // The rights names that may edit under the rule: every name of RECHTE,
    // or those whose W_GEWRECHTE is "J". Throws DbError.
    static QStringList bearbeiter(Database &db, RechteRegel regel);
    // Whether the database has the program's roles already. Throws DbError.
    static bool rollenVorhanden(Database &db);

    // A German refusal for a database whose program tables hold texts in a
    // character set other than UTF8 (NONE, WIN1252, …): opening it directly
    // would read those bytes wrongly and write UTF-8 beside them. Empty when
    // the database is fine or has no program tables. Throws DbError.
    static QString zeichensatzHinweis(Database &db);

private:
    Ergebnis uebernehmen(const QString &quelle, const QString &ziel);

    struct Lauf;
    Optionen m_optionen;
    Fortschritt m_fortschritt;
};
