/*
 * Handles delivery packages: separate database files that hold water bodies, sections, objects and
 * the catalogue, plus a header row (GSKPAKET) and one recorded state per row (GSKPAKETSTAND).
 * Opening a package first checks the file, then compares each piece of code it holds with what the
 * program's own schema installer produces, and refuses anything foreign. Rows travel as Felder
 * built from the stored columns the database catalogue lists, and are compared by SHA-256
 * checksums over type-tagged canonical bytes. Speicher reads and writes these rows on one
 * database, keeping prepared statements and gathering single values into block inserts until a
 * later call needs them written.
 */
#include "core/store/lieferpaket.h"

#include "core/db/database.h"
#include "core/db/dberror.h"
#include "core/db/sqlquery.h"
#include "core/db/fehlertexte.h"
#include "core/platform/anmeldedaten.h"
#include "core/store/dbfehler.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/schemainstaller.h"
#include "core/store/stapeleinfuegung.h"
#include "core/store/zugriffsrechte.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <map>
#include <memory>

#include <sys/stat.h>

namespace Lieferpaket {

namespace {

// Current data are the rows without an archive key, asked for with a negative key. HISTKEY -1
// matches rows whose HISTKEY is NULL; 7 matches only rows with HISTKEY 7.
const char *const kArchivFilter = "((P.HISTKEY = :HISTKEY) OR (P.HISTKEY IS NULL AND :HISTKEY < 0))";

// Set by the database, not by whoever edits the row.
const QStringList &gewaesserStempel()
{
    // These columns are left out of a water body's Felder, its checksum, and every insert or
    // update of it.
    static const QStringList s{QStringLiteral("ROWVERSION"), QStringLiteral("ANGELEGT"), QStringLiteral("ANGELEGTAM"),
                               QStringLiteral("BEARBEITET"), QStringLiteral("BEARBEITETAM")};
    return s;
}

QStringList gespeicherteSpalten(Database &db, const QString &tabelle)
{
    // Leaves out computed columns, which cannot be written, and keeps the table's column order.
    SqlQuery q(db, QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
                                  "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                  "WHERE RF.RDB$RELATION_NAME = :TABELLE AND F.RDB$COMPUTED_BLR IS NULL "
                                  "ORDER BY RF.RDB$FIELD_POSITION"));
    q.setParam(QStringLiteral("TABELLE"), tabelle);
    // The names are later spliced into statement text, so only an upper-case letter followed by up
    // to 62 upper-case letters, digits or underscores passes.
    static const QRegularExpression bezeichner(QStringLiteral("^[A-Z][A-Z0-9_]{0,62}$"));
    QStringList spalten;
    const DataSet zeilen = q.open();
    for (const DataSet::Row &r : zeilen.rows()) {
        const QString name = r[0].toString();
        // Names come from the database's own catalogue; anything unusual is
        // refused rather than put into a statement.
        if (!bezeichner.match(name).hasMatch())
            throw DbError(QStringLiteral("Ungewöhnlicher Spaltenname %1 in %2.").arg(name, tabelle));
        spalten << name;
    }
    // No stored column at all means the table is not there.
    if (spalten.isEmpty())
        throw DbError(QStringLiteral("Die Tabelle %1 fehlt in der Datenbank %2.").arg(tabelle, db.location()));
    return spalten;
}

// Column names are upper-cased as keys, and names in ohne are skipped.
Felder felderAus(const DataSet &zeilen, int zeile, const QStringList &ohne = {})
{
    Felder f;
    for (int c = 0; c < zeilen.columnCount(); ++c) {
        const QString name = zeilen.columns()[c].toUpper();
        if (!ohne.contains(name))
            f.insert(name, zeilen.value(zeile, c));
    }
    return f;
}

// One value as bytes that tell types apart and survive a round trip
// through the database unchanged.
QByteArray kanonisch(const QVariant &v)
{
    // Invalid and NULL give the same bytes, so a missing field and a NULL field compare equal.
    if (!v.isValid() || v.isNull())
        return QByteArrayLiteral("N");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        // The letter before the value keeps types apart: 3 as an integer gives I3, as a double D3,
        // as text S3.
        return "I" + QByteArray::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits bring any double back unchanged, so two doubles give equal bytes
        // only when they are equal.
        return "D" + QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return "T" + v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QDateTime:
        return "Z" + v.toDateTime().toString(Qt::ISODateWithMs).toLatin1();
    case QMetaType::QByteArray:
        return "B" + v.toByteArray();
    case QMetaType::Bool:
        return v.toBool() ? QByteArrayLiteral("W1") : QByteArrayLiteral("W0");
    default:
        return "S" + v.toString().toUtf8();
    }
}

void hinzufuegen(QCryptographicHash &h, const Felder &f)
{
    // For each field this adds the name, a separator, the length of the value's bytes, a
    // separator, the bytes and an end byte. A field HP1 holding 2.5 adds HP1, 4 (the length of
    // D2.5) and D2.5.
    for (auto it = f.cbegin(); it != f.cend(); ++it) {
        const QByteArray wert = kanonisch(it.value());
        h.addData(it.key().toUtf8());
        h.addData(QByteArrayView("\x1f", 1));
        // Length first, so that no value can run into the next one.
        h.addData(QByteArray::number(wert.size()));
        h.addData(QByteArrayView("\x1f", 1));
        h.addData(wert);
        h.addData(QByteArrayView("\x1e", 1));
    }
}

} // namespace

QString wertAnzeige(const QVariant &v, int nachkommastellen)
{
    // NULL shows a dash. Doubles use German decimal commas with the given number of decimals,
    // dates show as dd.MM.yyyy, and byte arrays show only their size.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("–");
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QLocale(QLocale::German).toString(v.toDouble(), 'f', nachkommastellen);
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QByteArray:
        return QStringLiteral("%1 Bytes").arg(v.toByteArray().size());
    default: {
        // Long enough for a remark to be read; a report line stays a line.
        const QString t = v.toString().simplified();
        // A 250-character text, for example, shows its first 200 characters and an ellipsis.
        return t.size() > 200 ? t.left(200) + QStringLiteral("…") : t;
    }
    }
}

QString wertePaarAnzeige(const QVariant &links, const QVariant &rechts)
{
    // The grids' three decimals, unless they hide the difference.
    QString l = wertAnzeige(links, 3);
    QString r = wertAnzeige(rechts, 3);
    // When three decimals hide a real difference, doubles are shown with 12 significant digits
    // instead. 1.0004 against 1.0001 both read 1,000 and become 1,0004 → 1,0001.
    if (l == r && kanonisch(links) != kanonisch(rechts)) {
        l = links.typeId() == QMetaType::Double ? QLocale(QLocale::German).toString(links.toDouble(), 'g', 12) : l;
        r = rechts.typeId() == QMetaType::Double ? QLocale(QLocale::German).toString(rechts.toDouble(), 'g', 12) : r;
    }
    return l + QStringLiteral(" → ") + r;
}

namespace {

QString spaltenText(const QStringList &spalten, const QString &vorsatz = QString())
{
    // Prefixes each name and joins them with commas: A and B with ":" give ":A, :B".
    QStringList teile;
    for (const QString &s : spalten)
        teile << vorsatz + s;
    return teile.join(QStringLiteral(", "));
}

void zeilenKopieren(Database &quelle, Database &ziel, const QString &tabelle, const QString &ordnung)
{
    // The column list comes from the target, so the source must have every stored column the
    // target has; further source columns are not copied.
    const QStringList spalten = gespeicherteSpalten(ziel, tabelle);
    SqlQuery lesen(quelle, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(spaltenText(spalten), tabelle, ordnung));
    SqlQuery schreiben(ziel, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(tabelle, spaltenText(spalten), spaltenText(spalten, QStringLiteral(":"))));
    // Each source row becomes one insert, with parameters set by column position.
    lesen.forEachRow([&](const DataSet::Row &r) {
        for (int c = 0; c < spalten.size(); ++c)
            schreiben.setParam(spalten[c], r[size_t(c)]);
        schreiben.execute();
    });
}

qlonglong einWert(Database &db, const QString &sql)
{
    SqlQuery q(db, sql);
    const DataSet r = q.open();
    // No row gives 0; otherwise the result is the first column of the first row.
    return r.isEmpty() ? 0 : r.value(0, 0).toLongLong();
}

// Packages are files on this machine, opened by the embedded engine.
const QString kPaketBenutzer = QStringLiteral("SYSDBA");
const QString kPaketPasswort = QStringLiteral("masterkey");

// A package must be a plain file: a link could point the engine at another
// database, a FIFO or device would hang or feed it anything.
void dateiPruefen(const QString &datei)
{
    // lstat reports a link itself instead of following it, so the checks below see the named file.
    struct stat st {};
    if (::lstat(QFile::encodeName(datei).constData(), &st) != 0)
        throw DbError(QStringLiteral("Das Paket %1 gibt es nicht oder es ist nicht lesbar.").arg(datei));
    if (S_ISLNK(st.st_mode))
        throw DbError(QStringLiteral("%1 ist eine Verknüpfung (symbolischer Link); ein Paket wird nur als gewöhnliche "
                                     "Datei angenommen. Bitte die Datei selbst angeben.").arg(datei));
    if (!S_ISREG(st.st_mode))
        throw DbError(QStringLiteral("%1 ist keine gewöhnliche Datei (sondern ein Verzeichnis, eine Pipe oder ein "
                                     "Gerät); ein Paket ist eine fluv-Datenbankdatei.").arg(datei));
    // An empty file is refused before the engine tries to open it.
    if (st.st_size == 0)
        throw DbError(QStringLiteral("%1 ist leer; ein Paket ist eine fluv-Datenbankdatei.").arg(datei));
}

// One piece of code a database holds: what it is, its name, and its whole
// definition (source, compiled form, when it runs), so that equal bytes mean
// the same behaviour.
struct Code
{
    QString art;
    QString name;
    // Holds each column after the name as canonical bytes prefixed by their length and a colon, so
    // two definitions compare byte for byte.
    QByteArray definition;
    bool immerFremd = false;  // never part of a package, whatever the installer holds
};

std::vector<Code> codeLesen(Database &db)
{
    std::vector<Code> code;
    // Runs one catalogue query. Column 0 is the name, all further columns form the definition, and
    // einordnen sets the kind and whether the code is foreign by nature.
    const auto lesen = [&](const QString &sql, const std::function<void(const DataSet::Row &, Code &)> &einordnen) {
        SqlQuery q(db, sql);
        q.forEachRow([&](const DataSet::Row &r) {
            Code c;
            c.name = r[0].toString().trimmed();
            for (size_t i = 1; i < r.size(); ++i) {
                const QByteArray w = kanonisch(r[i]);
                c.definition += QByteArray::number(w.size()) + ':' + w;
            }
            einordnen(r, c);
            code.push_back(std::move(c));
        });
    };
    // Triggers of every kind, the engine's own ones for constraints included:
    // their definition names table, type and position.
    lesen(QStringLiteral("SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, "
                         "RDB$TRIGGER_INACTIVE, RDB$FLAGS, RDB$SYSTEM_FLAG, RDB$ENGINE_NAME, RDB$ENTRYPOINT, "
                         "RDB$TRIGGER_SOURCE, RDB$TRIGGER_BLR FROM RDB$TRIGGERS"),
          [](const DataSet::Row &r, Code &c) {
              // Without a table: on connect, disconnect, transaction or DDL. The
              // installer has one of its own (against whole-table locks); any
              // other, or a changed one, is foreign like every other trigger.
              const bool datenbank = r[1].isNull() || r[1].toString().trimmed().isEmpty();
              c.art = datenbank ? QStringLiteral("Datenbank-Trigger") : QStringLiteral("Trigger");
              // A trigger on an external engine is foreign however its definition compares.
              c.immerFremd = !r[7].isNull();
          });
    lesen(QStringLiteral("SELECT TRIM(COALESCE(TRIM(RDB$PACKAGE_NAME) || '.', '') || RDB$PROCEDURE_NAME), "
                         "RDB$PROCEDURE_TYPE, RDB$ENGINE_NAME, RDB$ENTRYPOINT, RDB$PROCEDURE_SOURCE, "
                         "RDB$PROCEDURE_BLR FROM RDB$PROCEDURES"),
          [](const DataSet::Row &r, Code &c) {
              c.art = QStringLiteral("Prozedur");
              // A procedure on an external engine is foreign by nature.
              c.immerFremd = !r[2].isNull();
          });
    lesen(QStringLiteral("SELECT TRIM(COALESCE(TRIM(RDB$PACKAGE_NAME) || '.', '') || RDB$FUNCTION_NAME), "
                         "RDB$MODULE_NAME, RDB$ENGINE_NAME, RDB$ENTRYPOINT, RDB$FUNCTION_SOURCE, RDB$FUNCTION_BLR "
                         "FROM RDB$FUNCTIONS"),
          [](const DataSet::Row &r, Code &c) {
              // A library or an engine outside the database: code of the machine.
              const bool extern_ = !r[1].isNull() || !r[2].isNull();
              c.art = extern_ ? QStringLiteral("externe Funktion") : QStringLiteral("Funktion");
              c.immerFremd = extern_;
          });
    lesen(QStringLiteral("SELECT RDB$PACKAGE_NAME, RDB$PACKAGE_HEADER_SOURCE, RDB$PACKAGE_BODY_SOURCE FROM RDB$PACKAGES"),
          [](const DataSet::Row &, Code &c) { c.art = QStringLiteral("PSQL-Paket"); });
    lesen(QStringLiteral("SELECT RDB$RELATION_NAME, RDB$EXTERNAL_FILE, RDB$VIEW_SOURCE, RDB$VIEW_BLR FROM RDB$RELATIONS "
                         "WHERE RDB$VIEW_BLR IS NOT NULL OR RDB$EXTERNAL_FILE IS NOT NULL"),
          [](const DataSet::Row &r, Code &c) {
              // A table in a file of the machine reads or writes that file.
              const bool extern_ = !r[1].isNull();
              c.art = extern_ ? QStringLiteral("externe Tabelle") : QStringLiteral("Sicht");
              c.immerFremd = extern_;
          });
    // Computed columns run on every read of their table.
    lesen(QStringLiteral("SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME), F.RDB$COMPUTED_SOURCE, "
                         "F.RDB$COMPUTED_BLR FROM RDB$RELATION_FIELDS RF "
                         "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                         "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                         "WHERE F.RDB$COMPUTED_BLR IS NOT NULL AND R.RDB$VIEW_BLR IS NULL"),
          [](const DataSet::Row &, Code &c) { c.art = QStringLiteral("berechnete Spalte"); });
    // The list covers triggers, procedures, functions, PSQL packages, views, external tables and
    // computed columns of tables.
    return code;
}

QString codeSchluessel(const Code &c)
{
    // Kind Trigger and name X give the key "Trigger X", so equal names of different kinds stay
    // apart.
    return c.art + QLatin1Char(' ') + c.name;
}

// The code the program's own schema installs, read from a database the
// installer makes for the purpose, once a process: so the comparison follows
// the installer whatever it installs.
const QMap<QString, QByteArray> &installierterCode()
{
    // The mutex makes the first caller build the map while others wait; later calls return the
    // cached map.
    static QMutex sperre;
    static std::optional<QMap<QString, QByteArray>> code;
    const QMutexLocker halten(&sperre);
    // Set only after a full build, so a build that throws leaves it empty and the next call tries
    // again.
    if (code)
        return *code;
    QTemporaryDir ordner;
    if (!ordner.isValid())
        throw DbError(QStringLiteral("Für die Prüfung des Pakets kann kein temporäres Verzeichnis angelegt werden."));
    QMap<QString, QByteArray> gelesen;
    {
        Database vorlage;
        // A throwaway database in the temporary directory, which QTemporaryDir removes when the
        // function returns.
        vorlage.create(ordner.filePath(QStringLiteral("vorlage.fdb")), kPaketBenutzer, kPaketPasswort);
        SchemaInstaller::installSchema(vorlage);
        // The package tables are added too, so the reference matches a package as written rather
        // than a bare schema.
        paketTabellenAnlegen(vorlage);
        for (const Code &c : codeLesen(vorlage))
            gelesen.insert(codeSchluessel(c), c.definition);
        // Detached inside the block, before the directory is removed at the end of the function.
        vorlage.detach();
    }
    code = std::move(gelesen);
    return *code;
}

// What the package holds beyond the installer's code, as "Art Name" for the
// message; empty for a package as the program writes it.
QStringList fremderCode(Database &db)
{
    const QMap<QString, QByteArray> &eigen = installierterCode();
    QStringList fremd;
    for (const Code &c : codeLesen(db)) {
        const QString schluessel = codeSchluessel(c);
        const auto it = eigen.constFind(schluessel);
        // An unknown key, or code that is foreign by nature, is listed by its key; a known key
        // with other bytes is listed as changed. Code that the installer has but the package lacks
        // is not listed.
        if (c.immerFremd || it == eigen.constEnd())
            fremd << schluessel;
        else if (*it != c.definition)
            fremd << schluessel + QStringLiteral(" (verändert)");
    }
    return fremd;
}

QChar artZeichen(Art art)
{
    switch (art) {
    // Abschnitt and any other value give A. staendeAus reads anything but G and O back as
    // Abschnitt.
    case Art::Gewaesser: return QLatin1Char('G');
    case Art::Objekt: return QLatin1Char('O');
    case Art::Abschnitt: break;
    }
    return QLatin1Char('A');
}

} // namespace

QByteArray pruefsumme(const Gewaesser &g)
{
    // The hex form of SHA-256 is 64 characters, the width of GSKPAKETSTAND.PRUEFSUMME.
    QCryptographicHash h(QCryptographicHash::Sha256);
    hinzufuegen(h, g.felder);
    return h.result().toHex();
}

QByteArray pruefsumme(const Abschnitt &a)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    hinzufuegen(h, a.felder);
    for (const Felder &w : a.werte) {
        // A separator byte before each value set marks in the hash where the fields end and each
        // value set begins.
        h.addData(QByteArrayView("\x1d", 1));
        hinzufuegen(h, w);
    }
    return h.result().toHex();
}

QByteArray pruefsumme(const Objekt &o)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    hinzufuegen(h, o.felder);
    return h.result().toHex();
}

QStringList unterschiede(const Felder &links, const Felder &rechts)
{
    // Takes the names of both sides, the left's first. A name on one side only compares as NULL on
    // the other, so it is reported only when its present value is not NULL.
    QStringList namen = links.keys();
    for (const QString &n : rechts.keys())
        if (!links.contains(n))
            namen << n;
    QStringList ergebnis;
    for (const QString &n : std::as_const(namen)) {
        const QVariant l = links.value(n);
        const QVariant r = rechts.value(n);
        if (kanonisch(l) != kanonisch(r))
            ergebnis << QStringLiteral("%1: %2").arg(n, wertePaarAnzeige(l, r));
    }
    return ergebnis;
}

QByteArray katalogFingerabdruck(Database &db)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    // Hashes only the catalogue's content. For each table it adds the table name, then each row's
    // stored columns in key order after a separator. Equal fingerprints mean the catalogues agree
    // column for column.
    for (const auto &[tabelle, ordnung] : {std::pair{QStringLiteral("GSKGLOBALID"), QStringLiteral("ID")},
                                          std::pair{QStringLiteral("GSKTEMPLATE"), QStringLiteral("UNIQUEID")}}) {
        const QStringList spalten = gespeicherteSpalten(db, tabelle);
        h.addData(tabelle.toUtf8());
        SqlQuery q(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(spaltenText(spalten), tabelle, ordnung));
        q.forEachRow([&](const DataSet::Row &r) {
            Felder f;
            for (int c = 0; c < spalten.size(); ++c)
                f.insert(spalten[c], r[size_t(c)]);
            h.addData(QByteArrayView("\x1d", 1));
            hinzufuegen(h, f);
        });
    }
    return h.result().toHex();
}

bool darfEinspielen(Database &db)
{
    // Gives 1 for the administrator user or either of the two roles, as the database sees the
    // current attachment.
    return einWert(db, QStringLiteral("SELECT CASE WHEN CURRENT_USER = 'SYSDBA' OR CURRENT_ROLE IN ('RDB$ADMIN', "
                                      "'FLUV_VERWALTEN') THEN 1 ELSE 0 END FROM RDB$DATABASE"))
        == 1;
}

void paketOeffnen(Database &db, const QString &datei)
{
    // Server locations are refused before any file check.
    if (Anmeldedaten::istServerOrt(datei))
        throw DbError(QStringLiteral("Ein Paket ist eine Datei auf diesem Rechner, kein Ort auf einem Server: %1").arg(datei));
    dateiPruefen(datei);
    Database::Options optionen;
    optionen.ohneDatenbankTrigger = true;
    // The embedded engine checks no password; its administrator may switch
    // the triggers off. Every later transaction of this attachment (also the
    // one reading the metadata below) starts and ends without them.
    try {
        db.attach(datei, kPaketBenutzer, kPaketPasswort, optionen);
    } catch (const DbError &e) {
        // A lost connection is passed on unchanged. Any other attach error becomes a readable
        // message, with the engine's text as technical detail, or the error's own message when
        // that text is empty.
        if (e.isConnectionLost())
            throw;
        throw DbError(MitTechnischerAngabe(
            QStringLiteral("%1 lässt sich nicht als fluv-Paket öffnen: die Datei ist keine Datenbank dieser "
                           "Firebird-Version oder beschädigt.").arg(datei),
            e.engineText().isEmpty() ? e.message() : e.engineText()));
    }
    QStringList fremd;
    // A failure while reading the code detaches before passing on, so no half-checked package
    // stays attached.
    try {
        fremd = fremderCode(db);
    } catch (...) {
        db.detach();
        throw;
    }
    // Foreign code also detaches. A return without an exception leaves the package attached and
    // checked.
    if (!fremd.isEmpty()) {
        db.detach();
        throw DbError(QStringLiteral("%1 enthält Code, den fluv in einem Paket nicht anlegt: %2. Ein Paket wird nur mit "
                                     "den Triggern und Prozeduren dieser fluv-Version gelesen; die Datei wird nicht "
                                     "eingespielt.")
                          .arg(datei, fremd.join(QStringLiteral(", "))));
    }
}

void alsEinheit(Database &db, const std::function<bool()> &arbeit)
{
    // Commits only when arbeit returns true. Returning false or throwing leaves the transaction
    // uncommitted when the scope ends.
    ScopedTransaction t(db);
    if (arbeit())
        t.commit();
}

bool istPaket(Database &db)
{
    // A database counts as a package when its state table GSKPAKETSTAND exists.
    SqlQuery q(db, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"));
    q.setParam(QStringLiteral("NAME"), QStringLiteral("GSKPAKETSTAND"));
    return q.open().value(0, 0).toInt() > 0;
}

bool paketBearbeitungEinrichten(const QString &datei, const QString &rechteName)
{
    // Server locations and blank names give false without opening anything, and so does any
    // database error later on.
    if (Anmeldedaten::istServerOrt(datei) || rechteName.trimmed().isEmpty())
        return false;
    try {
        Database db;
        Database::Options optionen;
        optionen.ohneDatenbankTrigger = true;
        db.attach(datei, kPaketBenutzer, kPaketPasswort, optionen);
        if (!istPaket(db))
            return false;
        const QStringList rollen = Zugriffsrechte::rollenVon(db, rechteName);
        SqlQuery flag(db, QStringLiteral("SELECT W_GEWRECHTE FROM RECHTE WHERE NAME = :NAME"));
        flag.setParam(QStringLiteral("NAME"), rechteName.trimmed());
        const DataSet r = flag.open();
        const bool rolle = rollen.contains(Zugriffsrechte::rolle(RechteStufe::Bearbeiten))
                           || rollen.contains(Zugriffsrechte::rolle(RechteStufe::Verwalten));
        // Already allowed when the user has the edit or administer role and W_GEWRECHTE reads J in
        // either case. A missing RECHTE row falls through to the next step.
        if (rolle && !r.isEmpty() && r.value(0, 0).toString().toUpper() == QLatin1String("J"))
            return true;
        QString fehler;
        // Otherwise the user is raised to the administer level. The error text is dropped, and
        // only the result counts.
        return Zugriffsrechte::stufeSetzen(db, rechteName, RechteStufe::Verwalten, fehler);
    } catch (const DbError &) {
        return false;
    }
}

void paketTabellenAnlegen(Database &db)
{
    // GSKPAKET holds the header as its single row with ID 1, the row kopfLesen and kopfSchreiben
    // use.
    db.executeImmediate(QStringLiteral(
        "CREATE TABLE GSKPAKET (ID INTEGER NOT NULL, ART VARCHAR(20) NOT NULL, QUELLE VARCHAR(1000), "
        "AMT VARCHAR(1000), ERSTELLT TIMESTAMP, AUSGEGEBEN TIMESTAMP, KATALOG VARCHAR(64), HISTKEY INTEGER, "
        "CONSTRAINT PK_GSKPAKET PRIMARY KEY (ID))"));
    // Holds one state per row kind and key. GEWNR lets the states of one water body be read
    // together.
    db.executeImmediate(QStringLiteral(
        "CREATE TABLE GSKPAKETSTAND (ART CHAR(1) NOT NULL, SCHLUESSEL VARCHAR(60) NOT NULL, GEWNR VARCHAR(50), "
        "ROWVERSION INTEGER, PRUEFSUMME VARCHAR(64), CONSTRAINT PK_GSKPAKETSTAND PRIMARY KEY (ART, SCHLUESSEL))"));
    db.executeImmediate(QStringLiteral("GRANT SELECT ON GSKPAKET TO PUBLIC"));
    db.executeImmediate(QStringLiteral("GRANT SELECT ON GSKPAKETSTAND TO PUBLIC"));
}

void paketFuellen(Database &db, bool beginn)
{
    // beginn true switches the schema's logging triggers and the listed indices off for filling;
    // false switches them on again.
    const QString zustand = beginn ? QStringLiteral("INACTIVE") : QStringLiteral("ACTIVE");
    // All switches run in one transaction and take effect together at its commit.
    ScopedTransaction t(db);
    // The schema's own names.
    for (const char *name : {"GSKGEWAESSER_PROT", "GSKGEWPARTS_PROT", "GSKDATENSULG_PROT", "GSKOBJECT_PROT",
                             "GSKHISTORY_PROT"})
        db.executeImmediate(QStringLiteral("ALTER TRIGGER %1 %2").arg(QLatin1String(name), zustand));
    for (const char *name : {"IX_GSKGEWPARTS_GEWNR", "IX_GSKGEWPARTS_HISTKEY", "IX_GSKDATENSULG_PART_TYP",
                             "IX_GSKOBJECT_GEWNR"})
        db.executeImmediate(QStringLiteral("ALTER INDEX %1 %2").arg(QLatin1String(name), zustand));
    t.commit();
}

Kopf kopfLesen(Database &db)
{
    SqlQuery q(db, QStringLiteral("SELECT ART, QUELLE, AMT, ERSTELLT, AUSGEGEBEN, KATALOG, HISTKEY FROM GSKPAKET "
                                  "WHERE ID = 1"));
    const DataSet r = q.open();
    if (r.isEmpty())
        throw DbError(QStringLiteral("%1 ist kein Lieferpaket (die Paketangaben fehlen).").arg(db.location()));
    Kopf k;
    k.art = r.value(0, 0).toString();
    k.quelle = r.value(0, 1).toString();
    k.amt = r.value(0, 2).toString();
    k.erstellt = r.value(0, 3).toDateTime();
    k.ausgegeben = r.value(0, 4).toDateTime();
    k.katalog = r.value(0, 5).toString().toLatin1();
    // A NULL archive key means current data and reads -1, the value kopfSchreiben stores back as
    // NULL.
    k.histKey = r.value(0, 6).isNull() ? -1 : r.value(0, 6).toInt();
    return k;
}

void kopfSchreiben(Database &db, const Kopf &kopf)
{
    SqlQuery q(db, QStringLiteral("UPDATE OR INSERT INTO GSKPAKET (ID, ART, QUELLE, AMT, ERSTELLT, AUSGEGEBEN, KATALOG, "
                                  "HISTKEY) VALUES (1, :ART, :QUELLE, :AMT, :ERSTELLT, :AUSGEGEBEN, :KATALOG, :HISTKEY) "
                                  "MATCHING (ID)"));
    q.setParam(QStringLiteral("ART"), kopf.art);
    q.setParam(QStringLiteral("QUELLE"), kopf.quelle);
    // An empty office, an invalid issue time and a negative archive key are stored as NULL.
    q.setParam(QStringLiteral("AMT"), kopf.amt.isEmpty() ? QVariant() : QVariant(kopf.amt));
    q.setParam(QStringLiteral("ERSTELLT"), kopf.erstellt);
    q.setParam(QStringLiteral("AUSGEGEBEN"), kopf.ausgegeben.isValid() ? QVariant(kopf.ausgegeben) : QVariant());
    q.setParam(QStringLiteral("KATALOG"), QString::fromLatin1(kopf.katalog));
    q.setParam(QStringLiteral("HISTKEY"), kopf.histKey < 0 ? QVariant() : QVariant(kopf.histKey));
    q.execute();
}

namespace {

// The single values of one section, in the order the checksums use.
QString werteLesenText(const QStringList &werteSpalten)
{
    // The callers leave GEWPARTID out and the order is fixed, so a section and its archived copy
    // give the same value Felder in the same order.
    return QStringLiteral("SELECT %1 FROM GSKDATENSULG WHERE GEWPARTID = :ID "
                          "ORDER BY TYPID, TEMPLATEID, WERT_L, WERT_M, WERT_R, KEINEDATEN")
        .arg(spaltenText(werteSpalten));
}

// Upserts by (ART, SCHLUESSEL), so a second state for the same row replaces the first. The
// parameters follow the VALUES order, which Speicher::standSchreiben sets by position.
const QString kStandSchreiben = QStringLiteral(
    "UPDATE OR INSERT INTO GSKPAKETSTAND (ART, SCHLUESSEL, GEWNR, ROWVERSION, PRUEFSUMME) "
    "VALUES (:ART, :SCHLUESSEL, :GEWNR, :ROWVERSION, :PRUEFSUMME) MATCHING (ART, SCHLUESSEL)");

std::vector<Stand> staendeAus(SqlQuery &q)
{
    std::vector<Stand> ergebnis;
    q.forEachRow([&](const DataSet::Row &r) {
        Stand s;
        const QString art = r[0].toString().trimmed();
        // ART is CHAR(1) and is trimmed before the comparison; anything but G or O reads as a
        // section.
        s.art = art == QLatin1String("G") ? Art::Gewaesser : art == QLatin1String("O") ? Art::Objekt : Art::Abschnitt;
        s.schluessel = r[1].toString();
        s.gewNr = r[2].toString();
        s.rowVersion = r[3].toInt();
        s.pruefsumme = r[4].toString().toLatin1();
        ergebnis.push_back(s);
    });
    return ergebnis;
}

} // namespace

std::vector<Stand> staendeLesen(Database &db)
{
    // Ordered by kind, water body and key.
    SqlQuery q(db, QStringLiteral("SELECT ART, SCHLUESSEL, GEWNR, ROWVERSION, PRUEFSUMME FROM GSKPAKETSTAND "
                                  "ORDER BY ART, GEWNR, SCHLUESSEL"));
    return staendeAus(q);
}

std::vector<Stand> staendeLesen(Database &db, const QString &gewNr)
{
    SqlQuery q(db, QStringLiteral("SELECT ART, SCHLUESSEL, GEWNR, ROWVERSION, PRUEFSUMME FROM GSKPAKETSTAND "
                                  "WHERE GEWNR = :GEWNR ORDER BY ART, SCHLUESSEL"));
    q.setParam(QStringLiteral("GEWNR"), gewNr);
    return staendeAus(q);
}

void standSchreiben(Database &db, const Stand &stand)
{
    // Uses a fresh statement per call, whereas Speicher::standSchreiben keeps one statement for
    // many states.
    SqlQuery q(db, kStandSchreiben);
    q.setParam(QStringLiteral("ART"), QString(artZeichen(stand.art)));
    q.setParam(QStringLiteral("SCHLUESSEL"), stand.schluessel);
    q.setParam(QStringLiteral("GEWNR"), stand.gewNr);
    q.setParam(QStringLiteral("ROWVERSION"), stand.rowVersion);
    q.setParam(QStringLiteral("PRUEFSUMME"), QString::fromLatin1(stand.pruefsumme));
    q.execute();
}

void katalogUebernehmen(Database &quelle, Database &ziel)
{
    // Copies both tables in one transaction on the target, so either the whole catalogue arrives
    // or none of it.
    ScopedTransaction t(ziel);
    zeilenKopieren(quelle, ziel, QStringLiteral("GSKGLOBALID"), QStringLiteral("ID"));
    zeilenKopieren(quelle, ziel, QStringLiteral("GSKTEMPLATE"), QStringLiteral("UNIQUEID"));
    t.commit();
}

void schluesselVorruecken(Database &quelle, Database &ziel)
{
    // Takes the highest of the generator's current value (GEN_ID with step 0 reads it without
    // moving it) and the largest section and object keys, with 0 for empty tables. A generator at
    // 500, sections up to 620 and objects up to 610 give 620.
    const qlonglong hoechster = einWert(
        quelle, QStringLiteral("SELECT MAXVALUE(GEN_ID(GEN_GSK_ID, 0), COALESCE((SELECT MAX(ID) FROM GSKGEWPARTS), 0), "
                               "COALESCE((SELECT MAX(ID) FROM GSKOBJECT), 0)) FROM RDB$DATABASE"));
    // The generator is the schema's own: it moves only forward, through the procedure.
    SqlQuery q(ziel, QStringLiteral("EXECUTE PROCEDURE P_SCHLUESSEL_VORRUECKEN(:MINDESTENS)"));
    q.setParam(QStringLiteral("MINDESTENS"), hoechster);
    q.executeProcedure();
}

// Prepared statements kept for the rows written one by one, and the single
// values gathered for blocks.
struct Speicher::Zwischenstand
{
    // Kept statements, looked up by their SQL text.
    std::map<QString, std::unique_ptr<SqlQuery>> anweisungen;
    // The pending block insert of single values; werteSpalten is its column list, and a different
    // list starts a new block.
    std::unique_ptr<Stapeleinfuegung> werte;
    QStringList werteSpalten;
    // Set by werteSammeln. Values of new sections then stay in the block until something needs
    // them written.
    bool sammeln = false;
    // Set by neueAbschnitteOhneWerteprotokoll and kept for the rest of this object's life.
    bool ohneWerteprotokoll = false;
};

Speicher::Speicher(Database &db) : m_db(db), m_zwischenstand(std::make_unique<Zwischenstand>()) {}

Speicher::~Speicher() = default;

SqlQuery &Speicher::anweisung(const QString &text, bool gesammelteZuerst)
{
    // Unless told otherwise, gathered values go out first so that the statement sees them.
    if (gesammelteZuerst)
        werteAbschliessen();
    // Created once per text. The unique_ptr keeps the returned reference valid while this object
    // lives, but two uses of the same text share one statement.
    std::unique_ptr<SqlQuery> &q = m_zwischenstand->anweisungen[text];
    if (!q)
        q = std::make_unique<SqlQuery>(m_db, text);
    // Clears the parameters of the last use.
    q->clearParams();
    return *q;
}

void Speicher::werteSammeln()
{
    m_zwischenstand->sammeln = true;
}

void Speicher::werteAbschliessen()
{
    // Does nothing when no block is pending.
    if (m_zwischenstand->werte)
        m_zwischenstand->werte->schreiben();
}

void Speicher::werteprotokollAussetzen(bool aussetzen)
{
    // Sets a context variable of the current transaction: '1' while the log is suspended, NULL to
    // remove it. It ends with the transaction. Gathered values are not written first here.
    SqlQuery &q = anweisung(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'FLUV_WERTE_NEUER_ABSCHNITTE', "
                                           ":WERT) FROM RDB$DATABASE"),
                            false);
    q.setParam(0, aussetzen ? QVariant(QStringLiteral("1")) : QVariant());
    q.open();
}

void Speicher::neueAbschnitteOhneWerteprotokoll()
{
    // Gathered values are written before the suspension starts, so they are handled under the
    // setting that held when they were gathered.
    werteAbschliessen();
    werteprotokollAussetzen(true);
    m_zwischenstand->ohneWerteprotokoll = true;
}

void Speicher::standSchreiben(const Stand &stand)
{
    werteAbschliessen();
    // Uses the kept statement, with positions 0–4 in the VALUES order of kStandSchreiben.
    SqlQuery &q = anweisung(kStandSchreiben);
    q.setParam(0, QString(artZeichen(stand.art)));
    q.setParam(1, stand.schluessel);
    q.setParam(2, stand.gewNr);
    q.setParam(3, stand.rowVersion);
    q.setParam(4, QString::fromLatin1(stand.pruefsumme));
    q.execute();
}

QStringList Speicher::spalten(const QString &tabelle)
{
    auto it = m_spalten.find(tabelle);
    // Reads each table's columns from the catalogue once per object.
    if (it == m_spalten.end())
        it = m_spalten.insert(tabelle, gespeicherteSpalten(m_db, tabelle));
    return *it;
}

QStringList Speicher::gewaesserNummern()
{
    werteAbschliessen();
    SqlQuery q(m_db, QStringLiteral("SELECT GEWNR FROM GSKGEWAESSER ORDER BY GEWNR"));
    QStringList nummern;
    q.forEachRow([&](const DataSet::Row &r) { nummern << r[0].toString(); });
    return nummern;
}

std::optional<Gewaesser> Speicher::gewaesser(const QString &gewNr)
{
    werteAbschliessen();
    SqlQuery q(m_db, QStringLiteral("SELECT %1 FROM GSKGEWAESSER WHERE GEWNR = :WO_GEWNR")
                         .arg(spaltenText(spalten(QStringLiteral("GSKGEWAESSER")))));
    q.setParam(QStringLiteral("WO_GEWNR"), gewNr);
    const DataSet r = q.open();
    if (r.isEmpty())
        return std::nullopt;
    Gewaesser g;
    g.gewNr = gewNr;
    // The version is read by name before the stamp columns are dropped from the fields.
    g.rowVersion = r.value(0, QStringLiteral("ROWVERSION")).toInt();
    g.felder = felderAus(r, 0, gewaesserStempel());
    return g;
}

std::vector<Abschnitt> Speicher::abschnitteLesen(const QString &bedingung, const QMap<QString, QVariant> &parameter)
{
    werteAbschliessen();
    // bedingung is spliced into the statement; the callers pass fixed text with named parameters.
    SqlQuery q(m_db, QStringLiteral("SELECT %1 FROM GSKGEWPARTS P WHERE %2 ORDER BY P.VONSTATION, P.BISSTATION, P.ID")
                         .arg(spaltenText(spalten(QStringLiteral("GSKGEWPARTS")), QStringLiteral("P.")), bedingung));
    for (auto it = parameter.cbegin(); it != parameter.cend(); ++it)
        q.setParam(it.key(), it.value());
    const DataSet r = q.open();
    QStringList werteSpalten = spalten(QStringLiteral("GSKDATENSULG"));
    // GEWPARTID is dropped so that a section's values do not depend on its key.
    werteSpalten.removeAll(QStringLiteral("GEWPARTID"));
    SqlQuery werte(m_db, werteLesenText(werteSpalten));
    std::vector<Abschnitt> ergebnis;
    for (int i = 0; i < r.recordCount(); ++i) {
        Abschnitt a;
        a.id = r.value(i, QStringLiteral("ID")).toInt();
        a.rowVersion = r.value(i, QStringLiteral("ROWVERSION")).toInt();
        a.gewNr = r.value(i, QStringLiteral("GEWNR")).toString();
        a.von = r.value(i, QStringLiteral("VONSTATION")).toInt();
        a.bis = r.value(i, QStringLiteral("BISSTATION")).toInt();
        // The fields keep GEWNR, the stations and HISTKEY. Only the key and the version are left
        // out, so a checksum changes with neither.
        a.felder = felderAus(r, i, {QStringLiteral("ID"), QStringLiteral("ROWVERSION")});
        // Reads the values of each section with one reused statement.
        werte.setParam(QStringLiteral("ID"), a.id);
        const DataSet w = werte.open();
        for (int j = 0; j < w.recordCount(); ++j)
            a.werte.push_back(felderAus(w, j));
        ergebnis.push_back(std::move(a));
    }
    return ergebnis;
}

std::vector<Abschnitt> Speicher::abschnitte(const QString &gewNr, int histKey)
{
    return abschnitteLesen(QStringLiteral("P.GEWNR = :GEWNR AND ") + QLatin1String(kArchivFilter),
                           {{QStringLiteral("GEWNR"), gewNr}, {QStringLiteral("HISTKEY"), histKey}});
}

void Speicher::abschnitteDurchlaufen(const QString &gewNr, int histKey, const std::function<void(Abschnitt &)> &je)
{
    werteAbschliessen();
    const QStringList abschnittSpalten = spalten(QStringLiteral("GSKGEWPARTS"));
    QStringList werteSpalten = spalten(QStringLiteral("GSKDATENSULG"));
    werteSpalten.removeAll(QStringLiteral("GEWPARTID"));
    // The sections in one read, each section's values by the key's index
    // while it is read: a join of both sorted as one would carry every
    // section column (and open its text blob) once per single value.
    // Their own statements, not the kept ones: je may use this object too.
    SqlQuery q(m_db, QStringLiteral("SELECT %1 FROM GSKGEWPARTS P WHERE P.GEWNR = :GEWNR AND %2 "
                                    "ORDER BY P.VONSTATION, P.BISSTATION, P.ID")
                         .arg(spaltenText(abschnittSpalten, QStringLiteral("P.")), QLatin1String(kArchivFilter)));
    q.setParam(QStringLiteral("GEWNR"), gewNr);
    q.setParam(QStringLiteral("HISTKEY"), histKey);
    SqlQuery werte(m_db, werteLesenText(werteSpalten));
    // Finds the positions of the named columns in the selected list, which follows the table's
    // column order.
    const auto index = [&](const char *name) { return size_t(abschnittSpalten.indexOf(QLatin1String(name))); };
    const size_t idSpalte = index("ID"), versionSpalte = index("ROWVERSION"), gewNrSpalte = index("GEWNR"),
                 vonSpalte = index("VONSTATION"), bisSpalte = index("BISSTATION");
    q.forEachRow([&](const DataSet::Row &r) {
        Abschnitt a;
        a.id = r[idSpalte].toInt();
        a.rowVersion = r[versionSpalte].toInt();
        a.gewNr = r[gewNrSpalte].toString();
        a.von = r[vonSpalte].toInt();
        a.bis = r[bisSpalte].toInt();
        // All columns but the key and the version go into the fields, as in abschnitteLesen, so
        // both ways of reading give the same checksums.
        for (size_t c = 0; c < r.size(); ++c)
            if (c != idSpalte && c != versionSpalte)
                a.felder.insert(abschnittSpalten[qsizetype(c)], r[c]);
        // Parameter 0 is the section key :ID of werteLesenText.
        werte.setParam(0, a.id);
        werte.forEachRow([&](const DataSet::Row &w) {
            Felder f;
            for (qsizetype c = 0; c < werteSpalten.size(); ++c)
                f.insert(werteSpalten[c], w[size_t(c)]);
            a.werte.push_back(std::move(f));
        });
        // je may change the section, and it runs while the outer read is still open.
        je(a);
    });
}

std::optional<Abschnitt> Speicher::abschnitt(int id)
{
    // Looks the section up by key alone, in any archive or in the current data.
    std::vector<Abschnitt> a = abschnitteLesen(QStringLiteral("P.ID = :ID"), {{QStringLiteral("ID"), id}});
    if (a.empty())
        return std::nullopt;
    return std::move(a.front());
}

std::vector<Abschnitt> Speicher::abschnitteAn(const QString &gewNr, int histKey, int von, int bis)
{
    // Returns every section at exactly these stations in the version, which can be more than one.
    return abschnitteLesen(QStringLiteral("P.GEWNR = :GEWNR AND P.VONSTATION = :VON AND P.BISSTATION = :BIS AND ")
                               + QLatin1String(kArchivFilter),
                           {{QStringLiteral("GEWNR"), gewNr},
                            {QStringLiteral("HISTKEY"), histKey},
                            {QStringLiteral("VON"), von},
                            {QStringLiteral("BIS"), bis}});
}

std::vector<Objekt> Speicher::objekteLesen(const QString &bedingung, const QMap<QString, QVariant> &parameter)
{
    werteAbschliessen();
    SqlQuery q(m_db, QStringLiteral("SELECT %1 FROM GSKOBJECT O WHERE %2 ORDER BY O.STATION, O.ID")
                         .arg(spaltenText(spalten(QStringLiteral("GSKOBJECT")), QStringLiteral("O.")), bedingung));
    for (auto it = parameter.cbegin(); it != parameter.cend(); ++it)
        q.setParam(it.key(), it.value());
    const DataSet r = q.open();
    std::vector<Objekt> ergebnis;
    for (int i = 0; i < r.recordCount(); ++i) {
        Objekt o;
        o.id = r.value(i, QStringLiteral("ID")).toInt();
        o.gewNr = r.value(i, QStringLiteral("GEWNR")).toString();
        // Only ID is left out of an object's fields.
        o.felder = felderAus(r, i, {QStringLiteral("ID")});
        ergebnis.push_back(std::move(o));
    }
    return ergebnis;
}

std::vector<Objekt> Speicher::objekte(const QString &gewNr)
{
    return objekteLesen(QStringLiteral("O.GEWNR = :GEWNR"), {{QStringLiteral("GEWNR"), gewNr}});
}

void Speicher::objekteDurchlaufen(const QString &gewNr, const std::function<void(Objekt &)> &je)
{
    werteAbschliessen();
    const QStringList objektSpalten = spalten(QStringLiteral("GSKOBJECT"));
    SqlQuery q(m_db, QStringLiteral("SELECT %1 FROM GSKOBJECT O WHERE O.GEWNR = :GEWNR ORDER BY O.STATION, O.ID")
                         .arg(spaltenText(objektSpalten, QStringLiteral("O."))));
    q.setParam(QStringLiteral("GEWNR"), gewNr);
    const size_t idSpalte = size_t(objektSpalten.indexOf(QLatin1String("ID")));
    const size_t gewNrSpalte = size_t(objektSpalten.indexOf(QLatin1String("GEWNR")));
    q.forEachRow([&](const DataSet::Row &r) {
        Objekt o;
        o.id = r[idSpalte].toInt();
        o.gewNr = r[gewNrSpalte].toString();
        for (size_t c = 0; c < r.size(); ++c)
            if (c != idSpalte)
                o.felder.insert(objektSpalten[qsizetype(c)], r[c]);
        je(o);
    });
}

std::optional<Objekt> Speicher::objekt(int id)
{
    std::vector<Objekt> o = objekteLesen(QStringLiteral("O.ID = :ID"), {{QStringLiteral("ID"), id}});
    if (o.empty())
        return std::nullopt;
    return std::move(o.front());
}

std::vector<Objekt> Speicher::objekteAn(const QString &gewNr, const QVariant &station, const QVariant &dateiname)
{
    // IS NOT DISTINCT FROM lets a NULL station or file name match NULL, which = would not.
    return objekteLesen(QStringLiteral("O.GEWNR = :GEWNR AND O.STATION IS NOT DISTINCT FROM :STATION "
                                       "AND O.DATEINAME IS NOT DISTINCT FROM :DATEINAME"),
                        {{QStringLiteral("GEWNR"), gewNr},
                         {QStringLiteral("STATION"), station},
                         {QStringLiteral("DATEINAME"), dateiname}});
}

std::optional<Felder> Speicher::archiv(int histKey)
{
    werteAbschliessen();
    SqlQuery q(m_db, QStringLiteral("SELECT %1 FROM GSKHISTORY WHERE HISTKEY = :WO_HISTKEY")
                         .arg(spaltenText(spalten(QStringLiteral("GSKHISTORY")))));
    q.setParam(QStringLiteral("WO_HISTKEY"), histKey);
    const DataSet r = q.open();
    if (r.isEmpty())
        return std::nullopt;
    // Returns all stored columns, HISTKEY included.
    return felderAus(r, 0);
}

QMap<int, QString> Speicher::listenTexte()
{
    werteAbschliessen();
    SqlQuery q(m_db, QStringLiteral("SELECT ID, KURZTEXT FROM GSKGLOBALID"));
    QMap<int, QString> texte;
    // Keyed by ID, with the texts trimmed.
    q.forEachRow([&](const DataSet::Row &r) { texte.insert(r[0].toInt(), r[1].toString().trimmed()); });
    return texte;
}

QMap<int, QString> Speicher::eintragTexte()
{
    werteAbschliessen();
    SqlQuery q(m_db, QStringLiteral("SELECT UNIQUEID, BESCHREIBUNG FROM GSKTEMPLATE"));
    QMap<int, QString> texte;
    q.forEachRow([&](const DataSet::Row &r) { texte.insert(r[0].toInt(), r[1].toString().trimmed()); });
    return texte;
}

std::vector<std::pair<int, int>> Speicher::werteAusserhalbKatalog(const QString &gewNr, int histKey)
{
    werteAbschliessen();
    // Returns pairs of section and type whose value names a template that GSKTEMPLATE lacks for
    // that type, each pair once, ordered by section and then type.
    SqlQuery q(m_db, QStringLiteral("SELECT DISTINCT S.GEWPARTID, S.TYPID FROM GSKDATENSULG S "
                                    "JOIN GSKGEWPARTS P ON P.ID = S.GEWPARTID "
                                    "WHERE P.GEWNR = :GEWNR AND ")
                         + QLatin1String(kArchivFilter)
                         + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM GSKTEMPLATE T "
                                          "WHERE T.UNIQUEID = S.TEMPLATEID AND T.TYPID = S.TYPID) "
                                          "ORDER BY 1, 2"));
    q.setParam(QStringLiteral("GEWNR"), gewNr);
    q.setParam(QStringLiteral("HISTKEY"), histKey);
    std::vector<std::pair<int, int>> ergebnis;
    q.forEachRow([&](const DataSet::Row &r) { ergebnis.emplace_back(r[0].toInt(), r[1].toInt()); });
    return ergebnis;
}

void Speicher::archivAnlegen(int histKey, const Felder &felder)
{
    werteAbschliessen();
    // An existing archive stays as it is; nothing is overwritten.
    if (archiv(histKey))
        return;
    QStringList namen;
    // Uses only columns present both in the table and in felder; HISTKEY comes from the argument.
    // With no such column the statement is INSERT INTO GSKHISTORY (HISTKEY) VALUES (:HISTKEY).
    for (const QString &s : spalten(QStringLiteral("GSKHISTORY")))
        if (s != QLatin1String("HISTKEY") && felder.contains(s))
            namen << s;
    SqlQuery q(m_db, QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY%1) VALUES (:HISTKEY%2)")
                         .arg(namen.isEmpty() ? QString() : QStringLiteral(", ") + spaltenText(namen),
                              namen.isEmpty() ? QString() : QStringLiteral(", ") + spaltenText(namen, QStringLiteral(":"))));
    q.setParam(QStringLiteral("HISTKEY"), histKey);
    for (const QString &n : std::as_const(namen))
        q.setParam(n, felder.value(n));
    q.execute();
}

void Speicher::gewaesserEinfuegen(const Gewaesser &g)
{
    werteAbschliessen();
    QStringList namen;
    // Stamp columns are left to the database, and so are columns that felder lacks.
    for (const QString &s : spalten(QStringLiteral("GSKGEWAESSER")))
        if (!gewaesserStempel().contains(s) && g.felder.contains(s))
            namen << s;
    SqlQuery q(m_db, QStringLiteral("INSERT INTO GSKGEWAESSER (%1) VALUES (%2)")
                         .arg(spaltenText(namen), spaltenText(namen, QStringLiteral(":"))));
    for (const QString &n : std::as_const(namen))
        q.setParam(n, g.felder.value(n));
    q.execute();
}

bool Speicher::gewaesserErsetzen(const Gewaesser &g, int alteVersion)
{
    werteAbschliessen();
    QStringList zuweisungen;
    QStringList namen;
    for (const QString &s : spalten(QStringLiteral("GSKGEWAESSER")))
        if (s != QLatin1String("GEWNR") && !gewaesserStempel().contains(s) && g.felder.contains(s)) {
            namen << s;
            zuweisungen << QStringLiteral("%1 = :%1").arg(s);
        }
    // The WO_ parameters keep the row's key and version apart from the column parameters. COALESCE
    // lets a NULL stored version match 0.
    SqlQuery q(m_db, QStringLiteral("UPDATE GSKGEWAESSER SET %1 WHERE GEWNR = :WO_GEWNR "
                                    "AND COALESCE(ROWVERSION, 0) = :WO_VERSION")
                         .arg(zuweisungen.join(QStringLiteral(", "))));
    for (const QString &n : std::as_const(namen))
        q.setParam(n, g.felder.value(n));
    q.setParam(QStringLiteral("WO_GEWNR"), g.gewNr);
    q.setParam(QStringLiteral("WO_VERSION"), alteVersion);
    // True only when exactly one row had that version; false when the row changed or is gone.
    return q.execute() == 1;
}

int Speicher::neueId()
{
    // The key generator reads no single values: the gathered ones may wait,
    // so that they still go in blocks of many sections.
    return anweisung(QStringLiteral("EXECUTE PROCEDURE P_GETGEWPARTGEN"), false).executeProcedure().value(0, 0).toInt();
}

void Speicher::werteSchreiben(int id, const std::vector<Felder> &werte, bool neu)
{
    Zwischenstand &z = *m_zwischenstand;
    // A replaced section's values are logged by the trigger: written at
    // once, with the gathered ones of new sections before them.
    const bool protokollieren = !neu && z.ohneWerteprotokoll;
    // Replacing a section while new sections are unlogged: the gathered values of new sections go
    // out first, still unlogged, then logging is lifted for this section and suspended again
    // afterwards.
    if (protokollieren) {
        werteAbschliessen();
        werteprotokollAussetzen(false);
    }
    if (!neu) {
        // An existing section loses all its values before the new ones arrive.
        SqlQuery &loeschen = anweisung(QStringLiteral("DELETE FROM GSKDATENSULG WHERE GEWPARTID = :ID"));
        loeschen.setParam(0, id);
        loeschen.execute();
    }
    // Nothing to add; the suspension is restored if it was lifted.
    if (werte.empty()) {
        if (protokollieren)
            werteprotokollAussetzen(true);
        return;
    }
    QStringList namen{QStringLiteral("GEWPARTID")};
    // The block's columns come from the first value's fields, with GEWPARTID first.
    for (const QString &s : spalten(QStringLiteral("GSKDATENSULG")))
        if (s != QLatin1String("GEWPARTID") && werte.front().contains(s))
            namen << s;
    // A different column list writes the pending block and starts a new one.
    if (!z.werte || z.werteSpalten != namen) {
        if (z.werte)
            z.werte->schreiben();
        z.werte = std::make_unique<Stapeleinfuegung>(m_db, QStringLiteral("GSKDATENSULG"), namen);
        z.werteSpalten = namen;
    }
    for (const Felder &w : werte) {
        Stapeleinfuegung::Zeile zeile;
        zeile.reserve(size_t(namen.size()));
        zeile.push_back(id);
        for (qsizetype i = 1; i < namen.size(); ++i)
            zeile.push_back(w.value(namen[i]));
        z.werte->hinzufuegen(std::move(zeile));
    }
    // Without gathering, or while logging is lifted for a replaced section, the block is written
    // at once. After werteSammeln, values of new sections wait here.
    if (!z.sammeln || protokollieren)
        z.werte->schreiben();
    if (protokollieren)
        werteprotokollAussetzen(true);
}

int Speicher::abschnittEinfuegen(const Abschnitt &a, bool idBehalten)
{
    // idBehalten keeps the incoming key; otherwise the generator gives a new one.
    const int id = idBehalten ? a.id : neueId();
    QStringList namen;
    for (const QString &s : spalten(QStringLiteral("GSKGEWPARTS")))
        if (s != QLatin1String("ID") && s != QLatin1String("ROWVERSION") && a.felder.contains(s))
            namen << s;
    // The single values of earlier sections may still wait: they need only
    // their own sections, which are in.
    SqlQuery &q = anweisung(QStringLiteral("INSERT INTO GSKGEWPARTS (ID, %1) VALUES (:ID, %2)")
                                .arg(spaltenText(namen), spaltenText(namen, QStringLiteral(":"))),
                            false);
    q.setParam(0, id);
    // Position 0 is ID, followed by the columns in the order of namen.
    for (qsizetype i = 0; i < namen.size(); ++i)
        q.setParam(int(i) + 1, a.felder.value(namen[i]));
    q.execute();
    // A fresh section has no single values yet.
    werteSchreiben(id, a.werte, true);
    return id;
}

bool Speicher::abschnittErsetzen(int id, int alteVersion, const Abschnitt &a)
{
    werteAbschliessen();
    QStringList namen;
    QStringList zuweisungen;
    for (const QString &s : spalten(QStringLiteral("GSKGEWPARTS")))
        if (s != QLatin1String("ID") && s != QLatin1String("ROWVERSION") && a.felder.contains(s)) {
            namen << s;
            zuweisungen << QStringLiteral("%1 = :%1").arg(s);
        }
    SqlQuery q(m_db, QStringLiteral("UPDATE GSKGEWPARTS SET %1 WHERE ID = :WO_ID AND COALESCE(ROWVERSION, 0) = :WO_VERSION")
                         .arg(zuweisungen.join(QStringLiteral(", "))));
    for (const QString &n : std::as_const(namen))
        q.setParam(n, a.felder.value(n));
    q.setParam(QStringLiteral("WO_ID"), id);
    q.setParam(QStringLiteral("WO_VERSION"), alteVersion);
    // A version mismatch changes nothing, the values included.
    if (q.execute() != 1)
        return false;
    werteSchreiben(id, a.werte, false);
    return true;
}

int Speicher::abschnittArchivieren(int id, int histKey)
{
    werteAbschliessen();
    QStringList abschnittSpalten = spalten(QStringLiteral("GSKGEWPARTS"));
    for (const char *ohne : {"ID", "HISTKEY", "ROWVERSION"})
        abschnittSpalten.removeAll(QString::fromLatin1(ohne));
    QStringList werteSpalten = spalten(QStringLiteral("GSKDATENSULG"));
    werteSpalten.removeAll(QStringLiteral("GEWPARTID"));
    // The copy gets a fresh key and the archive key. The database copies every other stored column
    // and all values from the original, which stays as it is.
    const int neu = neueId();
    SqlQuery abschnitt(m_db, QStringLiteral("INSERT INTO GSKGEWPARTS (ID, HISTKEY, %1) "
                                            "SELECT :NEU, :HISTKEY, %1 FROM GSKGEWPARTS WHERE ID = :ALT")
                                 .arg(spaltenText(abschnittSpalten)));
    abschnitt.setParam(QStringLiteral("NEU"), neu);
    abschnitt.setParam(QStringLiteral("HISTKEY"), histKey);
    abschnitt.setParam(QStringLiteral("ALT"), id);
    abschnitt.execute();
    SqlQuery werte(m_db, QStringLiteral("INSERT INTO GSKDATENSULG (GEWPARTID, %1) "
                                        "SELECT :NEU, %1 FROM GSKDATENSULG WHERE GEWPARTID = :ALT")
                             .arg(spaltenText(werteSpalten)));
    werte.setParam(QStringLiteral("NEU"), neu);
    werte.setParam(QStringLiteral("ALT"), id);
    werte.execute();
    // Returns the copy's key.
    return neu;
}

int Speicher::objektEinfuegen(const Objekt &o, bool idBehalten)
{
    werteAbschliessen();
    const int id = idBehalten ? o.id : neueId();
    QStringList namen;
    for (const QString &s : spalten(QStringLiteral("GSKOBJECT")))
        if (s != QLatin1String("ID") && o.felder.contains(s))
            namen << s;
    SqlQuery q(m_db, QStringLiteral("INSERT INTO GSKOBJECT (ID, %1) VALUES (:ID, %2)")
                         .arg(spaltenText(namen), spaltenText(namen, QStringLiteral(":"))));
    q.setParam(QStringLiteral("ID"), id);
    for (const QString &n : std::as_const(namen))
        q.setParam(n, o.felder.value(n));
    q.execute();
    return id;
}

void Speicher::objektErsetzen(int id, const Objekt &o)
{
    werteAbschliessen();
    QStringList namen;
    QStringList zuweisungen;
    for (const QString &s : spalten(QStringLiteral("GSKOBJECT")))
        if (s != QLatin1String("ID") && o.felder.contains(s)) {
            namen << s;
            zuweisungen << QStringLiteral("%1 = :%1").arg(s);
        }
    // Unlike sections and water bodies, objects get no version check: the row is overwritten
    // whatever it holds.
    SqlQuery q(m_db, QStringLiteral("UPDATE GSKOBJECT SET %1 WHERE ID = :WO_ID").arg(zuweisungen.join(QStringLiteral(", "))));
    for (const QString &n : std::as_const(namen))
        q.setParam(n, o.felder.value(n));
    q.setParam(QStringLiteral("WO_ID"), id);
    q.execute();
}

Ergebnis<void> ausfuehren(const std::function<void()> &arbeit)
{
    // Returns what abfangen makes of running arbeit.
    return abfangen(arbeit);
}

Ergebnis<void> alsEinheit(TRAVODB_DataModule &dm, const std::function<bool()> &arbeit)
{
    // Applies the commit rule of the Database overload above to the module's database.
    return abfangen([&] { alsEinheit(dm.datenbank(), arbeit); });
}

void abbrechen(const Fehler &fehler)
{
    // Turns a Fehler back into a thrown DbError, keeping whether it was a lost connection.
    throw DbError(fehler.text, 0, 0, fehler.art == FehlerArt::Verbindung);
}

void ablehnen(const QString &text)
{
    throw DbError(text);
}

// This function and the ones after it pass the module's database to the overloads above.
Ergebnis<void> paketOeffnen(TRAVODB_DataModule &dm, const QString &datei)
{
    return abfangen([&] { paketOeffnen(dm.datenbank(), datei); });
}

QString ort(TRAVODB_DataModule &dm)
{
    return dm.datenbank().location();
}

bool schemaVorhanden(TRAVODB_DataModule &dm)
{
    return SchemaInstaller::isInstalled(dm.datenbank());
}

void schemaAnlegen(TRAVODB_DataModule &dm)
{
    SchemaInstaller::installSchema(dm.datenbank());
}

QByteArray katalogFingerabdruck(TRAVODB_DataModule &dm)
{
    return katalogFingerabdruck(dm.datenbank());
}

bool darfEinspielen(TRAVODB_DataModule &dm)
{
    return darfEinspielen(dm.datenbank());
}

bool istPaket(TRAVODB_DataModule &dm)
{
    return istPaket(dm.datenbank());
}

void paketTabellenAnlegen(TRAVODB_DataModule &dm)
{
    paketTabellenAnlegen(dm.datenbank());
}

Kopf kopfLesen(TRAVODB_DataModule &dm)
{
    return kopfLesen(dm.datenbank());
}

void kopfSchreiben(TRAVODB_DataModule &dm, const Kopf &kopf)
{
    kopfSchreiben(dm.datenbank(), kopf);
}

std::vector<Stand> staendeLesen(TRAVODB_DataModule &dm, const QString &gewNr)
{
    return staendeLesen(dm.datenbank(), gewNr);
}

void standSchreiben(TRAVODB_DataModule &dm, const Stand &stand)
{
    standSchreiben(dm.datenbank(), stand);
}

void katalogUebernehmen(TRAVODB_DataModule &quelle, TRAVODB_DataModule &ziel)
{
    katalogUebernehmen(quelle.datenbank(), ziel.datenbank());
}

void schluesselVorruecken(TRAVODB_DataModule &quelle, TRAVODB_DataModule &ziel)
{
    schluesselVorruecken(quelle.datenbank(), ziel.datenbank());
}

void paketFuellen(TRAVODB_DataModule &dm, bool beginn)
{
    paketFuellen(dm.datenbank(), beginn);
}

Speicher::Speicher(TRAVODB_DataModule &dm) : Speicher(dm.datenbank()) {}

} // namespace Lieferpaket
