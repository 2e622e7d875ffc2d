/*
 * Runs the recomputation of all sections in the workbench. bestaetigt asks first. ausfuehren runs
 * Neuberechnung behind a window-modal progress dialog, whose cancel button stops the run through
 * the return value of the progress callback. The result is kept in m_ergebnis, so neuBerechnet,
 * gespeichert, statusText and ergebnisMelden all report the last ausfuehren. Before the first run
 * they read a default-constructed Ergebnis.
 */
#include "core/workbench/neuberechnungslauf.h"

#include "core/platform/messageservice.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/gsk_texte.h"

#include <QElapsedTimer>
#include <QProgressDialog>

namespace {

// The dialog's own event processing costs more than a section: it is
// updated a few times a second only.
constexpr qint64 kAnzeigeAbstandMs = 100;

} // namespace

NeuberechnungsLauf::NeuberechnungsLauf(TRAVODB_DataModule &dm, QWidget *eltern) : m_dm(dm), m_eltern(eltern) {}

bool NeuberechnungsLauf::bestaetigt(const QString &gewNr, const QString &gewName, int anzahl)
{
    MessageRequest frage;
    frage.kind = MsgKind::Bestaetigen;
    // Without a name only the number is shown; with one, number and name are joined by a blank.
    const QString gewaesser = gewName.isEmpty() ? gewNr : gewNr + QLatin1Char(' ') + gewName;
    // The singular text is used for exactly one section, and "%1 Abschnitte" is used for every
    // other count, including 0.
    frage.text = QStringLiteral("Alle Abschnitte berechnen und speichern?\r\r%1: %2")
                     .arg(gewaesser, anzahl == 1 ? QStringLiteral("1 Abschnitt") : QStringLiteral("%1 Abschnitte").arg(anzahl));
    frage.buttons = {MsgButton::Ja, MsgButton::Nein};
    // Nein is the default button, so pressing Enter does not start the run.
    frage.defaultButton = MsgButton::Nein;
    return MessageService::current().show(frage) == MsgButton::Ja;
}

const Neuberechnung::Ergebnis &NeuberechnungsLauf::ausfuehren(const QString &gewNr, int histKey)
{
    Sanduhr sanduhr;
    QProgressDialog fortschritt(QStringLiteral("Abschnitte werden berechnet und gespeichert …"),
                                QStringLiteral("Abbrechen"), 0, 1, m_eltern);
    fortschritt.setWindowTitle(QStringLiteral("alle Abschnitte neu rechnen"));
    fortschritt.setWindowModality(Qt::WindowModal);
    // The dialog only appears when the run lasts longer than 300 ms.
    fortschritt.setMinimumDuration(300);
    // Reaching the maximum from inside the callback must neither reset nor hide the dialog while
    // the run is still going. The dialog goes away when this local object is destroyed at the end
    // of the method.
    fortschritt.setAutoReset(false);
    fortschritt.setAutoClose(false);

    QElapsedTimer seitAnzeige;
    seitAnzeige.start();
    bool erstes = true;
    Neuberechnung lauf(m_dm);
    // The first call always updates the dialog, and later calls only after 100 ms have passed.
    // Throttled calls return true, so a cancel is noticed only at the next displayed update.
    lauf.setFortschritt([&](int fertig, int gesamt) {
        if (!erstes && seitAnzeige.elapsed() < kAnzeigeAbstandMs)
            return true;
        erstes = false;
        seitAnzeige.restart();
        // A maximum of 0 would give a 0..0 range, which QProgressDialog shows as a busy indicator.
        // With gesamt 0 the range is therefore 0..1.
        fortschritt.setMaximum(std::max(gesamt, 1));
        fortschritt.setValue(fertig);
        fortschritt.setLabelText(QStringLiteral("Abschnitt %1 von %2").arg(fertig).arg(gesamt));
        // Returning false asks the run to stop after the current section.
        return !fortschritt.wasCanceled();
    });
    m_ergebnis = lauf.ausfuehren(gewNr, histKey);
    // Fills the bar once the run has ended, whether it finished, failed or was cancelled.
    fortschritt.setValue(fortschritt.maximum());
    return m_ergebnis;
}

int NeuberechnungsLauf::neuBerechnet() const
{
    // erledigt also counts the skipped sections, so they are subtracted: 10 done with 2 skipped
    // give 8.
    return m_ergebnis.erledigt - int(m_ergebnis.uebersprungen.size());
}

int NeuberechnungsLauf::gespeichert() const
{
    return m_ergebnis.geschrieben;
}

QString NeuberechnungsLauf::statusText() const
{
    return QStringLiteral("%1 von %2 Abschnitten neu berechnet, %3 geändert und gespeichert")
        .arg(neuBerechnet())
        .arg(m_ergebnis.gesamt)
        .arg(gespeichert());
}

void NeuberechnungsLauf::ergebnisMelden(const QStringList &nachher) const
{
    // When permission is missing, only the run's error text is shown, without progress or skipped
    // sections.
    if (m_ergebnis.keinRecht) {
        Messages::error(m_ergebnis.fehler);
        return;
    }
    QString uebersprungen;
    if (!m_ergebnis.uebersprungen.isEmpty())
        uebersprungen = QStringLiteral("Diese Abschnitte wurden während des Rechnens gerade von einem anderen Benutzer "
                                       "gespeichert und daher nicht neu berechnet:\r")
                        + m_ergebnis.uebersprungen.join(QLatin1Char('\r'));
    // A failed run shows its own error. nachher is consulted only after a successful run, and only
    // its first entry.
    const QString fehler = m_ergebnis.ok() ? nachher.value(0) : m_ergebnis.fehler;
    if (!fehler.isEmpty()) {
        QString text = fehler;
        // A failure is prefixed with how far the run got, for example "nach 4 von 10 Abschnitten".
        if (!m_ergebnis.ok())
            // Without a total the run failed before it could count the sections.
            text = (m_ergebnis.gesamt > 0 ? QStringLiteral("Das Neuberechnen wurde nach %1 von %2 Abschnitten abgebrochen: ")
                                                .arg(m_ergebnis.erledigt)
                                                .arg(m_ergebnis.gesamt)
                                          : QStringLiteral("Das Neuberechnen wurde abgebrochen: "))
                   + fehler;
        if (!uebersprungen.isEmpty())
            text += QStringLiteral("\r\r") + uebersprungen;
        Messages::error(text);
    } else if (!uebersprungen.isEmpty()) {
        Messages::information(uebersprungen);
    }
}
