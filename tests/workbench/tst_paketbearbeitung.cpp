// The firm's step of a delivery: it opens the handed-out package in the
// workbench on its laptop, as the embedded default user or under its logon
// name, and edits it without any set-up. An office database gives nobody
// rights this way.
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/platform/messageservice.h"
#include "core/pruefung/lieferung.h"
#include "core/session/sitzung.h"
#include "core/store/demodaten.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/gsk_mainform.h"
#include "core/workbench/wertgrid.h"
#include "tests/support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestPaketBearbeitung : public QObject
{
    Q_OBJECT

    QString m_amt;
    QString m_paket;

    // Single values of the first section, as the package holds them.
    static QString werte(const QString &datei)
    {
        Database db;
        db.attach(datei, TestDatabase::user(), TestDatabase::password());
        SqlQuery q(db, QStringLiteral("SELECT COUNT(*), SUM(TEMPLATEID * (COALESCE(WERT_M, -7) + 11)) FROM GSKDATENSULG "
                                      "WHERE GEWPARTID = (SELECT MIN(ID) FROM GSKGEWPARTS WHERE HISTKEY IS NULL)"));
        const DataSet r = q.open();
        return r.value(0, 0).toString() + QLatin1Char('/') + r.value(0, 1).toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_amt = TestDatabase::freshCopy();
        auto dm = TestDatabase::connected(m_amt);
        DemoDaten::gewaesserErzeugen(*dm, {QStringLiteral("100"), QStringLiteral("Aabach"), 3, 100}, 3);
        dm.reset();
    }

    void init()
    {
        // A fresh hand-out each time, written as "fluvdb ausgeben" writes it.
        static int fall = 0;
        m_paket = QDir(TestDatabase::workDirectory()).filePath(QStringLiteral("los%1.fdb").arg(++fall));
        QFile::remove(m_paket);
        TRAVODB_DataModule amt;
        amt.datenbank().attach(m_amt, TestDatabase::user(), TestDatabase::password());
        TRAVODB_DataModule paket;
        paket.datenbank().create(m_paket, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        PaketOptionen optionen;
        optionen.ausgabe = true;
        QVERIFY(paketSchreiben(amt, paket, optionen));
    }

    void cleanup()
    {
        SitzungSchliessen();
    }

    void bearbeiten_data()
    {
        QTest::addColumn<bool>("paket");
        QTest::addColumn<QString>("benutzer");
        QTest::addColumn<QString>("passwort");
        QTest::addColumn<bool>("bearbeitbar");
        QTest::addColumn<QString>("meldung");
        // Names as the session keeps them (normalised, see BenutzernameNormalisieren).
        QTest::newRow("Paket, eingebetteter Vorgabebenutzer") << true << "Sysdba" << "masterkey" << true << "";
        QTest::newRow("Paket, Anmeldename") << true << "Anna" << "x" << true << "";
        // An office database is no package: the rights are the administrator's
        // to give, and the notice names the user as the server knows him.
        QTest::newRow("Amtsdatenbank, Anmeldename") << false << "Anna" << "x" << false << "Der Benutzer ANNA hat";
    }

    void bearbeiten()
    {
        QFETCH(bool, paket);
        QFETCH(QString, benutzer);
        QFETCH(QString, passwort);
        QFETCH(bool, bearbeitbar);
        QFETCH(QString, meldung);
        const QString datei = paket ? m_paket : TestDatabase::freshCopy();
        if (!paket) {
            auto dm = TestDatabase::connected(datei);
            DemoDaten::gewaesserErzeugen(*dm, {QStringLiteral("100"), QStringLiteral("Aabach"), 3, 100}, 3);
        }
        ScriptedMessageService meldungen;
        ScopedMessageService scope(&meldungen);
        // As the session starts: the name from the login, then the connection.
        Sitzung &s = sitzung();
        s.benutzer = benutzer;
        s.passwort = passwort;
        QVERIFY(Verbinden(datei, s.benutzer, s.passwort));
        QCOMPARE(sitzung().rechte.darfBearbeiten(), bearbeitbar);

        TravoGsgkMainForm form(*sitzung().dataModule, HauptfensterOptionen());
        form.show();
        QTest::qWait(50);
        QCOMPARE(meldungen.shownTexts().join(QLatin1Char('\n')).contains(QStringLiteral("kein Bearbeitungsrecht")),
                 !bearbeitbar);
        if (!meldung.isEmpty())
            QVERIFY2(meldungen.shownTexts().join(QLatin1Char('\n')).contains(meldung),
                     qPrintable(meldungen.shownTexts().join(QLatin1Char('\n'))));

        // A value of the first section changed on its page and saved.
        const QString vorher = werte(datei);
        WertGrid *grid = form.grids().at(120);
        clAbschnWertFooList *liste = grid->liste();
        int row = 0;
        while (row < liste->rowCount() && liste->zeile(row).WERT_M.value_or(0) <= 0)
            ++row;
        QVERIFY(row < liste->rowCount());
        grid->setCurrentIndex(liste->index(row, clAbschnWertFooList::ColWertM));
        QTest::keyClick(grid, Qt::Key_Space);
        const bool gespeichert = form.btnSpeichernClick();
        if (bearbeitbar)
            QVERIFY2(gespeichert, qPrintable(meldungen.shownTexts().join(QLatin1Char('\n'))));
        form.close();
        SitzungSchliessen();
        QCOMPARE(werte(datei) != vorher, bearbeitbar);
    }
};

QTEST_MAIN(TestPaketBearbeitung)
#include "tst_paketbearbeitung.moc"
