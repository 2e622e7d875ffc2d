/*
 * Installs and upgrades the program's schema from the embedded script and loads the parameter
 * catalogue from CSV. schemaStatements splits the script into statements, and installSchema,
 * upgradeStatements and fehlendeTabellen all work from that list. upgradeSchema runs the
 * statements that upgradeStatements selects in one transaction and calls the caller's step before
 * committing. The catalogue import parses both CSV texts before it opens its transaction and
 * inserts every data row inside it.
 */
#include "core/store/schemainstaller.h"

#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/store/dbfehler.h"
#include "core/store/ravodb_datamodule.h"

#include <QFile>
#include <QRegularExpression>

namespace {

QString resourceText(const QString &path)
{
    QFile file(path);
    // A path that cannot be opened is reported as a DbError, so callers handle it the same way as
    // database errors.
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Datei %1 fehlt im Programm.").arg(path));
    return QString::fromUtf8(file.readAll());
}

QVariant csvInt(const QString &field)
{
    const QString t = field.trimmed();
    // An empty or blank field yields an empty QVariant instead of a number; any other text that is
    // not an integer, such as "1.5", throws.
    if (t.isEmpty())
        return QVariant();
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok)
        throw DbError(QStringLiteral("Katalog: \"%1\" ist keine ganze Zahl.").arg(field));
    return v;
}

} // namespace

namespace SchemaInstaller {

QStringList schemaStatements()
{
    const QString script = resourceText(QStringLiteral(":/db/schema.sql"));
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        // Blank and "--" lines are dropped only between statements; inside a statement they stay
        // part of its text.
        if (current.trimmed().isEmpty() && (line.isEmpty() || line.startsWith(QLatin1String("--"))))
            continue;
        if (current.trimmed().isEmpty() && line.startsWith(QLatin1String("SET TERM"), Qt::CaseInsensitive)) {
            // "SET TERM <new> <old>"
            const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // For "SET TERM ^ ;" the parts are SET, TERM, ^ and ;, so "^" ends the statements that
            // follow until the next SET TERM.
            if (parts.size() >= 3)
                terminator = parts[2];
            continue;
        }
        // The raw line is kept, so indentation inside procedure bodies survives; only the end test
        // uses the trimmed text.
        current += rawLine + QLatin1Char('\n');
        const QString trimmed = current.trimmed();
        if (trimmed.endsWith(terminator)) {
            // The terminator is cut off, so "CREATE TABLE T (A INT);" becomes "CREATE TABLE T (A
            // INT)". A final statement with no terminator is still returned below.
            statements << trimmed.left(trimmed.size() - terminator.size()).trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

bool isInstalled(Database &db)
{
    SqlQuery query(db, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"));
    query.setParam(QStringLiteral("NAME"), QStringLiteral("GSKGEWAESSER"));
    DataSet rows = query.open();
    // Only the table GSKGEWAESSER is checked, and its presence counts as the whole schema being
    // installed.
    return !rows.isEmpty() && rows.value(0, 0).toInt() > 0;
}

QStringList fehlendeTabellen(Database &db)
{
    // Tables an upgrade adds come in EXECUTE BLOCKs; an older database may lack them.
    static const QRegularExpression tabelle(QStringLiteral("^CREATE TABLE\\s+(\\w+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    SqlQuery query(db, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"));
    QStringList fehlend;
    for (const QString &statement : schemaStatements()) {
        const QRegularExpressionMatch m = tabelle.match(statement);
        if (!m.hasMatch())
            continue;
        // Upper-cased because the system table stores unquoted names in upper case.
        const QString name = m.captured(1).toUpper();
        query.setParam(QStringLiteral("NAME"), name);
        const DataSet rows = query.open();
        if (rows.isEmpty() || rows.value(0, 0).toInt() == 0)
            fehlend << name;
    }
    return fehlend;
}

void installSchema(Database &db)
{
    if (isInstalled(db))
        throw DbError(QStringLiteral("Die Datenbank %1 enthält das Schema bereits; sie wird nicht verändert.")
                          .arg(db.location()));
    // DDL must be committed before the next statement can use its objects.
    for (const QString &statement : schemaStatements())
        db.executeImmediate(statement);
}

QStringList upgradeStatements()
{
    QStringList result;
    // A statement is taken when it starts with one of these prefixes, ignoring case; a plain
    // CREATE TABLE and other statements are left out.
    static const char *const wiederholbar[] = {"CREATE OR ALTER ", "EXECUTE BLOCK", "GRANT ", "REVOKE "};
    for (const QString &statement : schemaStatements())
        for (const char *anfang : wiederholbar)
            if (statement.startsWith(QLatin1String(anfang), Qt::CaseInsensitive)) {
                result << statement;
                break;
            }
    return result;
}

int upgradeSchema(Database &db, const std::function<void()> &imSelbenSchritt)
{
    if (!isInstalled(db))
        throw DbError(QStringLiteral("Die Datenbank %1 enthält das Schema nicht; bitte zuerst installieren.")
                          .arg(db.location()));
    const QStringList statements = upgradeStatements();
    // Firebird 3 keeps DDL in the transaction until commit: a statement that
    // fails leaves the database as it was, not half upgraded.
    ScopedTransaction transaction(db);
    // The error gives the failing statement's 1-based position, the total, and the first line of
    // its text cut to 200 characters, and it keeps the engine's codes.
    for (qsizetype i = 0; i < statements.size(); ++i) {
        try {
            db.executeImmediate(statements[i]);
        } catch (const DbError &e) {
            throw DbError(QStringLiteral("Anweisung %1 von %2 der Aktualisierung ist fehlgeschlagen, nichts wurde "
                                         "geändert:\n%3\nGrund: %4")
                              .arg(i + 1)
                              .arg(statements.size())
                              .arg(statements[i].section(QLatin1Char('\n'), 0, 0).left(200), e.message()),
                          e.sqlCode(), e.gdsCode(), e.isConnectionLost(), e.engineText());
        }
    }
    // Runs only after every statement has succeeded and before the commit; an exception thrown
    // here also leaves the commit unreached.
    if (imSelbenSchritt)
        imSelbenSchritt();
    transaction.commit();
    return int(statements.size());
}

// Inside quotes every character is taken literally, including commas and newlines, and a doubled
// quote gives one quote. Outside quotes "\r" is dropped, so CRLF text parses like LF text.
// Example: a,"b""c" followed by a newline gives one row with the fields a and b"c.
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // Records whether the current line has content yet, so a final newline adds no empty row; a
    // blank line in the middle still gives a row with one empty field.
    bool any = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote anywhere outside quoting starts quoting, so ab"c,d" yields the single field
        // abc,d.
        if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\n')) {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            any = false;
        } else if (c != QLatin1Char('\r')) {
            field += c;
            any = true;
        }
    }
    if (any) {
        row << field;
        rows << row;
    }
    return rows;
}

void importCatalogue(Database &db, const QString &globalIdCsv, const QString &templateCsv)
{
    // Both texts are read and parsed before the transaction starts, so a missing resource fails
    // before anything is inserted.
    const QString globalText = globalIdCsv.isEmpty() ? resourceText(QStringLiteral(":/db/gskglobalid.csv")) : globalIdCsv;
    const QString templateText = templateCsv.isEmpty() ? resourceText(QStringLiteral(":/db/gsktemplate.csv")) : templateCsv;
    const QList<QStringList> globals = parseCsv(globalText);
    const QList<QStringList> templates = parseCsv(templateText);

    ScopedTransaction transaction(db);
    SqlQuery insertGlobal(db, QStringLiteral(
        "INSERT INTO GSKGLOBALID (ID, KURZTEXT, ANZ, ART, LMR, MATH, ABW) "
        "VALUES (:ID, :KURZTEXT, :ANZ, :ART, :LMR, :MATH, :ABW)"));
    // Row 0 is the header and is skipped; r + 1 is the row's position counting the header as row
    // 1. Fields after the seventh are ignored.
    for (int r = 1; r < globals.size(); ++r) {
        const QStringList &f = globals[r];
        if (f.size() < 7)
            throw DbError(QStringLiteral("Katalog GSKGLOBALID: Zeile %1 hat zu wenige Felder.").arg(r + 1));
        insertGlobal.setParam(QStringLiteral("ID"), csvInt(f[0]));
        insertGlobal.setParam(QStringLiteral("KURZTEXT"), f[1]);
        insertGlobal.setParam(QStringLiteral("ANZ"), csvInt(f[2]));
        insertGlobal.setParam(QStringLiteral("ART"), csvInt(f[3]));
        insertGlobal.setParam(QStringLiteral("LMR"), csvInt(f[4]));
        insertGlobal.setParam(QStringLiteral("MATH"), csvInt(f[5]));
        insertGlobal.setParam(QStringLiteral("ABW"), csvInt(f[6]));
        insertGlobal.execute();
    }
    SqlQuery insertTemplate(db, QStringLiteral(
        "INSERT INTO GSKTEMPLATE (ID, TYPID, UNIQUEID, BESCHREIBUNG, VORGABE, WERT_L, WERT_M, WERT_R, KEINEDATEN, GESPERRT) "
        "VALUES (:ID, :TYPID, :UNIQUEID, :BESCHREIBUNG, :VORGABE, :WERT_L, :WERT_M, :WERT_R, :KEINEDATEN, :GESPERRT)"));
    static const char *const names[] = {"ID", "TYPID", "UNIQUEID", "BESCHREIBUNG", "VORGABE",
                                        "WERT_L", "WERT_M", "WERT_R", "KEINEDATEN", "GESPERRT"};
    for (int r = 1; r < templates.size(); ++r) {
        const QStringList &f = templates[r];
        if (f.size() < 10)
            throw DbError(QStringLiteral("Katalog GSKTEMPLATE: Zeile %1 hat zu wenige Felder.").arg(r + 1));
        for (int c = 0; c < 10; ++c) {
            const QString name = QString::fromLatin1(names[c]);
            // Column 3 (BESCHREIBUNG) is bound as text; all the others go through csvInt.
            insertTemplate.setParam(name, c == 3 ? QVariant(f[c]) : csvInt(f[c]));
        }
        insertTemplate.execute();
    }
    // A short row or a bad number throws before this line, so the commit is skipped.
    transaction.commit();
}

} // namespace SchemaInstaller

bool SchemaInstaller::benutzerAnlegen(Database &db, const QString &name, const QString &passwort)
{
    // Example: "Leser_1" passes, while "1leser", "a-b" or a 32-character name fail before any
    // statement runs.
    static const QRegularExpression einfacherName(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    if (!einfacherName.match(name).hasMatch())
        return false;
    QString literal = passwort;
    // Each single quote is doubled for the SQL literal, so O'Neil is written as 'O''Neil'.
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    db.executeImmediate(QStringLiteral("CREATE USER %1 PASSWORD '%2'").arg(name, literal));
    return true;
}

Ergebnis<void> SchemaInstaller::installieren(TRAVODB_DataModule &dm)
{
    // The catalogue import runs only after installSchema returns, so a database that already holds
    // the schema gets neither.
    return abfangen([&] {
        installSchema(dm.datenbank());
        importCatalogue(dm.datenbank());
    });
}

Ergebnis<bool> SchemaInstaller::benutzerAnlegen(TRAVODB_DataModule &dm, const QString &name, const QString &passwort)
{
    return abfangen([&] { return benutzerAnlegen(dm.datenbank(), name, passwort); });
}
