/*
 * Test helpers that put a session on a fresh copy of the catalogue database and write rows
 * directly through SQL. The constructor copies the template file, which is kept in m_path, and
 * makes a connected data module the process-wide session's module. dm() and every insert helper go
 * through that module, so they work only between construction and destruction. At destruction
 * SitzungSchliessen ends the session. The insert helpers use named parameters and bypass the data
 * module's own saving, and demoGewaesser combines them with DemoDaten to build current and
 * archived sections.
 */
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "tests/support/sessionfixture.h"

#include "core/session/sitzung.h"
#include "core/store/demodaten.h"
#include "tests/support/testdatabase.h"

#include <QDate>

// The copy is made in the initialiser, so m_path names the file before the body attaches to it;
// from then on any code that reaches sitzung() sees this database.
SessionFixture::SessionFixture() : m_path(TestDatabase::freshCopy())
{
    sitzung().dataModule = TestDatabase::connected(m_path);
}

SessionFixture::~SessionFixture()
{
    SitzungSchliessen();
}

TRAVODB_DataModule &SessionFixture::dm()
{
    // Dereferenced without a check: valid only while the fixture lives and nobody has replaced
    // sitzung().dataModule.
    return *sitzung().dataModule;
}

void SessionFixture::demoGewaesser()
{
    DemoDaten::Gewaesser g{QStringLiteral("583412"), QStringLiteral("Mühlenbach"), 12, 100};
    DemoDaten::gewaesserErzeugen(dm(), g, 11);
    // The archive's history row is written between the two generator calls; g is reused, so the
    // archived sections keep the same number and name and change only count and length.
    historieEinfuegen(2006, QStringLiteral("Archiv 2006"));
    g.abschnitte = 5;
    g.abschnittLaenge = 250;
    DemoDaten::gewaesserErzeugen(dm(), g, 2006, 2006);
}

int SessionFixture::leererAbschnitt(const QString &gewNr, int von, int bis, int histKey)
{
    // If no key can be drawn, -1 is written as the ID.
    const int id = dm().NeueAbschnittId().wertOder(-1);
    SqlQuery q(dm().datenbank(), QStringLiteral("INSERT INTO GSKGEWPARTS (ID, GEWNR, VONSTATION, BISSTATION, HISTKEY) "
                                                    "VALUES (:ID, :GEWNR, :VON, :BIS, :HISTKEY)"));
    q.setParam(QStringLiteral("ID"), id);
    q.setParam(QStringLiteral("GEWNR"), gewNr);
    q.setParam(QStringLiteral("VON"), von);
    q.setParam(QStringLiteral("BIS"), bis);
    // A negative histKey stores NULL, the HISTKEY of current data; the default -1 therefore gives
    // a current section, 2006 an archived one.
    q.setParam(QStringLiteral("HISTKEY"), histKey < 0 ? QVariant() : QVariant(histKey));
    q.execute();
    return id;
}

void SessionFixture::historieEinfuegen(int histKey, const QString &beschreibung)
{
    SqlQuery q(dm().datenbank(), QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG, DATUM) "
                                                    "VALUES (:HISTKEY, :BESCHREIBUNG, :DATUM)"));
    q.setParam(QStringLiteral("HISTKEY"), histKey);
    q.setParam(QStringLiteral("BESCHREIBUNG"), beschreibung);
    // A key that looks like a year becomes that year's date, any other the year 2000: 2006 gives
    // 2006-09-14, 5 gives 2000-09-14.
    q.setParam(QStringLiteral("DATUM"), QDate(histKey > 1900 ? histKey : 2000, 9, 14));
    q.execute();
}

void SessionFixture::gewaesserEinfuegen(const QString &gewNr, const QString &name)
{
    // Every water body made here spans stations 0 to 1000, whatever sections are added later.
    SqlQuery q(dm().datenbank(), QStringLiteral("INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME, VONSTATION, BISSTATION) "
                                                    "VALUES (:GEWNR, :GEWNAME, 0, 1000)"));
    q.setParam(QStringLiteral("GEWNR"), gewNr);
    q.setParam(QStringLiteral("GEWNAME"), name);
    q.execute();
}

void SessionFixture::sql(const QString &statement)
{
    // Runs the text as given, without parameters or result, for DDL or ad-hoc changes.
    dm().datenbank().executeImmediate(statement);
}
