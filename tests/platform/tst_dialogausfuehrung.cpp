#include "core/platform/dialogausfuehrung.h"

#include <QtTest>
#include <memory>

namespace {

class ArchivDialog : public QDialog
{
};

class AbschnittDialog : public QDialog
{
};

// A dialog the answers ended up not answering: exec() would wait for a user.
constexpr int kUnbeantwortet = -99;

} // namespace

class TestDialogAusfuehrung : public QObject
{
    Q_OBJECT

    // Catches every dialog that no answer of a case takes, so that no case can hang.
    std::unique_ptr<DialogAntwort<QDialog>> m_auffang;

private Q_SLOTS:
    void init()
    {
        m_auffang = std::make_unique<DialogAntwort<QDialog>>([](QDialog &) { return kUnbeantwortet; });
    }
    void cleanup() { m_auffang.reset(); }

    void innermostAnswerOfTheClassWinsAndScopesRestore()
    {
        ArchivDialog archiv;
        AbschnittDialog abschnitt;
        QCOMPARE(DialogAusfuehren(archiv), kUnbeantwortet);
        {
            DialogAntwort<ArchivDialog> aussen([](ArchivDialog &) { return 1; });
            QCOMPARE(DialogAusfuehren(archiv), 1);
            {
                DialogAntwort<ArchivDialog> innen([](ArchivDialog &) { return 2; });
                // Another class's answer inside does not hide the archive answers.
                DialogAntwort<AbschnittDialog> fremd([](AbschnittDialog &) { return 3; });
                QCOMPARE(DialogAusfuehren(archiv), 2);
                QCOMPARE(DialogAusfuehren(abschnitt), 3);
            }
            QCOMPARE(DialogAusfuehren(archiv), 1);
            QCOMPARE(DialogAusfuehren(abschnitt), kUnbeantwortet);
        }
        QCOMPARE(DialogAusfuehren(archiv), kUnbeantwortet);
    }

    void answerSeesTheDialogItRuns()
    {
        ArchivDialog archiv;
        archiv.setWindowTitle(QStringLiteral("Archiv verwalten"));
        QString gesehen;
        DialogAntwort<ArchivDialog> antwort([&gesehen](ArchivDialog &d) {
            gesehen = d.windowTitle();
            d.done(QDialog::Accepted);
            return d.result();
        });
        QCOMPARE(DialogAusfuehren(archiv), int(QDialog::Accepted));
        QCOMPARE(gesehen, QStringLiteral("Archiv verwalten"));
    }

    // A test that replaces an answer it holds ends the older one first or last.
    void answersEndInAnyOrder()
    {
        ArchivDialog archiv;
        auto erste = std::make_unique<DialogAntwort<ArchivDialog>>([](ArchivDialog &) { return 1; });
        auto zweite = std::make_unique<DialogAntwort<ArchivDialog>>([](ArchivDialog &) { return 2; });
        erste.reset();
        QCOMPARE(DialogAusfuehren(archiv), 2);
        erste = std::make_unique<DialogAntwort<ArchivDialog>>([](ArchivDialog &) { return 1; });
        QCOMPARE(DialogAusfuehren(archiv), 1);
        erste.reset();
        QCOMPARE(DialogAusfuehren(archiv), 2);
        zweite.reset();
        QCOMPARE(DialogAusfuehren(archiv), kUnbeantwortet);
    }

    // A dialog opened from inside an answer (a question while choosing) is
    // answered too, and the answer may end itself meanwhile.
    void nestedDialogsAreAnswered()
    {
        ArchivDialog archiv;
        AbschnittDialog frage;
        int gefragt = 0;
        auto antwort = std::make_unique<DialogAntwort<AbschnittDialog>>([&gefragt](AbschnittDialog &) {
            ++gefragt;
            return 5;
        });
        DialogAntwort<ArchivDialog> aussen([&](ArchivDialog &) {
            const int innen = DialogAusfuehren(frage);
            antwort.reset();
            return innen + DialogAusfuehren(frage);
        });
        QCOMPARE(DialogAusfuehren(archiv), 5 + kUnbeantwortet);
        QCOMPARE(gefragt, 1);
    }
};

QTEST_MAIN(TestDialogAusfuehrung)
#include "tst_dialogausfuehrung.moc"
