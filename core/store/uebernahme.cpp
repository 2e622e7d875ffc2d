/*
 * Copies the tables of an existing database into a newly created one that carries the current
 * schema, and reports whatever did not come over unchanged. uebernehmen restores a backup first if
 * needed, checks the source, creates the target and installs the schema. One Lauf then works in a
 * fixed order: switch off triggers and free indexes, drop the checkable foreign keys, copy tables
 * in kTabellen order, restore the keys while removing orphans, switch everything back on, advance
 * the generator, grant rights and compare catalogues. Text arrives as raw bytes and is decoded
 * here.
 */
#include "core/store/uebernahme.h"

#include "core/db/database.h"
#include "core/db/sicherung.h"
#include "core/db/sqlquery.h"
#include "core/platform/cp1252.h"
#include "core/platform/platformdirs.h"
#include "core/store/dbfehler.h"
#include "core/store/schemainstaller.h"
#include "core/store/stapeleinfuegung.h"
#include "core/store/zugriffsrechte.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QUuid>

namespace {

// Firebird's numbers for the character sets and field types met here.
constexpr int kNone = 0;
constexpr int kOctets = 1;
constexpr int kAscii = 2;
constexpr int kUnicodeFss = 3;
constexpr int kUtf8 = 4;
constexpr int kIso8859_1 = 21;
constexpr int kWin1252 = 53;

// kTypText is fixed length, so its values arrive padded with spaces; tabelleKopieren strips them
// after decoding.
constexpr int kTypText = 14;
constexpr int kTypVarchar = 37;
constexpr int kTypDatum = 12;
constexpr int kTypZeitstempel = 35;
constexpr int kTypBlob = 261;

// Rows per committed transaction while a table is copied.
constexpr int kGruppe = 5000;
// Cap on the example lines that one catalogue comparison adds to the report.
constexpr int kBeispiele = 20;

// The tables in an order that satisfies the target's foreign key, each with
// the columns that name a row in the report.
struct TabellenArt
{
    const char *name;
    const char *schluessel;
};
// The order matters twice: tabelleKopieren follows it, and verweise only drops a key whose
// referenced table stands earlier in this list, so those rows are in before the key comes back.
// The second string is a comma-separated list of key columns, used to name a row in findings.
const TabellenArt kTabellen[] = {
    {"GSKGLOBALID", "ID"},
    {"GSKTEMPLATE", "UNIQUEID"},
    {"GSKHISTORY", "HISTKEY"},
    {"GSKGEWAESSER", "GEWNR"},
    {"GSKGEWPARTS", "ID"},
    {"GSKDATENSULG", "GEWPARTID,TYPID,TEMPLATEID"},
    {"GSKOBJECT", "ID"},
    {"RECHTE", "NAME"},
};

// A foreign key the take-over checks itself (see Lauf::verweiseLoesen).
struct Fremdschluessel
{
    QString name;
    QString tabelle;
    QString spalte;
    QString bezug;
    QString bezugSpalte;
    QString beiAenderung;
    QString beiLoeschen;
};

// The position of a table in kTabellen, or -1 for a table the take-over does not copy.
int tabellenStelle(const QString &name)
{
    for (int i = 0; i < int(std::size(kTabellen)); ++i)
        if (name == QLatin1String(kTabellen[i].name))
            return i;
    return -1;
}

// Catalogue names are pasted as text into ALTER and DELETE statements. Only upper-case plain
// identifiers pass, so a quoted or mixed-case name is kept out of any list it would have joined.
bool istBezeichner(const QString &name)
{
    static const QRegularExpression bezeichner(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    return bezeichner.match(name).hasMatch();
}

// A row named by its key columns, for a finding.
QString zeilenName(const QString &tabelle, const QStringList &schluessel, const QStringList &namen,
                   const std::vector<QVariant> &werte)
{
    // Key columns that were not copied are skipped without notice. For GSKDATENSULG with all three
    // present, the result reads like "GSKDATENSULG GEWPARTID=5, TYPID=2, TEMPLATEID=9".
    QStringList wo;
    for (const QString &k : schluessel) {
        const qsizetype i = namen.indexOf(k);
        if (i >= 0)
            wo << QStringLiteral("%1=%2").arg(k, werte[size_t(i)].toString());
    }
    return tabelle + QLatin1Char(' ') + wo.join(QStringLiteral(", "));
}

// One column as the system tables describe it. zeichensatz already holds the database default
// where the column declares no character set of its own.
struct Spalte
{
    QString name;
    int typ = 0;
    int unterTyp = 0;
    int laenge = 0;
    int zeichensatz = kNone;
    bool berechnet = false;

    bool istText() const { return typ == kTypText || typ == kTypVarchar; }
    // Sub-type 1 marks a text BLOB. Other BLOBs are copied unchanged, like any non-text column.
    bool istTextBlob() const { return typ == kTypBlob && unterTyp == 1; }
};

std::vector<Spalte> spaltenLesen(Database &db, const QString &tabelle, int vorgabeZeichensatz)
{
    // The columns come in stored position order, with computed ones flagged so callers can leave
    // them out of the INSERTs. TRIM removes the padding of the catalogue's fixed-length name
    // fields.
    SqlQuery q(db, QStringLiteral(
        "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SUB_TYPE, 0), F.RDB$FIELD_LENGTH,\n"
        "  F.RDB$CHARACTER_SET_ID, IIF(F.RDB$COMPUTED_BLR IS NULL, 0, 1)\n"
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE\n"
        "WHERE RF.RDB$RELATION_NAME = :TABELLE ORDER BY RF.RDB$FIELD_POSITION"));
    q.setParam(QStringLiteral("TABELLE"), tabelle);
    const DataSet r = q.open();
    std::vector<Spalte> spalten;
    for (int i = 0; i < r.recordCount(); ++i) {
        Spalte s;
        s.name = r.value(i, 0).toString();
        s.typ = r.value(i, 1).toInt();
        s.unterTyp = r.value(i, 2).toInt();
        s.laenge = r.value(i, 3).toInt();
        // A NULL character set id means the column follows the database default, which the caller
        // passes in (kUtf8 for the target in tabelleKopieren).
        s.zeichensatz = r.value(i, 4).isNull() ? vorgabeZeichensatz : r.value(i, 4).toInt();
        s.berechnet = r.value(i, 5).toInt() != 0;
        spalten.push_back(s);
    }
    return spalten;
}

// Maps a catalogue name, compared trimmed and in upper case, to its number. Any name outside this
// table gives -1, which uebernehmen reports as an unknown database character set.
int zeichensatzNummer(const QString &name)
{
    static const QHash<QString, int> nummern = {
        {QStringLiteral("NONE"), kNone},       {QStringLiteral("OCTETS"), kOctets},
        {QStringLiteral("ASCII"), kAscii},     {QStringLiteral("UNICODE_FSS"), kUnicodeFss},
        {QStringLiteral("UTF8"), kUtf8},       {QStringLiteral("ISO8859_1"), kIso8859_1},
        {QStringLiteral("WIN1252"), kWin1252},
    };
    return nummern.value(name.trimmed().toUpper(), -1);
}

QString zeichensatzText(int nummer)
{
    switch (nummer) {
    case kNone: return QStringLiteral("NONE");
    case kOctets: return QStringLiteral("OCTETS");
    case kAscii: return QStringLiteral("ASCII");
    case kUnicodeFss: return QStringLiteral("UNICODE_FSS");
    case kUtf8: return QStringLiteral("UTF8");
    case kIso8859_1: return QStringLiteral("ISO8859_1");
    case kWin1252: return QStringLiteral("WIN1252");
    }
    // Any other number prints as "Nr. n". uebernehmen recognises an unsupported column set by that
    // prefix and stops before the target is created.
    return QStringLiteral("Nr. %1").arg(nummer);
}

// The default character set from RDB$DATABASE. A database without one counts as NONE, and an
// unlisted name gives -1.
int vorgabeZeichensatz(Database &db)
{
    SqlQuery q(db, QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"));
    const DataSet r = q.open();
    if (r.isEmpty() || r.value(0, 0).isNull())
        return kNone;
    return zeichensatzNummer(r.value(0, 0).toString());
}

// Decodes bytes written in a character set; grund says why they are not
// valid in it (they are decoded all the same, nothing is dropped silently).
QString dekodieren(const QByteArray &bytes, int zeichensatz, QString &grund)
{
    grund.clear();
    switch (zeichensatz) {
    case kWin1252: {
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
                grund = QStringLiteral("Byte 0x%1 ist in WIN1252 nicht belegt").arg(b, 2, 16, QLatin1Char('0'));
                // Only the first offending byte is named. The scan stops there, but the whole byte
                // string is still decoded.
                break;
            }
        }
        return Cp1252::toUnicode(bytes);
    }
    // ISO8859_1 assigns a character to every byte, so this case never sets grund.
    case kIso8859_1:
        return QString::fromLatin1(bytes);
    // Bytes from 0x80 upward are flagged, yet still decoded as Latin-1, so none of the text is
    // lost.
    case kAscii: {
        for (const char c : bytes)
            if (static_cast<unsigned char>(c) >= 0x80) {
                grund = QStringLiteral("Byte 0x%1 ist kein ASCII-Zeichen")
                            .arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'));
                break;
            }
        return QString::fromLatin1(bytes);
    }
    case kUtf8:
    case kUnicodeFss: {
        // QStringDecoder reports through hasError whether any sequence was invalid. The decoded
        // text is returned either way.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(bytes);
        if (decoder.hasError())
            grund = QStringLiteral("keine gültige UTF-8-Folge");
        return text;
    }
    }
    // Any set without its own case ends up here, OCTETS included. The bytes are kept as Latin-1
    // and grund names the set as unknown, so tabelleKopieren reports the column.
    grund = QStringLiteral("unbekannter Zeichensatz");
    return QString::fromLatin1(bytes);
}

bool tabelleDa(Database &db, const QString &name)
{
    SqlQuery q(db, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"));
    q.setParam(QStringLiteral("NAME"), name);
    const DataSet r = q.open();
    return !r.isEmpty() && r.value(0, 0).toInt() > 0;
}

bool einfacherBenutzername(const QString &name)
{
    // Only names of this form are offered as a ready command in kontenPruefen; any other name gets
    // the CREATE USER hint with the name quoted.
    static const QRegularExpression einfach(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    return einfach.match(name).hasMatch();
}

QString katalogText(const QString &pfad)
{
    // A file that cannot be opened gives an empty text. vergleichen skips any table whose CSV has
    // fewer than two rows.
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(datei.readAll());
}

} // namespace

// The state of one take-over: the two connections, plus the options and progress callback borrowed
// from Uebernahme for the length of the run, and the Ergebnis that the steps fill in. uebernehmen
// calls its methods in a fixed order, and the copy relies on triggers, free indexes and the chosen
// keys having been switched off first.
struct Uebernahme::Lauf
{
    Lauf(const Optionen &o, const Fortschritt &f, Database &q, Database &z, int a)
        : optionen(o), fortschritt(f), quelle(q), ziel(z), annahme(a)
    {
    }

    const Optionen &optionen;
    const Fortschritt &fortschritt;
    Database &quelle;
    Database &ziel;
    // The character set assumed for source columns declared NONE or ASCII. It stays WIN1252 unless
    // the options name another of the accepted sets.
    int annahme = kWin1252; // for NONE and ASCII columns
    Ergebnis ergebnis;

    void melden(const QString &text) const
    {
        if (fortschritt)
            fortschritt(text);
    }

    // Every finding is kept. Unlike in vergleichen, no kBeispiele cap applies.
    static void beispiel(QStringList &liste, const QString &zeile) { liste << zeile; }

    qint64 zaehlen(Database &db, const QString &tabelle)
    {
        // The name is one of the fixed table names above.
        SqlQuery q(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabelle));
        const DataSet r = q.open();
        return r.isEmpty() ? 0 : r.value(0, 0).toLongLong();
    }

    // The target's own triggers stamp rows with the loading user and log
    // every insert; the rows come with their history, so they stay off
    // while loading.
    QStringList trigger(bool aktiv)
    {
        // With aktiv true it lists the triggers that are active now. uebernehmen switches exactly
        // those off and later back on, so triggers that were already inactive stay inactive.
        // System triggers and triggers bound to no table are left out.
        SqlQuery q(ziel, QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS\n"
                                        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$RELATION_NAME IS NOT NULL\n"
                                        "  AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = :INAKTIV"));
        q.setParam(QStringLiteral("INAKTIV"), aktiv ? 0 : 1);
        const DataSet r = q.open();
        QStringList namen;
        for (int i = 0; i < r.recordCount(); ++i)
            if (istBezeichner(r.value(i, 0).toString()))
                namen << r.value(i, 0).toString();
        return namen;
    }
    // The indexes that no constraint needs are built once after loading,
    // not row by row.
    QStringList indizes()
    {
        // Indexes that back a constraint are excluded and stay active throughout. Only the others
        // are switched off for the load and rebuilt at the end.
        SqlQuery q(ziel, QStringLiteral("SELECT TRIM(I.RDB$INDEX_NAME) FROM RDB$INDICES I\n"
                                        "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0\n"
                                        "  AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS C\n"
                                        "                  WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME)"));
        const DataSet r = q.open();
        QStringList namen;
        for (int i = 0; i < r.recordCount(); ++i)
            if (istBezeichner(r.value(i, 0).toString()))
                namen << r.value(i, 0).toString();
        return namen;
    }
    // Names come from the target's own catalogue, checked as plain identifiers.
    void schalten(const char *art, const QStringList &namen, bool aktiv)
    {
        // All ALTERs of one list run in a single transaction that is committed after the last one.
        ScopedTransaction t(ziel);
        for (const QString &name : namen)
            ziel.executeImmediate(QStringLiteral("ALTER %1 %2 %3")
                                      .arg(QLatin1String(art), name,
                                           aktiv ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
        t.commit();
    }

    void tabelleKopieren(const TabellenArt &art)
    {
        const QString tabelle = QString::fromLatin1(art.name);
        Tabelle zahl;
        zahl.name = tabelle;
        // A table the source lacks is still listed in the report, with no counts taken and nothing
        // copied.
        if (!tabelleDa(quelle, tabelle)) {
            ergebnis.tabellen.push_back(zahl);
            return;
        }
        zahl.quelle = zaehlen(quelle, tabelle);

        // Source columns without a set of their own fall back to the source database's default.
        // Target columns fall back to UTF8.
        const int vorgabe = vorgabeZeichensatz(quelle);
        const std::vector<Spalte> quellSpalten = spaltenLesen(quelle, tabelle, vorgabe);
        QHash<QString, Spalte> zielSpalten;
        for (const Spalte &s : spaltenLesen(ziel, tabelle, kUtf8))
            if (!s.berechnet)
                zielSpalten.insert(s.name, s);

        // Only columns the target knows by name enter the statements.
        std::vector<Spalte> spalten;
        QStringList auswahl;
        QStringList namen;
        for (const Spalte &s : quellSpalten) {
            // Computed columns, columns the target lacks and ROWVERSION are skipped. The INSERT
            // therefore names only columns present in both databases.
            if (s.berechnet || !zielSpalten.contains(s.name) || s.name == QLatin1String("ROWVERSION"))
                continue;
            // Text is cast to OCTETS so that the stored bytes arrive unconverted and dekodieren
            // alone decides what they mean. The cast keeps the declared length, so no value gets
            // cut.
            if (s.istText())
                auswahl << QStringLiteral("CAST(%1 AS VARCHAR(%2) CHARACTER SET OCTETS)").arg(s.name).arg(s.laenge);
            else if (s.istTextBlob())
                auswahl << QStringLiteral("CAST(%1 AS BLOB SUB_TYPE BINARY)").arg(s.name);
            else
                auswahl << s.name;
            spalten.push_back(s);
            namen << s.name;
        }
        if (spalten.empty()) {
            ergebnis.tabellen.push_back(zahl);
            return;
        }
        const QStringList schluessel = QString::fromLatin1(art.schluessel).split(QLatin1Char(','));

        SqlQuery lesen(quelle, QStringLiteral("SELECT %1 FROM %2").arg(auswahl.join(QStringLiteral(", ")), tabelle));
        // The row's name only for a finding: most rows have none.
        const auto zeilenName = [&](const Stapeleinfuegung::Zeile &werte) {
            return ::zeilenName(tabelle, schluessel, namen, werte);
        };
        // Rows go in through Stapeleinfuegung in the target's open transaction. With the handler
        // set, a block the target refuses is retried row by row, and only rows that fail on their
        // own are reported and left out.
        Stapeleinfuegung schreiben(ziel, tabelle, namen);
        // A row the new schema refuses is reported; the others go in.
        schreiben.einzelnWiederholen([&](const Stapeleinfuegung::Zeile &werte, const DbError &e) {
            ergebnis.nichtUebernommen << zeilenName(werte) + QStringLiteral(": ") + e.message();
        });
        qint64 gelesen = 0;
        // The target commits every kGruppe rows, while the single source read runs on across those
        // commits.
        ziel.startTransaction();
        try {
            lesen.forEachRow([&](const DataSet::Row &zeile) {
                Stapeleinfuegung::Zeile werte;
                werte.reserve(spalten.size());
                QStringList textFunde;
                QStringList datumFunde;
                for (std::size_t i = 0; i < spalten.size(); ++i) {
                    const Spalte &s = spalten[i];
                    QVariant wert = zeile[i];
                    if (!wert.isNull() && (s.istText() || s.istTextBlob())) {
                        // NONE and ASCII columns are decoded with annahme. Every other set is
                        // decoded with the column's own set.
                        const int satz = (s.zeichensatz == kNone || s.zeichensatz == kAscii) ? annahme : s.zeichensatz;
                        QString grund;
                        QString text = dekodieren(wert.toByteArray(), satz, grund);
                        if (s.typ == kTypText) {
                            while (text.endsWith(QLatin1Char(' ')))
                                text.chop(1);
                        }
                        if (!grund.isEmpty())
                            textFunde << QStringLiteral("%1: %2 (%3)").arg(s.name, grund, zeichensatzText(satz));
                        wert = text;
                    } else if (!wert.isNull() && s.typ == kTypZeitstempel
                               && zielSpalten.value(s.name).typ == kTypDatum) {
                        // A TIMESTAMP going into a DATE column keeps only its day. A time other
                        // than midnight is reported, for example "03.05.2001 14:30:00 →
                        // 03.05.2001".
                        const QDateTime zeit = wert.toDateTime();
                        if (zeit.time() != QTime(0, 0))
                            datumFunde << QStringLiteral("%1: %2 → %3")
                                              .arg(s.name, zeit.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                                                   zeit.date().toString(QStringLiteral("dd.MM.yyyy")));
                        wert = zeit.date();
                    }
                    werte.push_back(std::move(wert));
                }
                // Findings are named after the row's key values as decoded, so a key text reads
                // the same as it will in the target.
                for (const QString &f : std::as_const(textFunde))
                    beispiel(ergebnis.ungueltigeTexte, zeilenName(werte) + QStringLiteral(", ") + f);
                for (const QString &f : std::as_const(datumFunde))
                    beispiel(ergebnis.geaenderteDaten, zeilenName(werte) + QStringLiteral(", ") + f);
                schreiben.hinzufuegen(std::move(werte));
                // Every kGruppe-th row flushes the pending block and commits, which keeps each
                // transaction to about kGruppe rows. The progress line then reads like "GSKOBJECT:
                // 10000 von 23456".
                if (++gelesen % kGruppe == 0) {
                    schreiben.schreiben();
                    ziel.commit();
                    ziel.startTransaction();
                    melden(QStringLiteral("%1: %2 von %3").arg(tabelle).arg(gelesen).arg(zahl.quelle));
                }
            });
            // The rows still pending must be written before the last commit, or they would never
            // reach the target.
            schreiben.schreiben();
            ziel.commit();
        } catch (...) {
            // The open target transaction is undone before the failure travels on to uebernehmen,
            // which then removes or abandons the target.
            if (ziel.inTransaction())
                ziel.rollback();
            throw;
        }
        // Rows refused on their own are not counted in geschrieben, so they leave zahl.ziel below
        // zahl.quelle, and befunde reports that.
        zahl.ziel = schreiben.geschrieben();
        melden(QStringLiteral("%1: %2 Zeilen übernommen").arg(tabelle).arg(zahl.ziel));
        ergebnis.tabellen.push_back(zahl);
    }

    // A foreign key looks up every incoming row's partner and adds it to its
    // index one by one. The single-column keys of tables copied after the
    // table they refer to go for the load and come back after it, their
    // index then built once from sorted values. The rows without partner,
    // which the key would have refused one at a time, are reported and
    // removed before it comes back.
    std::vector<Fremdschluessel> verweise()
    {
        // For each foreign key it reads the constraint, its table, the referenced table, both
        // rules, its index and the number of index columns. It also reads the first column of each
        // side's index; for a one-column index, that first column is its only one.
        SqlQuery q(ziel, QStringLiteral(
            "SELECT TRIM(C.RDB$CONSTRAINT_NAME), TRIM(C.RDB$RELATION_NAME), TRIM(P.RDB$RELATION_NAME),\n"
            "  TRIM(R.RDB$UPDATE_RULE), TRIM(R.RDB$DELETE_RULE), TRIM(C.RDB$INDEX_NAME),\n"
            "  (SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS S WHERE S.RDB$INDEX_NAME = C.RDB$INDEX_NAME),\n"
            "  (SELECT MIN(TRIM(S.RDB$FIELD_NAME)) FROM RDB$INDEX_SEGMENTS S WHERE S.RDB$INDEX_NAME = C.RDB$INDEX_NAME),\n"
            "  (SELECT MIN(TRIM(S.RDB$FIELD_NAME)) FROM RDB$INDEX_SEGMENTS S WHERE S.RDB$INDEX_NAME = P.RDB$INDEX_NAME)\n"
            "FROM RDB$RELATION_CONSTRAINTS C\n"
            "JOIN RDB$REF_CONSTRAINTS R ON R.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME\n"
            "JOIN RDB$RELATION_CONSTRAINTS P ON P.RDB$CONSTRAINT_NAME = R.RDB$CONST_NAME_UQ\n"
            "WHERE C.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'"));
        const DataSet r = q.open();
        // RESTRICT is how the catalogue records the default.
        static const QHash<QString, QString> regeln = {
            {QStringLiteral("RESTRICT"), QStringLiteral("NO ACTION")},
            {QStringLiteral("NO ACTION"), QStringLiteral("NO ACTION")},
            {QStringLiteral("CASCADE"), QStringLiteral("CASCADE")},
            {QStringLiteral("SET NULL"), QStringLiteral("SET NULL")},
            {QStringLiteral("SET DEFAULT"), QStringLiteral("SET DEFAULT")},
        };
        std::vector<Fremdschluessel> liste;
        for (int i = 0; i < r.recordCount(); ++i) {
            Fremdschluessel f;
            f.name = r.value(i, 0).toString();
            f.tabelle = r.value(i, 1).toString();
            f.bezug = r.value(i, 2).toString();
            // A rule missing from the map gives an empty string, and that alone keeps the key out
            // of the list.
            f.beiAenderung = regeln.value(r.value(i, 3).toString());
            f.beiLoeschen = regeln.value(r.value(i, 4).toString());
            const QString index = r.value(i, 5).toString();
            f.spalte = r.value(i, 7).toString();
            f.bezugSpalte = r.value(i, 8).toString();
            const int stelle = tabellenStelle(f.tabelle);
            const int bezugStelle = tabellenStelle(f.bezug);
            // Anything else keeps checking row by row. The engine names a
            // key's index after the key (or RDB$FOREIGNn): one named apart
            // would not come back as it was.
            if (r.value(i, 6).toInt() == 1 && stelle >= 0 && bezugStelle >= 0 && bezugStelle < stelle
                && (index == f.name || index.startsWith(QLatin1String("RDB$FOREIGN"))) && !f.beiAenderung.isEmpty()
                && !f.beiLoeschen.isEmpty()
                && istBezeichner(f.name) && istBezeichner(f.spalte) && istBezeichner(f.bezugSpalte))
                liste.push_back(f);
        }
        return liste;
    }

    // Names from the target's own catalogue (checked above) and the fixed tables.
    void verweiseLoesen(const std::vector<Fremdschluessel> &liste)
    {
        // All chosen keys are dropped in one transaction before any table is copied. The same list
        // recreates them in verweiseKnuepfen.
        ScopedTransaction t(ziel);
        for (const Fremdschluessel &f : liste)
            ziel.executeImmediate(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(f.tabelle, f.name));
        t.commit();
    }

    void verweiseKnuepfen(const std::vector<Fremdschluessel> &liste)
    {
        // A key that fails with no orphans found, or fails again after they are gone, ends the run
        // with the engine's error.
        for (const Fremdschluessel &f : liste) {
            // Adding the key checks every row anyway: the rows without
            // partner are looked for only when it fails.
            try {
                verweisAnlegen(f);
                continue;
            } catch (const DbError &e) {
                if (e.isConnectionLost() || waisenEntfernen(f) == 0)
                    throw;
            }
            verweisAnlegen(f);
        }
    }

    void verweisAnlegen(const Fremdschluessel &f)
    {
        // The key is recreated with the name, columns and rules read from the catalogue, so it
        // matches the one that was dropped.
        ScopedTransaction t(ziel);
        ziel.executeImmediate(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 FOREIGN KEY (%3) REFERENCES %4 (%5) "
                                             "ON UPDATE %6 ON DELETE %7")
                                  .arg(f.tabelle, f.name, f.spalte, f.bezug, f.bezugSpalte, f.beiAenderung,
                                       f.beiLoeschen));
        t.commit();
    }

    // Reports and removes the rows the key would have refused; their number.
    qint64 waisenEntfernen(const Fremdschluessel &f)
    {
        // NULL references count as valid, just as they do for the key itself. With spalte X, bezug
        // T and bezugSpalte Y, the condition reads "C.X IS NOT NULL AND NOT EXISTS (SELECT 1 FROM
        // T P WHERE P.Y = C.X)".
        const QString ohnePartner = QStringLiteral("C.%1 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM %2 P WHERE P.%3 = C.%1)")
                                        .arg(f.spalte, f.bezug, f.bezugSpalte);
        // verweise only keeps keys on tables in kTabellen, so this lookup never gets -1.
        const QStringList schluessel =
            QString::fromLatin1(kTabellen[tabellenStelle(f.tabelle)].schluessel).split(QLatin1Char(','));
        // The key columns come first and the referencing column last, so zeile.back() below is the
        // reference that has no partner.
        const QStringList namen = QStringList(schluessel) << f.spalte;
        ScopedTransaction t(ziel);
        SqlQuery waisen(ziel, QStringLiteral("SELECT C.%1 FROM %2 C WHERE %3")
                                  .arg(namen.join(QStringLiteral(", C.")), f.tabelle, ohnePartner));
        qint64 anzahl = 0;
        waisen.forEachRow([&](const DataSet::Row &zeile) {
            ++anzahl;
            ergebnis.nichtUebernommen << QStringLiteral("%1: verweist auf %2 %3=%4, die es nicht gibt")
                                             .arg(zeilenName(f.tabelle, schluessel, namen, zeile), f.bezug,
                                                  f.bezugSpalte, zeile.back().toString());
        });
        if (anzahl > 0) {
            // The DELETE uses the same condition as the listing, so the rows removed are the ones
            // just reported.
            ziel.executeImmediate(QStringLiteral("DELETE FROM %1 C WHERE %2").arg(f.tabelle, ohnePartner));
            // The table's row count in the report drops by the rows removed, so befunde sees the
            // difference from the source.
            for (Tabelle &zahl : ergebnis.tabellen)
                if (zahl.name == f.tabelle)
                    zahl.ziel -= anzahl;
        }
        t.commit();
        return anzahl;
    }

    // An empty result or a NULL gives 0, which is what MAX returns over an empty table.
    qint64 hoechsterWert(Database &db, const QString &sql)
    {
        SqlQuery q(db, sql);
        const DataSet r = q.open();
        return r.isEmpty() ? 0 : r.value(0, 0).toLongLong();
    }

    // New keys continue beyond every key taken over and beyond what the old
    // generator had handed out already.
    void generatorSetzen()
    {
        // Example: highest copied ID 500, old generator at 620, new generator at 0. The step is
        // then 620, and the generator ends at 620.
        qint64 hoechster = std::max(hoechsterWert(ziel, QStringLiteral("SELECT MAX(ID) FROM GSKGEWPARTS")),
                                    hoechsterWert(ziel, QStringLiteral("SELECT MAX(ID) FROM GSKOBJECT")));
        // Records the highest key taken over, before the old generator's value is added in.
        ergebnis.hoechsterSchluessel = int(hoechster);
        // A source without GEN_GSK_ID contributes only its copied keys.
        SqlQuery gen(quelle, QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_GSK_ID'"));
        const DataSet da = gen.open();
        if (!da.isEmpty() && da.value(0, 0).toInt() > 0)
            hoechster = std::max(hoechster, hoechsterWert(quelle, QStringLiteral("SELECT GEN_ID(GEN_GSK_ID, 0) FROM RDB$DATABASE")));
        const qint64 jetzt = hoechsterWert(ziel, QStringLiteral("SELECT GEN_ID(GEN_GSK_ID, 0) FROM RDB$DATABASE"));
        SqlQuery weiter(ziel, QStringLiteral("SELECT GEN_ID(GEN_GSK_ID, CAST(:SCHRITT AS BIGINT)) FROM RDB$DATABASE"));
        // The step is never negative, so a target generator that is already further on stays where
        // it is. GEN_ID with that step answers the new value, and the report keeps it.
        weiter.setParam(QStringLiteral("SCHRITT"), qlonglong(std::max<qint64>(0, hoechster - jetzt)));
        const DataSet r = weiter.open();
        ergebnis.generator = r.isEmpty() ? 0 : r.value(0, 0).toLongLong();
    }

    void rechteVergeben(const QString &zielOrt)
    {
        // namen collects every name in RECHTE, and then the administrators, for the account check
        // at the end.
        QStringList namen = Uebernahme::bearbeiter(ziel, RechteRegel::Alle);
        for (const QString &name : Uebernahme::bearbeiter(ziel, optionen.rechte)) {
            // Administrators are skipped here because the loop below grants them the Verwalten
            // level.
            if (optionen.verwalter.contains(name.trimmed(), Qt::CaseInsensitive))
                continue;
            QString fehler;
            if (Zugriffsrechte::stufeSetzen(ziel, name, RechteStufe::Bearbeiten, fehler))
                ergebnis.rechte << QStringLiteral("%1: %2").arg(name, Zugriffsrechte::rolle(RechteStufe::Bearbeiten));
            else
                ergebnis.rechteFehler << QStringLiteral("%1: %2").arg(name, fehler);
        }
        for (const QString &name : optionen.verwalter) {
            QString fehler;
            if (Zugriffsrechte::stufeSetzen(ziel, name, RechteStufe::Verwalten, fehler))
                ergebnis.rechte << QStringLiteral("%1: %2").arg(name, Zugriffsrechte::rolle(RechteStufe::Verwalten));
            else
                ergebnis.rechteFehler << QStringLiteral("%1: %2").arg(name, fehler);
            // An administrator missing from RECHTE still needs an account, so the name joins the
            // list for the check.
            if (!namen.contains(name, Qt::CaseInsensitive))
                namen << name;
        }
        // An embedded target has no server accounts to check.
        if (!DatenbankSicherung::dienstFuer(zielOrt).eingebettet)
            kontenPruefen(zielOrt, namen);
    }

    // Passwords cannot move with the database: every name needs its account
    // on the new server.
    void kontenPruefen(const QString &zielOrt, const QStringList &namen)
    {
        QSet<QString> konten;
        try {
            // The server may refuse to list its accounts. That is reported once, and the check
            // ends without further entries.
            SqlQuery q(ziel, QStringLiteral("SELECT TRIM(SEC$USER_NAME) FROM SEC$USERS"));
            const DataSet r = q.open();
            for (int i = 0; i < r.recordCount(); ++i)
                konten.insert(r.value(i, 0).toString().toUpper());
        } catch (const DbError &e) {
            ergebnis.rechteFehler << QStringLiteral("Benutzerkonten des Servers nicht lesbar: %1").arg(e.message());
            return;
        }
        for (const QString &name : namen) {
            // Names are compared trimmed and in upper case, matching how konten was filled.
            const QString konto = name.trimmed().toUpper();
            if (konten.contains(konto))
                continue;
            if (einfacherBenutzername(konto))
                ergebnis.ohneKonto << QStringLiteral("fluvdb adduser %1 %2").arg(zielOrt, konto);
            else
                ergebnis.ohneKonto << QStringLiteral("%1: in isql-fb als Eigentümer: CREATE USER \"%1\" PASSWORD '…'")
                                          .arg(konto);
        }
    }

    void katalogVergleichen()
    {
        // The program's own catalogue copies, read from its resources, are compared with the rows
        // just copied into the target.
        const QList<QStringList> globals = SchemaInstaller::parseCsv(katalogText(QStringLiteral(":/db/gskglobalid.csv")));
        const QList<QStringList> templates = SchemaInstaller::parseCsv(katalogText(QStringLiteral(":/db/gsktemplate.csv")));
        vergleichen(QStringLiteral("GSKGLOBALID"), QStringLiteral("ID, KURZTEXT, ANZ, ART, LMR, MATH, ABW"), globals);
        vergleichen(QStringLiteral("GSKTEMPLATE"),
                    QStringLiteral("UNIQUEID, ID, TYPID, BESCHREIBUNG, VORGABE, WERT_L, WERT_M, WERT_R, KEINEDATEN, GESPERRT"),
                    templates);
    }

    void vergleichen(const QString &tabelle, const QString &spaltenText, const QList<QStringList> &csv)
    {
        // A CSV without data rows, or without one of the listed columns, is skipped without any
        // finding.
        if (csv.size() < 2)
            return;
        const QStringList spalten = spaltenText.split(QStringLiteral(", "));
        const QStringList kopf = csv.first();
        QList<int> index;
        for (const QString &s : spalten)
            index << int(kopf.indexOf(s));
        if (index.contains(-1))
            return;
        QHash<QString, QStringList> eigene;
        for (int r = 1; r < csv.size(); ++r) {
            QStringList werte;
            for (int i : std::as_const(index))
                werte << csv[r].value(i).trimmed();
            // The first listed column is the key. If the CSV repeats a key, its last row wins.
            eigene.insert(werte.first(), werte);
        }
        // The column names are the fixed lists above.
        SqlQuery q(ziel, QStringLiteral("SELECT %1 FROM %2").arg(spaltenText, tabelle));
        const DataSet d = q.open();
        int anders = 0;
        int nurHier = 0;
        QSet<QString> gesehen;
        QStringList beispiele;
        for (int r = 0; r < d.recordCount(); ++r) {
            QStringList werte;
            for (int c = 0; c < spalten.size(); ++c)
                werte << (d.value(r, c).isNull() ? QString() : d.value(r, c).toString());
            gesehen.insert(werte.first());
            const auto it = eigene.constFind(werte.first());
            if (it == eigene.constEnd()) {
                ++nurHier;
                if (beispiele.size() < kBeispiele)
                    beispiele << QStringLiteral("  %1 %2=%3 nur in der Quelle").arg(tabelle, spalten.first(), werte.first());
                continue;
            }
            // Only the first differing column of a row is counted and shown, so anders counts
            // rows, not fields.
            for (int c = 1; c < spalten.size(); ++c)
                if (werte[c] != it.value()[c]) {
                    ++anders;
                    if (beispiele.size() < kBeispiele)
                        beispiele << QStringLiteral("  %1 %2=%3, %4: \"%5\" (fluv: \"%6\")")
                                         .arg(tabelle, spalten.first(), werte.first(), spalten[c], werte[c], it.value()[c]);
                    break;
                }
        }
        int fehlt = 0;
        for (auto it = eigene.constBegin(); it != eigene.constEnd(); ++it)
            if (!gesehen.contains(it.key())) {
                ++fehlt;
                if (beispiele.size() < kBeispiele)
                    beispiele << QStringLiteral("  %1 %2=%3 fehlt in der Quelle").arg(tabelle, spalten.first(), it.key());
            }
        if (anders + nurHier + fehlt == 0)
            return;
        // One summary line is followed by the examples, which are capped at kBeispiele in total
        // across all three kinds.
        ergebnis.katalogUnterschiede << QStringLiteral("%1: %2 Zeilen anders, %3 nur in der Quelle, %4 fehlen gegenüber fluvs Katalog")
                                            .arg(tabelle).arg(anders).arg(nurHier).arg(fehlt);
        ergebnis.katalogUnterschiede << beispiele;
    }
};

bool Uebernahme::Ergebnis::befunde() const
{
    bool tabellenAnders = false;
    for (const Tabelle &t : tabellen)
        tabellenAnders = tabellenAnders || (t.quelle >= 0 && t.quelle != t.ziel);
    return tabellenAnders || !ungueltigeTexte.isEmpty() || !geaenderteDaten.isEmpty() || !nichtUebernommen.isEmpty()
           || !rechteFehler.isEmpty() || !ohneKonto.isEmpty() || !katalogUnterschiede.isEmpty();
}

Uebernahme::Uebernahme(Optionen optionen) : m_optionen(std::move(optionen)) {}

// Only these five names are accepted as the assumed set, so NONE and OCTETS cannot be chosen.
std::optional<QString> Uebernahme::zeichensatzName(const QString &text)
{
    const QString name = text.trimmed().toUpper();
    static const QStringList bekannt = {QStringLiteral("WIN1252"), QStringLiteral("ISO8859_1"), QStringLiteral("UTF8"),
                                        QStringLiteral("UNICODE_FSS"), QStringLiteral("ASCII")};
    if (bekannt.contains(name))
        return name;
    return std::nullopt;
}

bool Uebernahme::istSicherung(const QString &quelle)
{
    const QString endung = QFileInfo(quelle).suffix().toLower();
    // The extension alone decides, compared in lower case: "FBK" and "gbk" both count as backups.
    return endung == QLatin1String("fbk") || endung == QLatin1String("gbk");
}

QStringList Uebernahme::bearbeiter(Database &db, RechteRegel regel)
{
    SqlQuery q(db, QStringLiteral("SELECT NAME, W_GEWRECHTE FROM RECHTE ORDER BY NAME"));
    const DataSet r = q.open();
    QStringList namen;
    for (int i = 0; i < r.recordCount(); ++i) {
        const QString flag = r.value(i, 1).toString();
        // Unless regel is Alle, a name is taken only if W_GEWRECHTE holds "J" or "j". Names come
        // in NAME order.
        if (regel == RechteRegel::Alle || flag == QLatin1String("J") || flag == QLatin1String("j"))
            namen << r.value(i, 0).toString();
    }
    return namen;
}

bool Uebernahme::rollenVorhanden(Database &db)
{
    SqlQuery q(db, QStringLiteral("SELECT COUNT(*) FROM RDB$ROLES WHERE RDB$ROLE_NAME = 'FLUV_BEARBEITEN'"));
    const DataSet r = q.open();
    return !r.isEmpty() && r.value(0, 0).toInt() > 0;
}

QString Uebernahme::zeichensatzHinweis(Database &db)
{
    // The result lists text columns of the copied tables stored in a set other than UTF8,
    // UNICODE_FSS or OCTETS. The message names the first three; with five affected columns, for
    // example, it adds " und 2 weitere Spalten".
    const int vorgabe = vorgabeZeichensatz(db);
    QStringList betroffen;
    for (const TabellenArt &art : kTabellen) {
        for (const Spalte &s : spaltenLesen(db, QString::fromLatin1(art.name), vorgabe)) {
            if (s.berechnet || !(s.istText() || s.istTextBlob()))
                continue;
            if (s.zeichensatz != kUtf8 && s.zeichensatz != kUnicodeFss && s.zeichensatz != kOctets)
                betroffen << QStringLiteral("%1.%2 (%3)").arg(QString::fromLatin1(art.name), s.name,
                                                               zeichensatzText(s.zeichensatz));
        }
    }
    if (betroffen.isEmpty())
        return QString();
    return QStringLiteral("Die Datenbank %1 speichert Texte nicht in UTF8 (%2%3). fluv würde sie falsch lesen und "
                          "Umlaute anders schreiben als die vorhandenen. Bitte die Datenbank mit \"fluvdb uebernehmen\" "
                          "in eine neue fluv-Datenbank übernehmen (siehe docs/migration.md).")
        .arg(db.location(), betroffen.mid(0, 3).join(QStringLiteral(", ")),
             betroffen.size() > 3 ? QStringLiteral(" und %1 weitere Spalten").arg(betroffen.size() - 3) : QString());
}

Uebernahme::Ergebnis Uebernahme::uebernehmen(const QString &quelleOrt, const QString &zielOrt)
{
    int annahme = kWin1252;
    if (!m_optionen.zeichensatz.isEmpty()) {
        const std::optional<QString> name = zeichensatzName(m_optionen.zeichensatz);
        if (!name)
            throw DbError(QStringLiteral("Unbekannter Zeichensatz \"%1\": WIN1252, ISO8859_1, UTF8, UNICODE_FSS oder ASCII.")
                              .arg(m_optionen.zeichensatz));
        annahme = zeichensatzNummer(*name);
    }
    // For a file target, an existing file is refused before anything else happens, so the removal
    // on failure below can only ever hit a file this run created.
    const bool zielDatei = DatenbankSicherung::dienstFuer(zielOrt).eingebettet;
    if (zielDatei && QFileInfo::exists(zielOrt))
        throw DbError(QStringLiteral("%1 existiert bereits; die Übernahme legt nur eine neue Datenbank an, "
                                     "die Datei bleibt unverändert.").arg(zielOrt));

    // A backup is restored into a private file first; the source file itself
    // is only read.
    QString gelesen = quelleOrt;
    QString zwischendatei;
    // Removes the restored temporary file on every way out, success or exception. It is declared
    // before quelle, so its destructor runs after quelle's.
    struct Aufraeumen
    {
        QString datei;
        ~Aufraeumen()
        {
            if (!datei.isEmpty())
                QFile::remove(datei);
        }
    } aufraeumen;
    if (istSicherung(quelleOrt)) {
        if (!QFileInfo(quelleOrt).isFile())
            throw DbError(QStringLiteral("Die Sicherung %1 gibt es nicht.").arg(quelleOrt));
        // A random name in the private temporary directory keeps runs apart from each other.
        zwischendatei = PlatformDirs::privateTempDirectory() + QStringLiteral("uebernahme-%1.fdb")
                                                                 .arg(QUuid::createUuid().toString(QUuid::Id128));
        aufraeumen.datei = zwischendatei;
        if (m_fortschritt)
            m_fortschritt(QStringLiteral("Sicherung %1 wird zurückgelesen …").arg(quelleOrt));
        DatenbankSicherung sicherung(m_optionen.benutzer, m_optionen.passwort);
        sicherung.restore(QFileInfo(quelleOrt).absoluteFilePath(), zwischendatei);
        gelesen = zwischendatei;
    }

    Database quelle;
    quelle.attach(gelesen, m_optionen.benutzer, m_optionen.passwort);
    {
        // Without these two tables the source is refused before the target is created.
        if (!tabelleDa(quelle, QStringLiteral("GSKGEWAESSER")) || !tabelleDa(quelle, QStringLiteral("GSKGEWPARTS")))
            throw DbError(QStringLiteral("%1 enthält die Tabellen GSKGEWAESSER und GSKGEWPARTS nicht; nichts übernommen.")
                              .arg(quelleOrt));
        const int vorgabe = vorgabeZeichensatz(quelle);
        // -1 means zeichensatzNummer did not know the default set's name.
        if (vorgabe < 0)
            throw DbError(QStringLiteral("Der Zeichensatz der Datenbank %1 ist der Übernahme unbekannt.").arg(quelleOrt));
        // A text column with a set that dekodieren has no case for (OCTETS excepted) stops the run
        // here, while nothing has been created yet.
        for (const TabellenArt &art : kTabellen)
            for (const Spalte &s : spaltenLesen(quelle, QString::fromLatin1(art.name), vorgabe))
                if ((s.istText() || s.istTextBlob()) && s.zeichensatz != kOctets && zeichensatzText(s.zeichensatz).startsWith(QLatin1String("Nr.")))
                    throw DbError(QStringLiteral("Die Spalte %1.%2 hat einen Zeichensatz (%3), den die Übernahme nicht "
                                                 "kennt; nichts übernommen.")
                                      .arg(QString::fromLatin1(art.name), s.name, zeichensatzText(s.zeichensatz)));
    }

    Database ziel;
    ziel.create(zielOrt, m_optionen.benutzer, m_optionen.passwort);
    DatenbankSicherung dienst(m_optionen.benutzer, m_optionen.passwort);
    try {
        // A bulk load runs several times faster without a forced write of
        // every page, and so does installing the schema with its many
        // commits; the database is new and removed if the load fails.
        bool asynchron = false;
        // The target is detached so its write mode can be changed, then attached again. If the
        // change fails, the load just runs with forced writes, and asynchron stays false.
        ziel.detach();
        try {
            dienst.schreibModusSetzen(zielOrt, false);
            asynchron = true;
        } catch (const DbError &) {
        }
        ziel.attach(zielOrt, m_optionen.benutzer, m_optionen.passwort);
        SchemaInstaller::installSchema(ziel);
        Lauf lauf(m_optionen, m_fortschritt, quelle, ziel, annahme);
        {
            // The source's SQL dialect and default set are read for the report only.
            SqlQuery q(quelle, QStringLiteral("SELECT MON$SQL_DIALECT, TRIM(COALESCE(RDB$CHARACTER_SET_NAME, 'NONE')) "
                                              "FROM MON$DATABASE CROSS JOIN RDB$DATABASE"));
            const DataSet r = q.open();
            lauf.ergebnis.quellDialekt = r.value(0, 0).toInt();
            lauf.ergebnis.quellZeichensatz = r.value(0, 1).toString();
        }
        // The lists are read before anything is switched off, so exactly these names are switched
        // back on later.
        const QStringList trigger = lauf.trigger(true);
        const QStringList indizes = lauf.indizes();
        const std::vector<Fremdschluessel> verweise = lauf.verweise();
        lauf.schalten("TRIGGER", trigger, false);
        lauf.schalten("INDEX", indizes, false);
        lauf.verweiseLoesen(verweise);
        for (const TabellenArt &art : kTabellen)
            lauf.tabelleKopieren(art);
        lauf.melden(QStringLiteral("Verweise werden geprüft …"));
        // Keys come back only after every table is in, so the rows they refer to exist by then.
        lauf.verweiseKnuepfen(verweise);
        lauf.melden(QStringLiteral("Indizes werden aufgebaut …"));
        // Indexes are rebuilt after the keys, and triggers return last, so nothing the load
        // inserted is stamped or logged by them.
        lauf.schalten("INDEX", indizes, true);
        lauf.schalten("TRIGGER", trigger, true);
        lauf.generatorSetzen();
        lauf.rechteVergeben(zielOrt);
        lauf.katalogVergleichen();
        // Forced writes are restored only if they were switched off, and only after detaching,
        // just as when they were switched off.
        if (asynchron) {
            ziel.detach();
            dienst.schreibModusSetzen(zielOrt, true);
        }
        return lauf.ergebnis;
    } catch (const DbError &e) {
        if (ziel.isConnected())
            ziel.detach();
        // A file target is deleted. A server target can only be reported, so the user must drop
        // it.
        if (zielDatei) {
            QFile::remove(zielOrt);
            throw DbError(QStringLiteral("%1 Die angefangene Datenbank %2 wurde wieder entfernt.").arg(e.message(), zielOrt));
        }
        throw DbError(QStringLiteral("%1 Die angefangene Datenbank %2 ist unvollständig; bitte auf dem Server löschen.")
                          .arg(e.message(), zielOrt));
    } catch (...) {
        // Whatever else ends the run (memory) leaves no half database behind either.
        try {
            if (ziel.isConnected())
                ziel.detach();
        } catch (...) {
        }
        if (zielDatei)
            QFile::remove(zielOrt);
        throw;
    }
}

::Ergebnis<Uebernahme::Ergebnis> Uebernahme::ausfuehren(const QString &quelle, const QString &ziel)
{
    // Runs uebernehmen through abfangen, so its failure is answered as an ::Ergebnis.
    return abfangen([&] { return uebernehmen(quelle, ziel); });
}
