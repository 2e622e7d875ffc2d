// Several workbench sessions on one server database: lost updates, rows held
// by another attachment, a server that goes away between two saves, and
// concurrent saves of different sections.
#include "core/assessment/gsk_stddefs.h"
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/platform/messageservice.h"
#include "core/store/demodaten.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/datasetmodel.h"
#include "core/workbench/gsk_mainform.h"
#include "core/workbench/wertgrid.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/pausingdatamodule.h"
#include "tests/support/testdatabase.h"
#include "tests/support/hauptfensterteile.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTableView>
#include <QtTest>
#include <functional>

namespace {

// Pairs a data module with a main form built on it. form is declared after dm, so it is destroyed
// first, while the data module it was constructed from still exists.
struct Sitzung
{
    // Typed as the base class so oeffnen can put a PausingDataModule here;
    // savesOfDifferentSectionsDoNotBlockEachOther casts it back.
    std::unique_ptr<TRAVODB_DataModule> dm;
    std::unique_ptr<TravoGsgkMainForm> form;
};

// Scans the grid's rows in order and makes the first row whose value in column spalte equals wert
// current, at model column 0; later duplicates are ignored. QFAIL marks the test failed but only
// returns from this helper, so the caller runs on with the old selection until its next check.
void zeileWaehlen(QTableView *grid, const QString &spalte, const QVariant &wert)
{
    // The cast is unchecked: the grid's model must be a DataSetModel.
    auto *model = static_cast<DataSetModel *>(grid->model());
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->dataSet().value(r, spalte) == wert) {
            grid->setCurrentIndex(model->index(r, 0));
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no row with %1 = %2").arg(spalte, wert.toString())));
}

// Every entry of the 33 lists as the surveyor sees it.
QString eintraege(TravoGsgkMainForm &form)
{
    // One token per row that has a value above zero, in the order of listen() and then of the
    // rows. Two windows, or a window and the stored state, can then be compared as plain strings.
    QStringList text;
    for (clAbschnWertFooList *liste : form.auswertung().listen()) {
        for (int r = 0; r < liste->zeilenAnzahl(); ++r) {
            const typGsgkKatalogZeile &z = liste->zeile(r);
            // Empty optionals count as 0, and rows whose three values are all 0 or unset are left
            // out. Example: typId 110, UNIQUEID 5, only WERT_M = 3 gives "110:5:0/3/0".
            if (z.WERT_L.value_or(0) > 0 || z.WERT_M.value_or(0) > 0 || z.WERT_R.value_or(0) > 0)
                text << QStringLiteral("%1:%2:%3/%4/%5")
                            .arg(liste->typId())
                            .arg(z.UNIQUEID)
                            .arg(z.WERT_L.value_or(0))
                            .arg(z.WERT_M.value_or(0))
                            .arg(z.WERT_R.value_or(0));
        }
    }
    return text.join(QLatin1Char(' '));
}

// Moves the ticks of a point list: the ticked entries are emptied and the
// versatz-th entry with points is ticked instead.
void eintragAendern(TravoGsgkMainForm &form, int typ, int versatz)
{
    clAbschnWertFooList *liste = form.grids().at(typ)->liste();
    // First pass: each row whose middle value is above 0 gets leertaste on ColWertM, which per the
    // comment above empties it.
    for (int r = 0; r < liste->zeilenAnzahl(); ++r)
        if (liste->zeile(r).WERT_M.value_or(0) > 0)
            liste->leertaste(r, clAbschnWertFooList::ColWertM);
    // Second pass: because of the &&, versatz-- runs only for rows with VORGABE > 0, and the
    // postfix compare makes 0 pick the first such row. Example with VORGABE 0, 2, 3: versatz 1
    // skips row 0, counts down on row 1 and ticks row 2. With fewer such rows nothing is ticked
    // and the list is only emptied.
    for (int r = 0; r < liste->zeilenAnzahl(); ++r) {
        if (liste->zeile(r).VORGABE > 0 && versatz-- == 0) {
            liste->leertaste(r, clAbschnWertFooList::ColWertM);
            break;
        }
    }
}

} // namespace

// Every test function and data row runs on its own copy of a template built once in initTestCase,
// so saves in one case cannot reach the next. The shared LoopbackServer may be killed or paused by
// a case; cleanup brings it back before the next init.
class TestMehrbenutzer : public QObject
{
    Q_OBJECT

private:
    // Shared by all cases; tests stop it with kill() or pause(), and serverBereit starts it again
    // when it no longer answers.
    LoopbackServer m_server;
    // Path of the current case's database copy, set in init and used by every connection the case
    // opens.
    QString m_location;
    // Numbers the copies fall1.fdb, fall2.fdb and so on; incremented in each init, so each data
    // row gets a file of its own.
    int m_fall = 0;
    // Records every message box shown and answers them with what was queued by addAnswer; tests
    // read shown() and shownTexts() and clear it between phases.
    ScriptedMessageService m_messages;
    // Created in init and reset in cleanup, so m_messages is handed to ScopedMessageService for
    // exactly one case.
    std::unique_ptr<ScopedMessageService> m_scope;

    // Opens a further window on the current copy over its own connection. The timeout goes into
    // the options before connecting. Without gewNr no water body is chosen here, and the callers
    // that pass none read their results back under "100". Then the section in row abschnittZeile
    // is made current.
    Sitzung oeffnen(const QString &gewNr = QString(), int abschnittZeile = 0, bool pausierend = false,
                    int antwortFrist = Database::Options().operationTimeoutSeconds)
    {
        Sitzung s;
        // pausierend selects the PausingDataModule needed by the concurrent-save case; all other
        // sessions use the plain module.
        if (pausierend)
            s.dm = std::make_unique<PausingDataModule>();
        else
            s.dm = std::make_unique<TRAVODB_DataModule>();
        s.dm->Verbindungsoptionen.operationTimeoutSeconds = antwortFrist;
        TestDatabase::connect(*s.dm, m_location, LoopbackServer::user(), LoopbackServer::password());
        s.form = std::make_unique<TravoGsgkMainForm>(*s.dm, TravoGsgkMainForm::Optionen{});
        if (!gewNr.isEmpty())
            zeileWaehlen(DBGridGewaesser(*s.form), QStringLiteral("GEWNR"), gewNr);
        DBGridAbschnitte(*s.form)->setCurrentIndex(DBGridAbschnitte(*s.form)->model()->index(abschnittZeile, 0));
        return s;
    }

    // What a session opened now shows for a section.
    QString gespeichert(const QString &gewNr, int id)
    {
        // A throwaway session with its own connection, so the result is read from the database and
        // not from a window's lists; it is destroyed on return.
        Sitzung s = oeffnen(gewNr);
        zeileWaehlen(DBGridAbschnitte(*s.form), QStringLiteral("ID"), id);
        // Returns a readable marker instead of entries when the section could not be made current,
        // so the caller's QCOMPARE fails with a clear text rather than comparing another section.
        if (s.form->aktuelleAbschnittId() != id)
            return QStringLiteral("section %1 not shown").arg(id);
        return eintraege(*s.form);
    }

    bool gezeigt(const QString &teil) const
    {
        // Substring match over every text shown since the last clear().
        for (const QString &text : m_messages.shownTexts())
            if (text.contains(teil))
                return true;
        return false;
    }

    // Starts the server only when it does not answer; init and cleanup both call this after cases
    // that killed it.
    bool serverBereit() { return m_server.answers() || m_server.start(); }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        // Built once; init copies this file for every case.
        const QString vorlage = m_server.location(QStringLiteral("vorlage.fdb"));
        {
            // The block ends db's lifetime before the data module attaches to the same file.
            Database db;
            TestDatabase::createWithCatalogue(db, vorlage, LoopbackServer::user(), LoopbackServer::password());
        }
        TRAVODB_DataModule dm;
        TestDatabase::connect(dm, vorlage, LoopbackServer::user(), LoopbackServer::password());
        // The cases work on "100" and "200"; the batch cases check that "200" has at least three
        // sections.
        DemoDaten::gewaesserErzeugen(dm, {QStringLiteral("100"), QStringLiteral("Aabach"), 5, 100}, 3);
        DemoDaten::gewaesserErzeugen(dm, {QStringLiteral("200"), QStringLiteral("Birkenbach"), 3, 100}, 7);
    }

    void init()
    {
        QVERIFY2(serverBereit(), qPrintable(m_server.error()));
        // init runs before every data row too, so each gets a fresh copy; an empty path means the
        // copy failed.
        m_location = m_server.copy(QStringLiteral("vorlage.fdb"), QStringLiteral("fall%1.fdb").arg(++m_fall));
        QVERIFY(!m_location.isEmpty());
        m_messages.clear();
        m_scope = std::make_unique<ScopedMessageService>(&m_messages);
    }

    void cleanup()
    {
        // Resume comes first, so a case that failed while the server was paused does not leave it
        // hung for the next one; a killed server is then started again by serverBereit.
        m_server.resume();
        m_scope.reset();
        QVERIFY2(serverBereit(), qPrintable(m_server.error()));
    }

    void secondSaveOfTheSameSectionAsksFirst_data()
    {
        QTest::addColumn<MsgButton>("antwort");
        QTest::newRow("declined: the first session's values stand") << MsgButton::Nein;
        QTest::newRow("accepted: the second session's values replace them") << MsgButton::Ja;
    }
    // Both windows load the same section, and A saves first without being asked. B's save then
    // finds the section saved after B loaded it and shows one warning: Nein makes the save return
    // false and B show the stored values, Ja makes B's values replace A's.
    void secondSaveOfTheSameSectionAsksFirst()
    {
        QFETCH(MsgButton, antwort);
        Sitzung a = oeffnen();
        Sitzung b = oeffnen();
        const int id = a.form->aktuelleAbschnittId();
        QVERIFY(id > 0);
        // Both must be on the same section, or there is no conflict to detect.
        QCOMPARE(b.form->aktuelleAbschnittId(), id);

        eintragAendern(*a.form, 120, 0);
        eintragAendern(*b.form, 120, 1);
        eintragAendern(*b.form, 110, 0);
        const QString vonA = eintraege(*a.form);
        const QString vonB = eintraege(*b.form);
        // The edits must differ, or the checks below could not tell whose values were stored.
        QVERIFY(vonA != vonB);
        QVERIFY(a.form->btnSpeichernClick());
        QVERIFY(m_messages.shown().empty());

        m_messages.addAnswer(antwort);
        // The save succeeds only when overwriting is accepted.
        QCOMPARE(b.form->btnSpeichernClick(), antwort == MsgButton::Ja);
        QCOMPARE(m_messages.shown().size(), size_t(1));
        QCOMPARE(m_messages.shown().front().request.kind, MsgKind::Warnung);
        QVERIFY2(gezeigt(QStringLiteral("wurde nach dem Laden von einem anderen Benutzer gespeichert")),
                 qPrintable(m_messages.shownTexts().join(QLatin1Char('|'))));
        if (antwort == MsgButton::Nein) {
            QCOMPARE(gespeichert(QStringLiteral("100"), id), vonA);
            // The second window now shows what is stored.
            QCOMPARE(eintraege(*b.form), vonA);
            // After declining, B's lists hold the stored values and are not marked modified.
            QVERIFY(!b.form->auswertung().isModified());
        } else {
            QCOMPARE(gespeichert(QStringLiteral("100"), id), vonB);
        }
    }

    void rowHeldByAnotherAttachmentGivesTheLockMessage_data()
    {
        QTest::addColumn<QString>("sperre");
        QTest::newRow("section row") << QStringLiteral("UPDATE GSKGEWPARTS SET POTENTIAL = POTENTIAL WHERE ID = %1");
    }
    // Another attachment holds the section row in an open transaction through a no-op UPDATE. A's
    // save must fail with the lock message checked below, keep the window's entries and the list's
    // modified flag, and leave the stored section as before. Once the lock is rolled back the same
    // save must succeed.
    void rowHeldByAnotherAttachmentGivesTheLockMessage()
    {
        QFETCH(QString, sperre);
        Sitzung a = oeffnen();
        const int id = a.form->aktuelleAbschnittId();
        const QString vorher = eintraege(*a.form);
        eintragAendern(*a.form, 110, 1);
        const QString eingabe = eintraege(*a.form);

        Database anderer;
        anderer.attach(m_location, LoopbackServer::user(), LoopbackServer::password());
        anderer.startTransaction();
        // The %1 placeholder in the data row becomes the section's ID.
        anderer.executeImmediate(QString(sperre).replace(QStringLiteral("%1"), QString::number(id)));

        QElapsedTimer t;
        t.start();
        const bool ok = a.form->btnSpeichernClick();
        // The wait is logged, not asserted.
        qInfo("lock message after %lld ms", static_cast<long long>(t.elapsed()));
        QVERIFY(!ok);
        QVERIFY2(gezeigt(QStringLiteral("wird gerade von einem anderen Benutzer bearbeitet")),
                 qPrintable(m_messages.shownTexts().join(QLatin1Char('|'))));
        QCOMPARE(eintraege(*a.form), eingabe);
        QVERIFY(a.form->grids().at(110)->liste()->isModified());
        QCOMPARE(gespeichert(QStringLiteral("100"), id), vorher);

        anderer.rollback();
        // Retried with the lock gone and no answer queued; it must succeed and store the kept
        // entries.
        QVERIFY(a.form->btnSpeichernClick());
        QCOMPARE(gespeichert(QStringLiteral("100"), id), eingabe);
    }

    void heldWaterBodyRowDoesNotStopTheSectionSave()
    {
        // Another user edits the water body's own data: the section is saved anyway.
        Sitzung a = oeffnen();
        // The water body row of "100" stays held by an uncommitted no-op update for the whole
        // save; the section save must still succeed, and the lock is rolled back only after the
        // check.
        const int id = a.form->aktuelleAbschnittId();
        eintragAendern(*a.form, 110, 1);
        const QString eingabe = eintraege(*a.form);
        Database anderer;
        anderer.attach(m_location, LoopbackServer::user(), LoopbackServer::password());
        anderer.startTransaction();
        anderer.executeImmediate(QStringLiteral("UPDATE GSKGEWAESSER SET TKBLATTNR = TKBLATTNR WHERE GEWNR = '100'"));
        QVERIFY2(a.form->btnSpeichernClick(), qPrintable(m_messages.shownTexts().join(QLatin1Char('|'))));
        QCOMPARE(gespeichert(QStringLiteral("100"), id), eingabe);
        anderer.rollback();
    }

    // "Abschnitt klonen" saves the source first: a colleague's save of it
    // since it was loaded is asked about, as on saving.
    void cloneAsksBeforeOverwritingAColleaguesSave()
    {
        // Both windows load the same section; B saves a change, so A's loaded version is stale
        // when A clones.
        Sitzung a = oeffnen();
        Sitzung b = oeffnen();
        const int id = a.form->aktuelleAbschnittId();
        eintragAendern(*b.form, 120, 1);
        const QString vonB = eintraege(*b.form);
        QVERIFY(b.form->btnSpeichernClick());
        // Row count after B's save, to show later that the declined clone added no section.
        const int abschnitte = DBGridAbschnitte(*b.form)->model()->rowCount();

        m_messages.clear();
        m_messages.addAnswer(MsgButton::Ja);   // "Klonen von …?"
        m_messages.addAnswer(MsgButton::Nein); // do not overwrite: reload
        // Declining the overwrite makes the clone return -1.
        QCOMPARE(a.form->AbschnittKlonen(true), -1);
        QVERIFY2(gezeigt(QStringLiteral("wurde nach dem Laden von einem anderen Benutzer gespeichert")),
                 qPrintable(m_messages.shownTexts().join(QLatin1Char('|'))));
        QCOMPARE(gespeichert(QStringLiteral("100"), id), vonB);
        // A fresh session counts the section rows from the database.
        Sitzung c = oeffnen();
        QCOMPARE(DBGridAbschnitte(*c.form)->model()->rowCount(), abschnitte);
        // Reloaded: the next clone copies the colleague's state.
        m_messages.clear();
        // Only one answer is queued: after the reload the clone is expected to ask nothing about
        // another user's save.
        m_messages.addAnswer(MsgButton::Ja);
        const int kopie = a.form->AbschnittKlonen(true);
        QVERIFY2(kopie > 0, qPrintable(m_messages.shownTexts().join(QLatin1Char('|'))));
        // The copy carries B's entries, so A's reload took the stored state.
        QCOMPARE(gespeichert(QStringLiteral("100"), kopie), vonB);
    }

    // The water body's row (header, supplement sheet) is written only when
    // the window's values differ from it, and then only over the row as loaded.
    void waterBodyRowIsNotRevertedBehindAColleague_data()
    {
        QTest::addColumn<bool>("blattGeaendert"); // the surveyor typed into the supplement sheet too
        QTest::addColumn<MsgButton>("antwort");
        QTest::newRow("section entry only: no write, no question") << false << MsgButton::Abbrechen;
        QTest::newRow("sheet typed, reload") << true << MsgButton::Nein;
        QTest::newRow("sheet typed, overwrite") << true << MsgButton::Ja;
    }
    void waterBodyRowIsNotRevertedBehindAColleague()
    {
        QFETCH(bool, blattGeaendert);
        QFETCH(MsgButton, antwort);
        // A saves once so the water body row matches A's window. A colleague then writes the water
        // body's main data, and A changes a section entry and, in two rows, the supplement text as
        // well. The section entry is stored in every row; a question appears only when the sheet
        // was typed into, and the stored supplement text is A's only after Ja.
        Sitzung a = oeffnen();
        // Once saved, the water body's row carries what the window shows.
        QVERIFY(a.form->btnSpeichernClick());
        const int id = a.form->aktuelleAbschnittId();

        Sitzung kollege = oeffnen();
        typGewaesserHauptDaten d;
        d.TkBlatt = QStringLiteral("KOLLEGE");
        d.ErgaenzAllg = QStringLiteral("vom Kollegen");
        QVERIFY(kollege.dm->GewaesserHauptDatenSchreiben(QStringLiteral("100"), d));

        m_messages.clear();
        eintragAendern(*a.form, 110, 1);
        const QString eingabe = eintraege(*a.form);
        if (blattGeaendert)
            a.form->findChild<QPlainTextEdit *>(QStringLiteral("GewErgaenzAllg"))->setPlainText(QStringLiteral("von mir"));
        // Abbrechen stands for "no question expected", so nothing is queued.
        if (antwort != MsgButton::Abbrechen)
            m_messages.addAnswer(antwort);
        // The return value is not checked; the checks below read the database.
        a.form->btnSpeichernClick();
        QCOMPARE(gespeichert(QStringLiteral("100"), id), eingabe);
        QCOMPARE(m_messages.shown().size(), size_t(blattGeaendert ? 1 : 0));
        // An own admin connection reads the stored supplement text past the window.
        Database db;
        db.attach(m_location, LoopbackServer::user(), LoopbackServer::password());
        SqlQuery q(db, QStringLiteral("SELECT ERGAENZALLG FROM GSKGEWAESSER WHERE GEWNR = '100'"));
        QCOMPARE(q.open().value(0, 0).toString(),
                 antwort == MsgButton::Ja ? QStringLiteral("von mir") : QStringLiteral("vom Kollegen"));
    }

    // A section a colleague is saving while the batch runs (his transaction
    // holds the row) is left to his save and listed; every other section is
    // saved by the batch, and his change is not lost. A save he committed
    // meanwhile is recomputed from his values (see tst_neuberechnung).
    void batchLeavesASectionBeingSavedToItsSaver()
    {
        // Both windows show "200". ziel is the ID in row 2 of the section grid, its third section.
        Sitzung a = oeffnen(QStringLiteral("200"));
        Sitzung kollege = oeffnen(QStringLiteral("200"));
        const int anzahl = DBGridAbschnitte(*a.form)->model()->rowCount();
        QVERIFY(anzahl >= 3);
        const auto *liste = static_cast<DataSetModel *>(DBGridAbschnitte(*a.form)->model());
        const int ziel = liste->dataSet().value(2, QStringLiteral("ID")).toInt();
        Database db;
        db.attach(m_location, LoopbackServer::user(), LoopbackServer::password());
        // Stale results everywhere: the batch has every section to write.
        db.executeImmediate(QStringLiteral("UPDATE GSKGEWPARTS SET GESAMT = 0 WHERE GEWNR = '200'"));
        // ID to ROWVERSION of the current sections of "200" (HISTKEY NULL), read through the admin
        // connection.
        const auto versionen = [&] {
            SqlQuery q(db, QStringLiteral("SELECT ID, ROWVERSION FROM GSKGEWPARTS WHERE GEWNR = '200' AND HISTKEY IS NULL ORDER BY ID"));
            const DataSet r = q.open();
            std::map<int, int> v;
            for (int i = 0; i < r.recordCount(); ++i)
                v[r.value(i, 0).toInt()] = r.value(i, 1).toInt();
            return v;
        };
        const std::map<int, int> vorher = versionen();
        Database &kollegenDb = kollege.dm->datenbank();
        // The colleague's uncommitted update holds ziel's row while the batch runs, until the
        // commit below.
        kollegenDb.startTransaction();
        SqlQuery q(kollegenDb, QStringLiteral("UPDATE GSKGEWPARTS SET TKBLATTNR = 'KOLLEGE' WHERE ID = :ID"));
        q.setParam(QStringLiteral("ID"), ziel);
        q.execute();
        m_messages.clear();
        // The single Ja answers the question that starts the batch.
        m_messages.addAnswer(MsgButton::Ja);
        // Every section but the held one is written: with N sections the batch reports N - 1.
        QCOMPARE(a.form->bearbeitung().AlleAbschnitteNeuRechnen(), anzahl - 1);
        kollegenDb.commit();
        QVERIFY2(gezeigt(QStringLiteral("von einem anderen Benutzer gespeichert und daher nicht neu berechnet")),
                 qPrintable(m_messages.shownTexts().join(QLatin1Char('|'))));
        const std::map<int, int> nachher = versionen();
        // ziel rises by exactly one, from his commit alone, so the batch wrote nothing to it;
        // every other section rose through the batch.
        for (const auto &[abschnitt, version] : vorher) {
            // The colleague's change alone on his section; every other one saved by the batch.
            if (abschnitt == ziel)
                QCOMPARE(nachher.at(abschnitt), version + 1);
            else
                QVERIFY(nachher.at(abschnitt) > version);
        }
        SqlQuery tk(db, QStringLiteral("SELECT TKBLATTNR FROM GSKGEWPARTS WHERE ID = :ID"));
        tk.setParam(QStringLiteral("ID"), ziel);
        // His value stands after the batch.
        QCOMPARE(tk.open().value(0, 0).toString(), QStringLiteral("KOLLEGE"));
    }

    // A batch that loses its server shows one box, not one from the save and
    // more from every reload after it.
    void batchWithoutServerShowsOneMessage_data()
    {
        QTest::addColumn<bool>("haengt");
        QTest::newRow("server gone") << false;
        QTest::newRow("server hangs") << true;
    }
    void batchWithoutServerShowsOneMessage()
    {
        QFETCH(bool, haengt);
        // Built by hand because oeffnen sets only the operation timeout, and this case needs the
        // connect timeout at 2 seconds as well.
        Sitzung a;
        // Owned by a.dm from the next line on.
        auto *dm = new TRAVODB_DataModule;
        a.dm.reset(dm);
        dm->Verbindungsoptionen.operationTimeoutSeconds = 2;
        dm->Verbindungsoptionen.connectTimeoutSeconds = 2;
        TestDatabase::connect(*dm, m_location, LoopbackServer::user(), LoopbackServer::password());
        a.form = std::make_unique<TravoGsgkMainForm>(*dm, TravoGsgkMainForm::Optionen{});
        zeileWaehlen(DBGridGewaesser(*a.form), QStringLiteral("GEWNR"), QStringLiteral("200"));
        QVERIFY(DBGridAbschnitte(*a.form)->model()->rowCount() >= 3);
        // The server goes after the window loaded the water body, before the batch reads it.
        if (haengt)
            m_server.pause();
        else
            m_server.kill();
        m_messages.clear();
        m_messages.addAnswer(MsgButton::Ja);
        // Nothing is recomputed.
        QCOMPARE(a.form->bearbeitung().AlleAbschnitteNeuRechnen(), 0);
        // Resumed at once so the checks and cleanup that follow have a server; in the kill row
        // cleanup starts it again.
        m_server.resume();
        std::vector<ScriptedMessageService::Shown> fehler;
        for (const auto &box : m_messages.shown())
            if (box.request.kind == MsgKind::Fehler)
                fehler.push_back(box);
        const QString alle = m_messages.shownTexts().join(QLatin1Char('|'));
        // Exactly one error box, and its cause matches how the server was lost; the 2 in the
        // timeout text follows the 2-second operation timeout set above.
        QCOMPARE(fehler.size(), size_t(1));
        QVERIFY2(fehler.front().request.text.startsWith(QStringLiteral("Das Neuberechnen wurde abgebrochen: ")),
                 qPrintable(alle));
        const QString ursache = haengt ? QStringLiteral("Der Datenbankserver hat nicht innerhalb von 2 Sekunden geantwortet")
                                       : QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen");
        QVERIFY2(fehler.front().request.text.contains(ursache), qPrintable(alle));
        // Besides the question that started it, nothing else was shown.
        QCOMPARE(m_messages.shown().size(), size_t(2));
    }

    void serverGoneBetweenTwoSaves_data()
    {
        QTest::addColumn<bool>("vorDemSpeichernZurueck");
        QTest::newRow("server back before the save") << true;
        QTest::newRow("server still away at the save") << false;
    }
    void serverGoneBetweenTwoSaves()
    {
        QFETCH(bool, vorDemSpeichernZurueck);
        // A first save makes the loaded state the stored one. The server is then killed, and in
        // one row started again before the next save; in both rows that save fails with one
        // connection-lost error box while the window keeps its entries and modified lists. With
        // the server up, a further save succeeds without a second box.
        Sitzung a = oeffnen();
        const int id = a.form->aktuelleAbschnittId();
        eintragAendern(*a.form, 110, 1);
        QVERIFY(a.form->btnSpeichernClick());

        eintragAendern(*a.form, 120, 1);
        eintragAendern(*a.form, 210, 0);
        const QString eingabe = eintraege(*a.form);
        m_server.kill();
        if (vorDemSpeichernZurueck)
            QVERIFY2(m_server.start(), qPrintable(m_server.error()));

        QVERIFY(!a.form->btnSpeichernClick());
        QCOMPARE(m_messages.shown().size(), size_t(1));
        QCOMPARE(m_messages.shown().front().request.kind, MsgKind::Fehler);
        QVERIFY2(gezeigt(QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen")),
                 qPrintable(m_messages.shownTexts().join(QLatin1Char('|'))));
        QCOMPARE(eintraege(*a.form), eingabe);
        QVERIFY(a.form->grids().at(120)->liste()->isModified());
        QVERIFY(a.form->grids().at(210)->liste()->isModified());

        if (!vorDemSpeichernZurueck)
            QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        // Same window, same entries, server running.
        QVERIFY(a.form->btnSpeichernClick());
        // No question about another user's save: the section is still the one loaded.
        QCOMPARE(m_messages.shown().size(), size_t(1));
        QCOMPARE(gespeichert(QStringLiteral("100"), id), eingabe);
    }

    void hungServerDuringTheSaveKeepsTheEntries()
    {
        // Operation timeout of 2 seconds, matching the text checked below.
        Sitzung a = oeffnen(QString(), 0, false, 2);
        const int id = a.form->aktuelleAbschnittId();
        eintragAendern(*a.form, 120, 1);
        eintragAendern(*a.form, 210, 0);
        const QString eingabe = eintraege(*a.form);
        // cleanup() lets the server go on should the test fail here.
        m_server.pause();
        // The save waits out the timeout on the paused server and fails.
        QVERIFY(!a.form->btnSpeichernClick());
        m_server.resume();
        QCOMPARE(m_messages.shown().size(), size_t(1));
        QCOMPARE(m_messages.shown().front().request.kind, MsgKind::Fehler);
        QVERIFY2(gezeigt(QStringLiteral("Der Datenbankserver hat nicht innerhalb von 2 Sekunden geantwortet")),
                 qPrintable(m_messages.shownTexts().join(QLatin1Char('|'))));
        QCOMPARE(eintraege(*a.form), eingabe);
        QVERIFY(a.form->grids().at(120)->liste()->isModified());

        // Same window again, server resumed.
        QVERIFY(a.form->btnSpeichernClick());
        // Nothing of the cut save was written, so no question about another user's save.
        QCOMPARE(m_messages.shown().size(), size_t(1));
        QCOMPARE(gespeichert(QStringLiteral("100"), id), eingabe);
    }

    void sectionChangeWhileTheServerIsAwayShowsAnErrorAndRecovers()
    {
        // Loading section row 1 with the server killed shows an error box. After a restart, moving
        // to row 2 loads without any box, and the window shows the entries that are stored.
        Sitzung a = oeffnen();
        QTableView *abschnitte = DBGridAbschnitte(*a.form);
        m_server.kill();
        abschnitte->setCurrentIndex(abschnitte->model()->index(1, 0));
        QVERIFY(!m_messages.shown().empty());
        QCOMPARE(m_messages.shown().front().request.kind, MsgKind::Fehler);

        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        m_messages.clear();
        abschnitte->setCurrentIndex(abschnitte->model()->index(2, 0));
        const int id = a.form->aktuelleAbschnittId();
        QVERIFY(m_messages.shown().empty());
        // Guards against comparing two empty strings.
        QVERIFY(!eintraege(*a.form).isEmpty());
        QCOMPARE(eintraege(*a.form), gespeichert(QStringLiteral("100"), id));
    }

    void sectionThatFailedToLoadIsNotSavedOverTheStoredOne()
    {
        // Row 1 fails to load while the server is down, yet becomes the current section ID. Saving
        // afterwards must leave its stored entries and GESAMT untouched.
        Sitzung a = oeffnen();
        QTableView *abschnitte = DBGridAbschnitte(*a.form);
        m_server.kill();
        abschnitte->setCurrentIndex(abschnitte->model()->index(1, 0));
        const int id = a.form->aktuelleAbschnittId();
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        const QString vorher = gespeichert(QStringLiteral("100"), id);
        Database db;
        db.attach(m_location, LoopbackServer::user(), LoopbackServer::password());
        SqlQuery gesamt(db, QStringLiteral("SELECT GESAMT FROM GSKGEWPARTS WHERE ID = :ID"));
        gesamt.setParam(QStringLiteral("ID"), id);
        const double gesamtVorher = gesamt.open().value(0, 0).toDouble();
        // A stored total above zero, so an overwrite from empty lists would show as a change.
        QVERIFY(gesamtVorher > 0);

        // Whatever the surveyor answers: the lists never held the section's values.
        m_messages.addAnswer(MsgButton::Ja);
        // Return value ignored; only the stored state is checked.
        a.form->btnSpeichernClick();
        // The same query is opened again after the save.
        QCOMPARE(gesamt.open().value(0, 0).toDouble(), gesamtVorher);
        QCOMPARE(gespeichert(QStringLiteral("100"), id), vorher);
    }

    void savesOfDifferentSectionsDoNotBlockEachOther_data()
    {
        QTest::addColumn<QString>("gewNrB");
        QTest::addColumn<int>("zeileB");
        QTest::newRow("other section of the same water body") << QStringLiteral("100") << 2;
        QTest::newRow("section of another water body") << QStringLiteral("200") << 1;
    }
    void savesOfDifferentSectionsDoNotBlockEachOther()
    {
        // A uses the pausing module; B opens a different section, either of "100" or of "200".
        // Both saves must succeed with no box and store their own entries.
        QFETCH(QString, gewNrB);
        QFETCH(int, zeileB);
        Sitzung a = oeffnen(QStringLiteral("100"), 0, true);
        Sitzung b = oeffnen(gewNrB, zeileB);
        const int idA = a.form->aktuelleAbschnittId();
        const int idB = b.form->aktuelleAbschnittId();
        QVERIFY(idA > 0 && idB > 0 && idA != idB);
        eintragAendern(*a.form, 110, 1);
        eintragAendern(*b.form, 110, 2);
        const QString eingabeA = eintraege(*a.form);
        const QString eingabeB = eintraege(*b.form);

        // B saves while A's save holds its transaction open.
        bool bGespeichert = false;
        // zwischendurch runs B's whole save from inside A's. Both sessions live on this thread, so
        // B needing a row A holds would end B's save in a failure or a box, which the checks
        // catch. The cast is valid because oeffnen got pausierend = true.
        static_cast<PausingDataModule &>(*a.dm).zwischendurch = [&] { bGespeichert = b.form->btnSpeichernClick(); };
        const bool aGespeichert = a.form->btnSpeichernClick();
        QVERIFY2(bGespeichert, qPrintable(m_messages.shownTexts().join(QLatin1Char('|'))));
        QVERIFY2(aGespeichert, qPrintable(m_messages.shownTexts().join(QLatin1Char('|'))));
        QVERIFY(m_messages.shown().empty());
        QCOMPARE(gespeichert(QStringLiteral("100"), idA), eingabeA);
        QCOMPARE(gespeichert(gewNrB, idB), eingabeB);
    }
};

QTEST_MAIN(TestMehrbenutzer)
#include "tst_mehrbenutzer.moc"
