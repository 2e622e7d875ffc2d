// fluvdb uebernehmen against databases built the way an older installation
// looks: character set NONE, Windows-1252 bytes, dialect 3 and dialect 1,
// made here with isql-fb from a script.
#include "core/db/database.h"
#include "core/db/sicherung.h"
#include "core/db/sqlquery.h"
#include "core/platform/cp1252.h"
#include "core/store/abschnittliste.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/schemainstaller.h"
#include "tests/support/testdatabase.h"
#include "tests/support/toolrun.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

using Lauf = ToolRun::Result;

// One credential pair serves every attach, isql-fb's -user and the tool's login; altesSchema
// writes the same pair literally into its CREATE DATABASE line, so a change here must be made
// there too.
const QString kSysdba = QStringLiteral("SYSDBA");
const QString kMasterkey = QStringLiteral("masterkey");

// One row of the old installation, the same for the old database (as
// Windows-1252 literals) and for a fluv database written directly.
struct Zeile
{
    QString tabelle;
    QStringList spalten;
    // Paired with spalten by position: einfuegen joins both lists in order, and initTestCase binds
    // werte[i] to the parameter named spalten[i], so each row needs exactly as many values as
    // columns.
    QVariantList werte;
};

// Fixed bytes stored in GSKOBJECT.OBJECT; literal writes them as an x'…' hex literal for the old
// database, and the test compares the blob read back from the target byte for byte.
const QByteArray kFoto = QByteArray::fromHex("ffd8ffe000104a464946000100ff00d9");

QList<Zeile> daten()
{
    // The twelve result columns the rows fill; split after the seven key columns they give 19
    // columns per section row, matching seven key values plus the twelve from ergebnisse.
    const QString alle = QStringLiteral("HP1,HP2,HP3,HP4,HP5,HP6,HP5L,HP5R,HP6L,HP6R,GESAMT,MITTELWERT");
    QList<Zeile> z;
    // Archive key 2006 is referenced by section 103, so a listing with histKey 2006 finds exactly
    // that section.
    z << Zeile{QStringLiteral("GSKHISTORY"), {"HISTKEY", "BESCHREIBUNG", "DATUM", "BEMERKUNG"},
               {2006, QStringLiteral("Kartierung 2006 – Nachträge"), QDate(2006, 9, 1), QStringLiteral("für's Büro\nzweite Zeile")}};
    // The date 30.12.1899 is a boundary case: literal adds no time to dates up to year 1900, so
    // even in dialect 1 this value carries none, and the test checks it is never reported with a
    // time.
    z << Zeile{QStringLiteral("GSKGEWAESSER"),
               {"GEWNR", "GEWNAME", "VONSTATION", "BISSTATION", "LAGELINKS", "GEWTYP", "DATUMERHBG", "TKBLATTNR", "ERGAENZALLG"},
               {QStringLiteral("583412"), QStringLiteral("Mühlenbach Äußere Schleife"), 0, 3000, 4, 2, QDate(1899, 12, 30),
                QStringLiteral("4711 Süd"), QStringLiteral("Uferweg d'Anglerverein\nGrüße an Straße")}};
    // The apostrophes in number and name reach the isql script doubled by literal; auflisten later
    // lists "58'3" to show the number survives the take-over.
    z << Zeile{QStringLiteral("GSKGEWAESSER"), {"GEWNR", "GEWNAME", "VONSTATION", "BISSTATION"},
               {QStringLiteral("58'3"), QStringLiteral("O'Brien-Graben"), 0, 1000}};
    QStringList abschnitt{"ID", "GEWNR", "VONSTATION", "BISSTATION", "HISTKEY", "DATUMERHBG", "ERGAENZPOT"};
    abschnitt << alle.split(QLatin1Char(','));
    // Twelve ascending results per section, e.g. ergebnisse(2.0) gives 2.0, 2.25, 2.5 … 4.75, so
    // each result column has its own value and a swapped column is visible in the listing
    // comparison.
    const auto ergebnisse = [](double v) {
        QVariantList l;
        for (int i = 0; i < 12; ++i)
            l << v + i * 0.25;
        return l;
    };
    z << Zeile{QStringLiteral("GSKGEWPARTS"), abschnitt,
               QVariantList{101, QStringLiteral("583412"), 0, 100, QVariant(), QDate(2003, 5, 14), QStringLiteral("schöne Aue")}
                   + ergebnisse(2.0)};
    z << Zeile{QStringLiteral("GSKGEWPARTS"), abschnitt,
               QVariantList{102, QStringLiteral("583412"), 100, 250, QVariant(), QDate(2003, 5, 14), QVariant()} + ergebnisse(3.5)};
    // Section 103 belongs to archive 2006 and carries the 1899 date, so the archive listing and
    // the date rule both meet this row.
    z << Zeile{QStringLiteral("GSKGEWPARTS"), abschnitt,
               QVariantList{103, QStringLiteral("583412"), 0, 100, 2006, QDate(1899, 12, 30), QVariant()} + ergebnisse(1.0)};
    // Section 104 belongs to the second water body and has null date and text, covering NULL in
    // the listings.
    z << Zeile{QStringLiteral("GSKGEWPARTS"), abschnitt,
               QVariantList{104, QStringLiteral("58'3"), 0, 500, QVariant(), QVariant(), QVariant()} + ergebnisse(5.0)};
    // Three value rows, two for section 101 and one for 102; the report expects "3 → 3", and
    // werteOhneAbschnitt adds a fourth that points to section 999.
    for (const auto &[teil, typ, option] : {std::tuple{101, 610, 61010}, std::tuple{101, 110, 11002}, std::tuple{102, 110, 11001}})
        z << Zeile{QStringLiteral("GSKDATENSULG"), {"GEWPARTID", "TYPID", "TEMPLATEID", "WERT_L", "WERT_M", "WERT_R", "KEINEDATEN"},
                   {teil, typ, option, 0, 1, 0, 0}};
    z << Zeile{QStringLiteral("GSKOBJECT"), {"ID", "GEWNR", "STATION", "DATEINAME", "BEMERKUNG", "RICHTUNG", "AUFNAHMEDATUM", "OBJECT"},
               {900, QStringLiteral("583412"), 50, QStringLiteral("C:\\Fotos\\Mühle.jpg"), QStringLiteral("Blick zur Brücke"), 2,
                QDate(2003, 5, 14), kFoto}};
    // Rights flags are 'J' or 'N' strings and land in the old CHAR(1) columns; Müller has no 'J',
    // Schulz has two, which the rights rule tests tell apart.
    const QStringList rechte{"NAME", "V_KATASTER", "V_UNTHLTG", "W_KATASTER", "W_UNTHLTG", "W_GEWRECHTE", "W_GIS1", "W_GIS2",
                             "W_GIS3", "W_SYSDATEN"};
    z << Zeile{QStringLiteral("RECHTE"), rechte, {QStringLiteral("Müller"), "N", "N", "N", "N", "N", "N", "N", "N", "N"}};
    z << Zeile{QStringLiteral("RECHTE"), rechte, {QStringLiteral("Schulz"), "J", "N", "N", "N", "J", "N", "N", "N", "N"}};
    return z;
}

// Returns an empty string when the resource cannot be opened.
QString katalogText(const QString &pfad)
{
    QFile datei(pfad);
    return datei.open(QIODevice::ReadOnly) ? QString::fromUtf8(datei.readAll()) : QString();
}

// The shipped catalogue as rows, so that old and new database share it.
QList<Zeile> katalog()
{
    QList<Zeile> z;
    for (const auto &[datei, tabelle] : {std::pair{":/db/gskglobalid.csv", "GSKGLOBALID"}, std::pair{":/db/gsktemplate.csv", "GSKTEMPLATE"}}) {
        // The first CSV row is the header and becomes the column list of every row of that table;
        // data rows start at index 1.
        const QList<QStringList> csv = SchemaInstaller::parseCsv(katalogText(QString::fromLatin1(datei)));
        for (int r = 1; r < csv.size(); ++r) {
            QVariantList werte;
            for (int c = 0; c < csv[0].size(); ++c) {
                // value(c) yields an empty string for a field missing at the end of a short line,
                // which then becomes NULL.
                const QString f = csv[r].value(c);
                bool zahl = false;
                const int v = f.toInt(&zahl);
                // Each field is typed before insertion: "" becomes NULL, "12" becomes the integer
                // 12, and any other text stays text, so both databases receive the same typed
                // values.
                werte << (f.isEmpty() ? QVariant() : zahl ? QVariant(v) : QVariant(f));
            }
            z << Zeile{QString::fromLatin1(tabelle), csv[0], werte};
        }
    }
    return z;
}

// Turns one value into SQL literal text for the isql script, chosen by the variant's type.
QByteArray literal(const QVariant &v, int dialekt)
{
    if (v.isNull())
        return "NULL";
    switch (v.typeId()) {
    case QMetaType::Int:
        return QByteArray::number(v.toInt());
    case QMetaType::Double:
        // Seventeen significant digits let a double read back exactly, e.g. 2.25 is written as
        // 2.25 and not rounded.
        return QByteArray::number(v.toDouble(), 'g', 17);
    // Worked example: in dialect 1, 14.05.2003 becomes '2003-05-14 10:30:00', while 30.12.1899
    // stays '1899-12-30'; in dialect 3 no date gets a time.
    case QMetaType::QDate:
        // Dialect 1 stores a time with every date: the old program left one in.
        return "'" + v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1()
               + (dialekt == 1 && v.toDate().year() > 1900 ? " 10:30:00'" : "'");
    case QMetaType::QByteArray:
        return "x'" + v.toByteArray().toHex() + "'";
    default:
        // Any other value is written as text, converted to Windows-1252 bytes with quotes doubled,
        // e.g. O'Brien-Graben becomes 'O''Brien-Graben'.
        return "'" + Cp1252::fromUnicode(v.toString()).replace("'", "''") + "'";
    }
}

// The tables of the old program as an installation created them: no
// character set, no fluv triggers, rights flags as CHAR(1).
QByteArray altesSchema(const QString &pfad, int dialekt)
{
    // The dialect is set before CREATE DATABASE so the file is made in that dialect; no default
    // character set is given, so text columns are NONE.
    QByteArray s = "SET SQL DIALECT " + QByteArray::number(dialekt) + ";\n";
    s += "CREATE DATABASE '" + pfad.toUtf8() + "' USER 'SYSDBA' PASSWORD 'masterkey' PAGE_SIZE 4096;\n";
    const char *ergebnis = " DOUBLE PRECISION";
    QByteArray hp;
    // Appends 27 result columns as ", NAME DOUBLE PRECISION", which continues the GSKGEWPARTS
    // column list right after POTENTIAL.
    for (const char *n : {"HP1", "HP2", "HP3", "HP4", "HP5", "HP6", "HP5L", "HP5R", "HP6L", "HP6R", "LAUFENTW", "LAENGSPROFIL",
                          "QUERPROFIL", "SOHLE", "SOHLEGESAMT", "UFERGESAMT", "LANDGESAMT", "UFERLINKS", "UFERRECHTS", "UMFELDLINKS",
                          "UMFELDRECHTS", "GESAMT", "MITTELWERT", "MITTELWERTLINKS", "MITTELWERTRECHTS", "MITTELWERTUFER",
                          "MITTELWERTLAND"})
        hp += QByteArray(", ") + n + ergebnis;
    // The generator starts at 5000, which the take-over test expects the target to exceed. The
    // tables carry no foreign keys and no triggers, and GSKDATENSULG has no primary key.
    s += "CREATE GENERATOR GEN_GSK_ID;\nSET GENERATOR GEN_GSK_ID TO 5000;\n"
         "CREATE TABLE GSKGEWAESSER (GEWNR VARCHAR(50) NOT NULL PRIMARY KEY, GEWNAME VARCHAR(120), VONSTATION INTEGER, "
         "BISSTATION INTEGER, LAENGE COMPUTED BY (BISSTATION - VONSTATION), LAGELINKS INTEGER, LAGERECHTS INTEGER, "
         "NUTZUNG INTEGER, GROESSENKL INTEGER, GEWTYP INTEGER, DATUMERHBG DATE, TKBLATTNR VARCHAR(40), RDL INTEGER, "
         "ERGAENZALLG BLOB SUB_TYPE 1, ERGAENZPOT BLOB SUB_TYPE 1, POTENTIAL INTEGER, ANGELEGT VARCHAR(31), ANGELEGTAM DATE, "
         "BEARBEITET VARCHAR(31), BEARBEITETAM DATE);\n"
         "CREATE TABLE GSKGEWPARTS (ID INTEGER NOT NULL PRIMARY KEY, GEWNR VARCHAR(50), VONSTATION INTEGER, BISSTATION INTEGER, "
         "HISTKEY INTEGER, LAGELINKS INTEGER, LAGERECHTS INTEGER, NUTZUNG INTEGER, GROESSENKL INTEGER, GEWTYP INTEGER, "
         "DATUMERHBG DATE, TKBLATTNR VARCHAR(40), RDL INTEGER, ERGAENZPOT BLOB SUB_TYPE 1, POTENTIAL INTEGER" + hp + ");\n"
         "CREATE TABLE GSKDATENSULG (GEWPARTID INTEGER, TYPID INTEGER, TEMPLATEID INTEGER, WERT_L DOUBLE PRECISION, "
         "WERT_M DOUBLE PRECISION, WERT_R DOUBLE PRECISION, KEINEDATEN INTEGER);\n"
         "CREATE TABLE GSKGLOBALID (ID INTEGER NOT NULL PRIMARY KEY, KURZTEXT VARCHAR(120), ANZ INTEGER, ART INTEGER, LMR INTEGER, "
         "MATH INTEGER, ABW INTEGER);\n"
         "CREATE TABLE GSKTEMPLATE (ID INTEGER, TYPID INTEGER, UNIQUEID INTEGER NOT NULL PRIMARY KEY, BESCHREIBUNG VARCHAR(250), "
         "VORGABE INTEGER, WERT_L INTEGER, WERT_M INTEGER, WERT_R INTEGER, KEINEDATEN INTEGER, GESPERRT INTEGER);\n"
         "CREATE TABLE GSKHISTORY (HISTKEY INTEGER NOT NULL PRIMARY KEY, BESCHREIBUNG VARCHAR(60), DATUM DATE, "
         "BEMERKUNG BLOB SUB_TYPE 1);\n"
         "CREATE TABLE GSKOBJECT (ID INTEGER NOT NULL PRIMARY KEY, GEWNR VARCHAR(50), STATION INTEGER, DATEINAME VARCHAR(255), "
         "BEMERKUNG BLOB SUB_TYPE 1, RICHTUNG INTEGER, AUFNAHMEDATUM DATE, OBJECT BLOB SUB_TYPE 0);\n"
         "CREATE TABLE RECHTE (NAME VARCHAR(31) NOT NULL PRIMARY KEY, V_KATASTER CHAR(1), V_UNTHLTG CHAR(1), W_KATASTER CHAR(1), "
         "W_UNTHLTG CHAR(1), W_GEWRECHTE CHAR(1), W_GIS1 CHAR(1), W_GIS2 CHAR(1), W_GIS3 CHAR(1), W_SYSDATEN CHAR(1));\n"
         "SET TERM ^ ;\nCREATE PROCEDURE P_GETGEWPARTGEN RETURNS (ID INTEGER) AS BEGIN ID = GEN_ID(GEN_GSK_ID, 1); END^\n"
         "SET TERM ; ^\nCOMMIT;\n";
    return s;
}

// One INSERT per row in list order, with a single COMMIT at the end; table and column names go in
// as Latin-1, while values pass through literal.
QByteArray einfuegen(const QList<Zeile> &zeilen, int dialekt)
{
    QByteArray s;
    for (const Zeile &z : zeilen) {
        QByteArrayList werte;
        for (const QVariant &v : z.werte)
            werte << literal(v, dialekt);
        s += "INSERT INTO " + z.tabelle.toLatin1() + " (" + z.spalten.join(QStringLiteral(", ")).toLatin1() + ") VALUES ("
             + werte.join(", ") + ");\n";
    }
    return s + "COMMIT;\n";
}

// Builds the old database with isql-fb; the script's texts are Windows-1252
// bytes and pass unconverted into the NONE columns.
bool isql(const QString &verzeichnis, const QByteArray &skript, QString &fehler)
{
    // The file name comes from a hash of the script, so different scripts in the shared directory
    // get separate files.
    const QString datei = verzeichnis + QStringLiteral("/skript-%1.sql").arg(qHash(skript));
    QFile f(datei);
    // A failed write returns false with fehler left as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(skript) != skript.size())
        return false;
    f.close();
    QProcess p;
    // The password is not passed here; it comes from the script's CREATE DATABASE line. -b stops
    // at the first error and -i reads the script file.
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"), kSysdba,
                                        QStringLiteral("-i"), datei});
    // Gives up after two minutes and returns false, leaving fehler as it was.
    if (!p.waitForFinished(120000))
        return false;
    // Both streams are kept, so a failure shows everything isql printed.
    fehler = QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput());
    // Dialect 1 answers every DATE with a warning; -b ends on the first error.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && !fehler.contains(QLatin1String("Statement failed"));
}

// Returns the first column of the first row, or a null variant for an empty result; :P is bound
// only when the statement has it, so one helper serves plain and parameterised queries.
QVariant wert(Database &db, const QString &sql, const QVariant &p = QVariant())
{
    SqlQuery q(db, sql);
    if (q.paramNames().contains(QStringLiteral("P")))
        q.setParam(QStringLiteral("P"), p);
    const DataSet r = q.open();
    return r.isEmpty() ? QVariant() : r.value(0, 0);
}

// Global because sammeln is a plain callback without context; auflisten clears it before each
// listing and returns a copy.
std::vector<std::vector<double>> g_liste;

// Each section becomes one vector: von-station, bis-station, then the section's result values, in
// the order the listing delivers them; it returns 1 for every row.
FluvBool FLUV_STDCALL sammeln(typGsgkAbschnittWerte w)
{
    std::vector<double> z{double(w.vonStation), double(w.bisStation)};
    z.insert(z.end(), std::begin(w.werte), std::end(w.werte));
    g_liste.push_back(z);
    return 1;
}

// histKey -1 is the value the tests pass for the current data and 2006 for the archive; each call
// opens its own connection.
std::vector<std::vector<double>> auflisten(const QString &pfad, const QString &gewNr, int histKey)
{
    g_liste.clear();
    auto dm = TestDatabase::connected(pfad, kSysdba, kMasterkey);
    // A failed listing shows why; the comparison with the expected rows then fails.
    if (const Ergebnis<void> gelistet = AbschnitteAuflisten(*dm, gewNr, histKey, &sammeln); !gelistet)
        qWarning("%s", qPrintable(gelistet.text()));
    return g_liste;
}

// The old database's content as bytes, to show that the take-over left it alone.
QByteArray inhalt(const QString &pfad)
{
    // Fingerprints the old database: text columns are cast to OCTETS so raw bytes count whatever
    // the character set, and the counts of user tables, roles and user triggers plus the database
    // character set catch any change to schema or security.
    Database db;
    db.attach(pfad, kSysdba, kMasterkey);
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const char *sql : {"SELECT CAST(GEWNR AS VARCHAR(50) CHARACTER SET OCTETS), CAST(GEWNAME AS VARCHAR(120) CHARACTER SET OCTETS), "
                            "CAST(ERGAENZALLG AS BLOB SUB_TYPE 0), DATUMERHBG FROM GSKGEWAESSER ORDER BY 1",
                            "SELECT ID, GEWNR, VONSTATION, BISSTATION, HISTKEY, DATUMERHBG, GESAMT FROM GSKGEWPARTS ORDER BY ID",
                            "SELECT CAST(NAME AS VARCHAR(31) CHARACTER SET OCTETS), W_GEWRECHTE FROM RECHTE ORDER BY 1",
                            "SELECT COUNT(*) FROM GSKDATENSULG", "SELECT OBJECT FROM GSKOBJECT",
                            "SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
                            "SELECT COUNT(*) FROM RDB$ROLES", "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
                            "SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE"}) {
        SqlQuery q(db, QString::fromLatin1(sql));
        const DataSet r = q.open();
        for (const DataSet::Row &row : r.rows())
            for (const QVariant &v : row)
                h.addData(v.toByteArray() + v.toString().toUtf8() + '|');
    }
    return h.result();
}

} // namespace

class TestUebernahme : public QObject
{
    Q_OBJECT

    QString m_dir;
    // Indexed through alt(): dialect 1 uses slot 1, every other dialect slot 0.
    QString m_alt[2];    // by dialect: [0] = 3, [1] = 1
    QString m_direkt;    // the same data written straight into a fluv database
    // Only grows, so each neuerName call in a run gives a fresh file name.
    int m_zaehler = 0;

    // Example: with m_zaehler at 4, neuerName("fbk") returns m_dir + "/db5.fbk" and leaves the
    // counter at 5.
    QString neuerName(const QString &endung = QStringLiteral("fdb"))
    {
        return m_dir + QStringLiteral("/db%1.%2").arg(++m_zaehler).arg(endung);
    }

    QString alt(int dialekt) const { return m_alt[dialekt == 1 ? 1 : 0]; }

    // The subcommand always comes first, followed by source, target and options, with SYSDBA's
    // login.
    Lauf uebernehmen(const QStringList &args) const
    {
        return ToolRun::fluvdb(QStringList{QStringLiteral("uebernehmen")} + args, ToolRun::anmeldung(kSysdba, kMasterkey));
    }

    // Builds a further old database from catalogue, standard rows and the extra rows; returns an
    // empty string after warning with isql's output, which callers check with QVERIFY.
    QString altAnlegen(int dialekt, const QList<Zeile> &zusatz = {})
    {
        const QString pfad = neuerName();
        QString fehler;
        if (!isql(m_dir, altesSchema(pfad, dialekt) + einfuegen(katalog() + daten() + zusatz, dialekt), fehler)) {
            qWarning() << fehler;
            return QString();
        }
        return pfad;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The tool runs need FLUVDB_TOOL set; without it the whole case fails here.
        QVERIFY(!qEnvironmentVariable("FLUVDB_TOOL").isEmpty());
        m_dir = TestDatabase::workDirectory() + QStringLiteral("uebernahme");
        QVERIFY(QDir().mkpath(m_dir));
        // Both old databases are built once and shared by all tests; tests that need extra rows
        // build their own with altAnlegen.
        for (int dialekt : {3, 1}) {
            m_alt[dialekt == 1 ? 1 : 0] = altAnlegen(dialekt);
            QVERIFY(!alt(dialekt).isEmpty());
        }
        // The same rows, written by fluv itself.
        m_direkt = neuerName();
        Database db;
        // The reference database gets fluv's own schema and the same rows through bound
        // parameters, with no Windows-1252 step, so every comparison in uebernahme measures the
        // take-over against it.
        db.create(m_direkt, kSysdba, kMasterkey);
        SchemaInstaller::installSchema(db);
        for (const Zeile &z : katalog() + daten()) {
            QStringList parameter;
            for (const QString &s : z.spalten)
                parameter << QLatin1Char(':') + s;
            SqlQuery q(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(z.tabelle, z.spalten.join(QStringLiteral(", ")), parameter.join(QStringLiteral(", "))));
            for (int i = 0; i < z.spalten.size(); ++i)
                q.setParam(z.spalten[i], z.werte[i]);
            q.execute();
        }
    }

    // From the file and from its backup, in both dialects: the same
    // listings and texts as the data written straight into fluv, the keys,
    // the photo, the rights, the source untouched.
    void uebernahme_data()
    {
        QTest::addColumn<int>("dialekt");
        QTest::addColumn<bool>("sicherung");
        QTest::newRow("Datei, Dialekt 3") << 3 << false;
        QTest::newRow("Sicherung, Dialekt 3") << 3 << true;
        QTest::newRow("Datei, Dialekt 1") << 1 << false;
        QTest::newRow("Sicherung, Dialekt 1") << 1 << true;
    }
    void uebernahme()
    {
        QFETCH(int, dialekt);
        QFETCH(bool, sicherung);
        QString quelle = alt(dialekt);
        // Hashed before anything runs; for the backup rows the hash is still taken from the
        // database file, which must stay unchanged too.
        const QByteArray vorher = inhalt(quelle);
        if (sicherung) {
            quelle = neuerName(QStringLiteral("fbk"));
            // The backup case reads from an .fbk made from the same old database.
            DatenbankSicherung(kSysdba, kMasterkey).backup(alt(dialekt), quelle);
        }
        const QString ziel = neuerName();

        const Lauf l = uebernehmen({quelle, ziel});
        // The old results are not what fluv computes from the values: a finding.
        QVERIFY2(l.exitCode == 1, qPrintable(ToolRun::beschreiben(l)));
        for (const QString &erwartet :
             {QStringLiteral("  GSKGEWPARTS: 4 → 4"), QStringLiteral("  GSKDATENSULG: 3 → 3"), QStringLiteral("  GSKOBJECT: 1 → 1"),
              QStringLiteral("  RECHTE: 2 → 2"), QStringLiteral("Katalog: wie fluvs eigener"),
              QStringLiteral("Texte, die im angenommenen Zeichensatz nicht gültig sind (so übernommen, bitte prüfen): 0"),
              QStringLiteral("  Müller: FLUV_BEARBEITEN"), QStringLiteral("  Schulz: FLUV_BEARBEITEN"),
              QStringLiteral("  Sysdba: FLUV_VERWALTEN")})
            QVERIFY2(l.zeilen.contains(erwartet), qPrintable(erwartet + QStringLiteral("\n---\n") + ToolRun::beschreiben(l)));
        // Dialect 1 kept a time of day in the dates; the zero date stays as it was.
        QCOMPARE(l.ausgabe.contains(QStringLiteral("GSKGEWPARTS ID=101, DATUMERHBG: 14.05.2003 10:30:00 → 14.05.2003")),
                 dialekt == 1);
        QVERIFY(!l.ausgabe.contains(QStringLiteral("30.12.1899 ")));

        QCOMPARE(inhalt(alt(dialekt)), vorher);

        // Three listings: water body 583412 current and in archive 2006, and the apostrophe
        // number. The reference must not be empty, so two empty listings cannot pass as equal.
        for (const auto &[gewNr, histKey] : {std::pair{"583412", -1}, std::pair{"583412", 2006}, std::pair{"58'3", -1}}) {
            const auto erwartet = auflisten(m_direkt, QString::fromLatin1(gewNr), histKey);
            QVERIFY(!erwartet.empty());
            QCOMPARE(auflisten(ziel, QString::fromLatin1(gewNr), histKey), erwartet);
        }

        Database db;
        db.attach(ziel, kSysdba, kMasterkey);
        Database direkt;
        direkt.attach(m_direkt, kSysdba, kMasterkey);
        // Each query runs on target and reference and the results are compared as strings. LIST
        // over ordered subqueries makes multi-row results comparable in one value.
        for (const char *sql : {"SELECT GEWNAME || '|' || TKBLATTNR || '|' || ERGAENZALLG || '|' || DATUMERHBG FROM GSKGEWAESSER WHERE GEWNR = '583412'",
                                "SELECT LIST(GEWNR || '=' || GEWNAME, ';') FROM (SELECT GEWNR, GEWNAME FROM GSKGEWAESSER ORDER BY GEWNR)",
                                "SELECT ERGAENZPOT FROM GSKGEWPARTS WHERE ID = 101",
                                "SELECT BESCHREIBUNG || '|' || BEMERKUNG || '|' || DATUM FROM GSKHISTORY",
                                "SELECT BESCHREIBUNG FROM GSKTEMPLATE WHERE UNIQUEID = 61010",
                                "SELECT LIST(KURZTEXT, ';') FROM GSKGLOBALID",
                                "SELECT DATEINAME || '|' || BEMERKUNG || '|' || AUFNAHMEDATUM FROM GSKOBJECT WHERE ID = 900",
                                "SELECT LIST(GEWPARTID || '/' || TYPID || '/' || TEMPLATEID || '/' || WERT_M, ';') FROM GSKDATENSULG",
                                // Keys and indexes switched off for the load are all back, with their rules.
                                "SELECT LIST(N, ';') FROM (SELECT TRIM(C.RDB$CONSTRAINT_NAME) || ':' || TRIM(C.RDB$INDEX_NAME) || ':'"
                                " || COALESCE(R.RDB$UPDATE_RULE, '') || COALESCE(R.RDB$DELETE_RULE, '') AS N FROM RDB$RELATION_CONSTRAINTS C"
                                " LEFT JOIN RDB$REF_CONSTRAINTS R ON R.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME"
                                " WHERE C.RDB$RELATION_NAME NOT STARTING WITH 'RDB$' ORDER BY 1)",
                                "SELECT LIST(N, ';') FROM (SELECT TRIM(RDB$INDEX_NAME) || '=' || COALESCE(RDB$INDEX_INACTIVE, 0) AS N"
                                " FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1)"}) {
            const QString text = QString::fromLatin1(sql);
            QCOMPARE(wert(db, text).toString(), wert(direkt, text).toString());
        }
        // Checked against literal text as well, so a take-over and a reference wrong in the same
        // way still fail.
        QCOMPARE(wert(db, QStringLiteral("SELECT GEWNAME FROM GSKGEWAESSER WHERE GEWNR = '583412'")).toString(),
                 QStringLiteral("Mühlenbach Äußere Schleife"));
        QCOMPARE(wert(db, QStringLiteral("SELECT OBJECT FROM GSKOBJECT WHERE ID = 900")).toByteArray(), kFoto);
        // The rows came with their history: the load is not in the change
        // log, and every trigger works again afterwards.
        QCOMPARE(wert(db, QStringLiteral("SELECT COUNT(*) FROM GSKPROTOKOLL WHERE TABELLE <> 'RECHTE'")).toInt(), 0);
        QCOMPARE(wert(db, QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_INACTIVE = 1")).toInt(), 0);
        // Pages were written without forcing only during the load.
        QCOMPARE(wert(db, QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")).toInt(), 1);
        // Keys continue beyond the old generator and every key taken over.
        QVERIFY(wert(db, QStringLiteral("SELECT GEN_ID(GEN_GSK_ID, 1) FROM RDB$DATABASE")).toInt() > 5000);
        // Rights rows keep their flags except the editing one the roles now mirror.
        QCOMPARE(wert(db, QStringLiteral("SELECT W_GEWRECHTE || W_KATASTER FROM RECHTE WHERE NAME = :P"), QStringLiteral("Müller"))
                     .toString(),
                 QStringLiteral("JN"));
    }

    // The rights rule: by default everybody who could edit may edit; on
    // request only those whose flag said so.
    void rechte_data()
    {
        QTest::addColumn<QStringList>("optionen");
        QTest::addColumn<QString>("mueller");
        QTest::addColumn<QString>("schulz");
        const QString bearbeiten = QStringLiteral("FLUV_BEARBEITEN");
        // With no option the default rule applies, as in the explicit "alle" row.
        QTest::newRow("alle") << QStringList{} << bearbeiten << bearbeiten;
        QTest::newRow("alle ausdrücklich") << QStringList{"--rechte", "alle"} << bearbeiten << bearbeiten;
        // Under nach-flag only Schulz, who has flags set, gets the editing role; Müller gets none,
        // so an empty role list is expected.
        QTest::newRow("nach-flag") << QStringList{"--rechte", "nach-flag"} << QString() << bearbeiten;
    }
    void rechte()
    {
        QFETCH(QStringList, optionen);
        QFETCH(QString, mueller);
        QFETCH(QString, schulz);
        const QString ziel = neuerName();
        // Uses the dialect-3 old database.
        const Lauf l = uebernehmen(QStringList{alt(3), ziel} + optionen);
        QVERIFY2(l.exitCode == 1, qPrintable(ToolRun::beschreiben(l)));
        Database db;
        db.attach(ziel, kSysdba, kMasterkey);
        // Privilege 'M' marks role membership, and RDB$RELATION_NAME then holds the role; LIST
        // joins several roles with commas.
        const QString rollen = QStringLiteral("SELECT LIST(TRIM(RDB$RELATION_NAME)) FROM RDB$USER_PRIVILEGES "
                                              "WHERE RDB$USER = :P AND RDB$PRIVILEGE = 'M'");
        // The user is looked up upper-cased; with no row, LIST yields NULL and wert's text becomes
        // empty, which matches an empty expectation.
        QCOMPARE(wert(db, rollen, QStringLiteral("MÜLLER")).toString(), mueller);
        QCOMPARE(wert(db, rollen, QStringLiteral("SCHULZ")).toString(), schulz);
        // SYSDBA may hold several roles; only FLUV_VERWALTEN among them is required.
        QCOMPARE(wert(db, rollen, QStringLiteral("SYSDBA")).toString().split(QLatin1Char(',')).contains(QStringLiteral("FLUV_VERWALTEN")),
                 true);
    }

    // Texts that are not valid in the assumed character set are named in the
    // report with row and column, and exit code 1.
    void ungueltigeTexte_data()
    {
        QTest::addColumn<QStringList>("optionen");
        QTest::addColumn<QString>("zusatzName");
        QTest::addColumn<QString>("befund");
        // Reading the Windows-1252 bytes as UTF-8 fails at the first umlaut, which is reported as
        // water body 583412's GEWNAME.
        QTest::newRow("Windows-1252 als UTF8 gelesen")
            << QStringList{"--zeichensatz", "utf8"} << QString()
            << QStringLiteral("  GSKGEWAESSER GEWNR=583412, GEWNAME: keine gültige UTF-8-Folge (UTF8)");
        // 0x81 is not a character in Windows-1252: passed through, reported.
        QTest::newRow("unbelegtes Byte") << QStringList{} << QStringLiteral("Bach\u0081")
                                         << QStringLiteral("  GSKGEWAESSER GEWNR=9, GEWNAME: Byte 0x81 ist in WIN1252 nicht belegt (WIN1252)");
    }
    void ungueltigeTexte()
    {
        QFETCH(QStringList, optionen);
        QFETCH(QString, zusatzName);
        QFETCH(QString, befund);
        QString quelle = alt(3);
        // A separate old database is built only when an extra row is needed; otherwise the shared
        // dialect-3 one is used.
        if (!zusatzName.isEmpty()) {
            quelle = altAnlegen(3, {Zeile{QStringLiteral("GSKGEWAESSER"), {"GEWNR", "GEWNAME"}, {QStringLiteral("9"), zusatzName}}});
            QVERIFY(!quelle.isEmpty());
        }
        const QString ziel = neuerName();
        const Lauf l = uebernehmen(QStringList{quelle, ziel} + optionen);
        QVERIFY2(l.exitCode == 1, qPrintable(ToolRun::beschreiben(l)));
        QVERIFY2(l.zeilen.contains(befund), qPrintable(ToolRun::beschreiben(l)));
    }

    // The old database has no foreign key: values of a section that is gone
    // are named in the report and left out, the rest goes in, and the key
    // holds in the target afterwards.
    void werteOhneAbschnitt()
    {
        // The old schema has no foreign key, so a value row for a section 999 that does not exist
        // can be stored there.
        const QString quelle = altAnlegen(3, {Zeile{QStringLiteral("GSKDATENSULG"),
                                                    {"GEWPARTID", "TYPID", "TEMPLATEID", "WERT_L", "WERT_M", "WERT_R", "KEINEDATEN"},
                                                    {999, 110, 11002, 0, 1, 0, 0}}});
        QVERIFY(!quelle.isEmpty());
        const QString ziel = neuerName();
        const Lauf l = uebernehmen({quelle, ziel});
        QVERIFY2(l.exitCode == 1, qPrintable(ToolRun::beschreiben(l)));
        for (const QString &erwartet :
             {QStringLiteral("  GSKDATENSULG: 4 → 3"), QStringLiteral("Nicht übernommene Zeilen: 1"),
              QStringLiteral("  GSKDATENSULG GEWPARTID=999, TYPID=110, TEMPLATEID=11002: verweist auf GSKGEWPARTS ID=999, "
                             "die es nicht gibt")})
            QVERIFY2(l.zeilen.contains(erwartet), qPrintable(erwartet + QStringLiteral("\n---\n") + ToolRun::beschreiben(l)));
        Database db;
        db.attach(ziel, kSysdba, kMasterkey);
        // Only the three rows with an existing section remain, ordered by section and type.
        QCOMPARE(wert(db, QStringLiteral("SELECT LIST(GEWPARTID || '/' || TYPID, ';') FROM "
                                         "(SELECT GEWPARTID, TYPID FROM GSKDATENSULG ORDER BY 1, 2)")).toString(),
                 QStringLiteral("101/110;101/610;102/110"));
        // The same orphan row must now be refused, which shows that the key is active in the
        // target.
        SqlQuery waise(db, QStringLiteral("INSERT INTO GSKDATENSULG (GEWPARTID, TYPID) VALUES (999, 110)"));
        QVERIFY_THROWS_EXCEPTION(DbError, waise.execute());
    }

    // Opened directly, the old database is refused with a German message
    // that names the take-over, by the data module and by the upgrade, and
    // stays as it was.
    void direktGeoeffnet()
    {
        // Uses the dialect-1 old database; its hash must be the same after both refused attempts.
        const QByteArray vorher = inhalt(alt(1));
        TRAVODB_DataModule dm;
        dm.DatabaseName = alt(1);
        dm.UserName = kSysdba;
        dm.Password = kMasterkey;
        const Ergebnis<void> verbunden = dm.Connect();
        QVERIFY2(!verbunden, "Connect hat die Datenbank mit NONE-Texten geöffnet");
        QVERIFY2(verbunden.text().contains(QStringLiteral("\"fluvdb uebernehmen\""))
                     && verbunden.text().contains(QStringLiteral("GSKGLOBALID.KURZTEXT (NONE)")),
                 qPrintable(verbunden.text()));
        QVERIFY(!dm.datenbank().isConnected());
        // The upgrade subcommand must also refuse and point to the take-over.
        const Lauf l = ToolRun::fluvdb({QStringLiteral("upgrade"), alt(1)}, ToolRun::anmeldung(kSysdba, kMasterkey));
        QVERIFY2(l.exitCode == 1 && l.fehler.contains(QStringLiteral("fluvdb uebernehmen")), qPrintable(ToolRun::beschreiben(l)));
        QCOMPARE(inhalt(alt(1)), vorher);
    }

    // Nothing is done: an existing target, an unknown character set, a source
    // without the tables. Exit code 2, the existing file unchanged.
    void nichtsGetan_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("Ziel vorhanden") << QStringLiteral("ziel") << QStringLiteral("existiert bereits");
        QTest::newRow("Zeichensatz unbekannt") << QStringLiteral("zeichensatz") << QStringLiteral("Unbekannter Zeichensatz \"KOI8R\"");
        QTest::newRow("Quelle ohne Tabellen") << QStringLiteral("leer")
                                              << QStringLiteral("enthält die Tabellen GSKGEWAESSER und GSKGEWPARTS nicht");
    }
    void nichtsGetan()
    {
        QFETCH(QString, fall);
        QFETCH(QString, meldung);
        QString quelle = alt(3);
        const QString ziel = neuerName();
        QStringList optionen;
        QByteArray vorher;
        if (fall == QLatin1String("ziel")) {
            // Fills the target path with a copy of the reference database and keeps its bytes to
            // show the refused run left the file alone.
            QFile::copy(m_direkt, ziel);
            QFile f(ziel);
            QVERIFY(f.open(QIODevice::ReadOnly));
            vorher = f.readAll();
        } else if (fall == QLatin1String("zeichensatz")) {
            optionen << QStringLiteral("--zeichensatz") << QStringLiteral("KOI8R");
        } else {
            // An empty database lacks the two tables the take-over requires.
            quelle = TestDatabase::emptyDatabase();
        }
        const Lauf l = uebernehmen(QStringList{quelle, ziel} + optionen);
        QVERIFY2(l.exitCode == 2, qPrintable(ToolRun::beschreiben(l)));
        QVERIFY2(l.fehler.contains(meldung), qPrintable(ToolRun::beschreiben(l)));
        // With no saved bytes the target did not exist before, so it must still not exist.
        if (vorher.isEmpty()) {
            QVERIFY(!QFile::exists(ziel));
        } else {
            QFile f(ziel);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll() == vorher);
        }
    }
};

QTEST_GUILESS_MAIN(TestUebernahme)
#include "tst_uebernahme.moc"
