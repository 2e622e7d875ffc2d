// A reader's transaction that locks whole tables keeps every editor from
// saving; the server allows it to anybody who may read. The lock conflict
// says who holds it as far as the user may see, and an administrator lists
// the attachments (fluvdb sitzungen) and ends the reader's (fluvdb trennen).
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/store/demodaten.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/sitzungen.h"
#include "core/store/zugriffsrechte.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/testdatabase.h"
#include "tests/support/toolrun.h"

#include <QProcess>
#include <QtTest>

namespace {

const QString kPasswort = QStringLiteral("geheim9");

using TestDatabase::abschnittVon;
using TestDatabase::wert;

} // namespace

class TestSitzungen : public QObject
{
    Q_OBJECT

private:
    LoopbackServer m_server;
    QString m_ort;
    int m_fall = 0;

    ToolRun::Result fluvdb(const QStringList &args, const QString &benutzer, const QString &passwort)
    {
        return ToolRun::fluvdb(args, ToolRun::anmeldung(benutzer, passwort), 300000);
    }

    // The reader's session as a client program keeps it: isql with the
    // transaction open, waiting for more input.
    void sperreHalten(QProcess &isql, const QString &transaktion)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ISC_USER"), QStringLiteral("LESER"));
        env.insert(QStringLiteral("ISC_PASSWORD"), kPasswort);
        isql.setProcessEnvironment(env);
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), m_ort});
        QVERIFY2(isql.waitForStarted(10000), qPrintable(isql.errorString()));
        isql.write((transaktion + QStringLiteral(";\nSELECT COUNT(*) FROM GSKGEWPARTS;\n")).toUtf8());
        // Held once a write to the table meets it (rolled back, nothing changes).
        Database admin;
        admin.attach(m_ort, LoopbackServer::user(), LoopbackServer::password());
        const auto gesperrt = [&] {
            admin.startTransaction();
            bool konflikt = false;
            try {
                SqlQuery q(admin, QStringLiteral("UPDATE GSKGEWPARTS SET TKBLATTNR = TKBLATTNR WHERE ID = (SELECT MIN(ID) FROM GSKGEWPARTS)"));
                q.execute();
            } catch (const DbError &e) {
                konflikt = e.isLockConflict();
            }
            admin.rollback();
            return konflikt;
        };
        QTRY_VERIFY_WITH_TIMEOUT(gesperrt(), 20000);
    }

    qint64 leserSitzung()
    {
        Database admin;
        admin.attach(m_ort, LoopbackServer::user(), LoopbackServer::password());
        return wert(admin, QStringLiteral("SELECT MIN(MON$ATTACHMENT_ID) FROM MON$ATTACHMENTS WHERE MON$USER = 'LESER'"))
            .toLongLong();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(!qEnvironmentVariable("FLUVDB_TOOL").isEmpty());
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        const QString vorlage = m_server.location(QStringLiteral("vorlage.fdb"));
        {
            Database db;
            TestDatabase::createWithCatalogue(db, vorlage, LoopbackServer::user(), LoopbackServer::password());
            LoopbackServer::benutzerSetzen(db, {QStringLiteral("LESER"), QStringLiteral("BEARBEITER")}, kPasswort);
        }
        const auto admin = TestDatabase::connected(vorlage, LoopbackServer::user(), LoopbackServer::password());
        DemoDaten::gewaesserErzeugen(*admin, {QStringLiteral("100"), QStringLiteral("Aabach"), 3, 100}, 3);
        QString fehler;
        QVERIFY2(Zugriffsrechte::stufeSetzen(admin->datenbank(), QStringLiteral("Leser"), RechteStufe::Lesen, fehler),
                 qPrintable(fehler));
        QVERIFY2(Zugriffsrechte::stufeSetzen(admin->datenbank(), QStringLiteral("Bearbeiter"),
                                             RechteStufe::Bearbeiten, fehler),
                 qPrintable(fehler));
    }

    void init()
    {
        m_ort = m_server.copy(QStringLiteral("vorlage.fdb"), QStringLiteral("fall%1.fdb").arg(++m_fall));
        QVERIFY(!m_ort.isEmpty());
    }

    // A reader may not start a transaction of isolation TABLE STABILITY; an administrator may.
    void tableStabilityOnlyForAdministrators_data()
    {
        QTest::addColumn<QString>("benutzer");
        QTest::addColumn<bool>("darf");
        QTest::newRow("reader") << QStringLiteral("LESER") << false;
        QTest::newRow("editor") << QStringLiteral("BEARBEITER") << false;
        QTest::newRow("administrator") << LoopbackServer::user() << true;
    }
    void tableStabilityOnlyForAdministrators()
    {
        QFETCH(QString, benutzer);
        QFETCH(bool, darf);
        QProcess isql;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ISC_USER"), benutzer);
        env.insert(QStringLiteral("ISC_PASSWORD"), benutzer == LoopbackServer::user() ? LoopbackServer::password() : kPasswort);
        isql.setProcessEnvironment(env);
        isql.setProcessChannelMode(QProcess::MergedChannels);
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), m_ort});
        QVERIFY2(isql.waitForStarted(10000), qPrintable(isql.errorString()));
        isql.write("SET TRANSACTION READ ONLY ISOLATION LEVEL SNAPSHOT TABLE STABILITY;\n"
                   "SELECT 'GELESEN' || COUNT(*) FROM GSKGEWPARTS;\nCOMMIT;\n");
        isql.closeWriteChannel();
        QVERIFY(isql.waitForFinished(60000));
        const QString ausgabe = QString::fromUtf8(isql.readAll());
        const bool abgelehnt = ausgabe.contains(QLatin1String("GSK_TABELLENSPERRE"));
        QVERIFY2(darf ? !abgelehnt && ausgabe.contains(QLatin1String("GELESEN")) : abgelehnt, qPrintable(ausgabe));
    }

    // A reservation locks whole tables in any isolation and needs only the
    // right to read; it cannot be refused, but it is shown and can be ended.
    void readerLockIsShownAndEnded_data()
    {
        QTest::addColumn<QString>("transaktion");
        QTest::newRow("protected reservation")
            << QStringLiteral("SET TRANSACTION READ ONLY RESERVING GSKGEWPARTS FOR PROTECTED READ");
        QTest::newRow("protected reservation, snapshot")
            << QStringLiteral("SET TRANSACTION READ ONLY ISOLATION LEVEL SNAPSHOT RESERVING GSKGEWPARTS FOR PROTECTED READ");
    }
    void readerLockIsShownAndEnded()
    {
        QFETCH(QString, transaktion);
        // A result made stale first, so that the recomputation below has something to write.
        {
            Database admin;
            admin.attach(m_ort, LoopbackServer::user(), LoopbackServer::password());
            admin.executeImmediate(QStringLiteral("UPDATE GSKGEWPARTS SET GESAMT = 9 "
                                                  "WHERE ID = (SELECT MIN(ID) FROM GSKGEWPARTS)"));
        }
        QProcess isql;
        sperreHalten(isql, transaktion);
        if (QTest::currentTestFailed())
            return;
        const qint64 leser = leserSitzung();
        QVERIFY(leser > 0);

        // The editor's save meets the lock; he may not see who holds it and is told so.
        const auto ich = TestDatabase::connected(m_ort, QStringLiteral("bearbeiter"), kPasswort);
        const int id = wert(ich->datenbank(), QStringLiteral("SELECT MIN(ID) FROM GSKGEWPARTS")).toInt();
        typGsgkAbschnittStruc rec = abschnittVon(*ich, id);
        rec.TkBlatt = QStringLiteral("5623");
        const Ergebnis<void> gesperrt = ich->AbschnittAendern(rec);
        QVERIFY(!gesperrt);
        QCOMPARE(gesperrt.art(), FehlerArt::Sperre);
        QVERIFY2(gesperrt.text().contains(QLatin1String("sehen nur Administratoren")), qPrintable(gesperrt.text()));

        // An administrator's conflict names the reader and his table lock.
        Database admin;
        admin.attach(m_ort, LoopbackServer::user(), LoopbackServer::password());
        const QString hinweis = Sitzungen::sperrHinweis(admin);
        QVERIFY2(hinweis.contains(QStringLiteral("LESER, Sitzung %1").arg(leser)), qPrintable(hinweis));

        // So does the recomputation run by the administrator.
        ToolRun::Result r = fluvdb({QStringLiteral("neu-rechnen"), m_ort, QStringLiteral("--gewnr"), QStringLiteral("100")},
                                   LoopbackServer::user(), LoopbackServer::password());
        QVERIFY2(r.ausgabe.contains(QLatin1String("Von einem anderen Benutzer gerade bearbeitet"))
                     && r.ausgabe.contains(QStringLiteral("LESER, Sitzung %1").arg(leser)),
                 qPrintable(ToolRun::beschreiben(r)));

        // The list: everybody's attachments for the administrator, the reader's open transaction with them.
        r = fluvdb({QStringLiteral("sitzungen"), m_ort}, LoopbackServer::user(), LoopbackServer::password());
        QVERIFY2(r.exitCode == 0, qPrintable(ToolRun::beschreiben(r)));
        const QString leserZeile = QString::number(leser).leftJustified(8) + QLatin1Char(' ') + QStringLiteral("LESER");
        QVERIFY2(r.ausgabe.contains(leserZeile) && r.ausgabe.contains(QLatin1String("BEARBEITER"))
                     && r.ausgabe.contains(QLatin1String("Transaktion")),
                 qPrintable(ToolRun::beschreiben(r)));
        // Only his own for anybody else.
        r = fluvdb({QStringLiteral("sitzungen"), m_ort}, QStringLiteral("bearbeiter"), kPasswort);
        QVERIFY2(r.exitCode == 0 && !r.ausgabe.contains(leserZeile) && r.ausgabe.contains(QLatin1String("Nur die eigenen")),
                 qPrintable(ToolRun::beschreiben(r)));

        // Ending it: refused to an editor, done by the administrator.
        r = fluvdb({QStringLiteral("trennen"), m_ort, QString::number(leser)}, QStringLiteral("bearbeiter"), kPasswort);
        QVERIFY2(r.exitCode == 2 && r.fehler.contains(QLatin1String("nur Administratoren")), qPrintable(ToolRun::beschreiben(r)));
        QCOMPARE(leserSitzung(), leser);
        r = fluvdb({QStringLiteral("trennen"), m_ort, QString::number(leser)}, LoopbackServer::user(),
                   LoopbackServer::password());
        QVERIFY2(r.exitCode == 0, qPrintable(ToolRun::beschreiben(r)));
        QCOMPARE(leserSitzung(), qint64(0));
        r = fluvdb({QStringLiteral("trennen"), m_ort, QString::number(leser)}, LoopbackServer::user(),
                   LoopbackServer::password());
        QVERIFY2(r.exitCode == 2 && r.fehler.contains(QLatin1String("keine Sitzung")), qPrintable(ToolRun::beschreiben(r)));

        // Now the editor saves.
        const Ergebnis<void> gespeichert = ich->AbschnittAendern(rec);
        QVERIFY2(gespeichert, qPrintable(gespeichert.text()));
        isql.closeWriteChannel();
        isql.waitForFinished(10000);
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("list without database") << QStringList{QStringLiteral("sitzungen")};
        QTest::newRow("end without id") << QStringList{QStringLiteral("trennen"), QStringLiteral("x.fdb")};
        QTest::newRow("end with a word") << QStringList{QStringLiteral("trennen"), QStringLiteral("x.fdb"), QStringLiteral("alle")};
    }
    void usage()
    {
        QFETCH(QStringList, args);
        const ToolRun::Result r = fluvdb(args, LoopbackServer::user(), LoopbackServer::password());
        QVERIFY2(r.exitCode == 2 && r.fehler.contains(QLatin1String("fluvdb trennen")), qPrintable(ToolRun::beschreiben(r)));
    }
};

QTEST_MAIN(TestSitzungen)
#include "tst_sitzungen.moc"
