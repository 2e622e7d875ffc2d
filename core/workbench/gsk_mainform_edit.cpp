// Entries in the workbench: saving, discarding, and asking before unsaved entries would be lost.
#include "core/workbench/gsk_mainform.h"

#include "core/assessment/gsk_stddefs.h"
#include "core/platform/messageservice.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/abschnittergaenzung.h"
#include "core/workbench/abschnittkopf.h"
#include "core/workbench/auswahlgruppe.h"
#include "core/workbench/gewaesserseite.h"
#include "core/workbench/gsk_texte.h"
#include "core/workbench/standpruefung.h"
#include "core/workbench/listennavigation.h"
#include "core/workbench/wertgrid.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

#include <utility>

namespace {

// Joins the heading and the detail with "\r", the line separator of these messages.
void fehlerZeigen(const QString &was, const QString &meldung)
{
    Messages::error(was + QLatin1Char('\r') + meldung);
}

} // namespace

// Takes the header controls' values and adds the supplement sheet's text and potential.
typGewaesserHauptDaten TravoGsgkMainForm::gewaesserHauptDaten() const
{
    // The header controls show the current section's values; the water body's row receives those.
    typGewaesserHauptDaten d = m_gewaesserSeite->abschnittKopf().kopf();
    const typErgaenzung blatt = m_ergaenzungsBlatt->ergaenzung();
    d.ErgaenzAllg = blatt.allgemein;
    d.ErgaenzPot = blatt.potentialText;
    d.Potential = blatt.potential;
    return d;
}

// A version only when the section loaded and carries one; otherwise none.
GeladeneVersion TravoGsgkMainForm::abschnittVersion() const
{
    return m_abschnittGeladen && m_abschnittVersion >= 0 ? GeladeneVersion(m_abschnittVersion) : std::nullopt;
}

bool TravoGsgkMainForm::speichern()
{
    // Without a current water body there is nothing to save.
    if (aktuelleGewNr().isEmpty())
        return false;
    // Commits values still in a cell editor, so they are saved too.
    for (auto &[typ, grid] : m_grids)
        grid->liste()->verlassen();

    const int id = aktuelleAbschnittId();
    // A section whose read failed is never saved; it is read again instead.
    if (id > 0 && !m_abschnittGeladen) {
        Messages::error(QStringLiteral("Der Abschnitt ist nicht vollständig geladen und wird nicht gespeichert.\r"
                                       "Er wird jetzt neu geladen."));
        AbschnittLaden();
        return false;
    }
    const QString nichtGespeichert = QStringLiteral("Die Daten konnten nicht gespeichert werden. Ihre Eingaben bleiben erhalten.");
    // Adds advice for a lost connection or a lock held by another user; other errors show their
    // own text.
    auto fehlerText = [](const Fehler &fehler) {
        switch (fehler.art) {
        case FehlerArt::Verbindung:
            return QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen.\r"
                                  "Speichern Sie erneut, sobald die Datenbank wieder erreichbar ist.\r")
                   + fehler.text;
        case FehlerArt::Sperre:
            return QStringLiteral("Der Abschnitt oder das Gewässer wird gerade von einem anderen Benutzer bearbeitet.\r"
                                  "Bitte versuchen Sie es in einem Moment noch einmal.\r")
                   + fehler.text;
        default:
            return fehler.text;
        }
    };

    // The water body's main data: only when it changed, checked against the
    // row as loaded. False when it was not written.
    auto gewaesserSchreiben = [&](const QString &fehlerAnfang) {
        // Unchanged main data counts as written.
        if (!gewaesserHauptDatenGeaendert())
            return true;
        const QString gewNr = aktuelleGewNr();
        const typGewaesserHauptDaten daten = gewaesserHauptDaten();
        const StandAusgang ausgang = mitStandPruefung(
            [&](GeladeneVersion v) { return ohneWert(m_dm.GewaesserHauptDatenSchreiben(gewNr, daten, v)); }, m_nav->gewaesserVersion(),
            QStringLiteral("Wollen Sie dessen Änderungen mit den Gewässerdaten dieses Fensters überschreiben?"));
        // A write error keeps the entries; any other outcome that did not write reloads the water
        // body, which replaces the entries with the stored data.
        if (ausgang == Schreibausgang::Fehler) {
            fehlerZeigen(fehlerAnfang, fehlerText(ausgang.fehler));
            return false;
        }
        if (ausgang != Schreibausgang::Geschrieben) {
            GewaesserNeuLaden(gewNr);
            return false;
        }
        // Remembered so that gespeichertesAuffrischen re-reads this water body's row.
        m_geschriebenesGewaesser = gewNr;
        return true;
    };

    // No section is chosen.
    if (id == 0)
        // Only the water body's own data can have changed.
        return gewaesserSchreiben(nichtGespeichert);

    const typErgaenzung ergaenzung = m_gewaesserSeite->abschnittErgaenzung().ergaenzung();
    // Set only inside the write callback when AbschnittSpeichern succeeds.
    int neueVersion = -1;
    StandTexte texte;
    texte.geaendert = QStringLiteral("Der Abschnitt ") + GewNrAbschnLabel->text()
                      + QStringLiteral(" wurde nach dem Laden von einem anderen Benutzer gespeichert.\r"
                                       "Wollen Sie dessen Daten mit Ihren Eingaben überschreiben?\r"
                                       "(Nein: die gespeicherten Daten werden neu geladen, Ihre Eingaben verworfen.)");
    texte.geloescht = QStringLiteral("Der Abschnitt wurde inzwischen von einem anderen Benutzer gelöscht.\r"
                                     "Ihre Eingaben wurden nicht gespeichert.");
    const StandAusgang ausgang = mitStandPruefung(
        [&](GeladeneVersion v) {
            Ergebnis<int> gespeichert =
                m_dm.AbschnittSpeichern(id, v, *m_auswertung, ergaenzung.potentialText, ergaenzung.potential);
            if (gespeichert)
                neueVersion = *gespeichert;
            return ohneWert(gespeichert);
        },
        m_abschnittVersion, QString(), texte);
    // The user declined to overwrite another user's save: the lists are reopened on this section
    // and the entries discarded.
    if (ausgang == Schreibausgang::Verworfen) {
        m_nav->listenNeuLaden(id);
        btnVerwerfenClick();
        return false;
    }
    if (ausgang == Schreibausgang::Fehler)
        fehlerZeigen(nichtGespeichert, fehlerText(ausgang.fehler));
    if (ausgang != Schreibausgang::Geschrieben)
        return false;
    // The next save is checked against the version just written.
    m_abschnittVersion = neueVersion;
    // The water body's main data goes in a short transaction of its own, and
    // only when it changed: two surveyors saving sections of the same river
    // must not lock each other out through the shared water-body row.
    gewaesserSchreiben(QStringLiteral("Der Abschnitt ist gespeichert, die Gewässerdaten (Ergänzungsblatt) aber nicht.\r"
                                      "Bitte speichern Sie in einem Moment noch einmal."));
    // True even when the main data was not written, because the section is saved; that failure has
    // already been reported.
    return true;
}

// Compares each header field and the sheet with the current water-body row; without a current row
// nothing counts as changed.
bool TravoGsgkMainForm::gewaesserHauptDatenGeaendert() const
{
    const Tabelle &g = m_nav->gewaesserModel()->dataSet();
    if (g.recNo() < 0)
        return false;
    const typGewaesserHauptDaten d = gewaesserHauptDaten();
    return g.fieldInt(QStringLiteral("LAGELINKS")) != d.LageLinks || g.fieldInt(QStringLiteral("LAGERECHTS")) != d.LageRechts
        || g.fieldInt(QStringLiteral("NUTZUNG")) != d.Nutzung || g.fieldInt(QStringLiteral("GROESSENKL")) != d.Groessenklasse
        || g.fieldInt(QStringLiteral("GEWTYP")) != d.Gewaessertyp
        || g.field(QStringLiteral("DATUMERHBG")).toDate() != d.Erhebungsdatum
        || g.fieldString(QStringLiteral("TKBLATTNR")) != d.TkBlatt
        || g.fieldInt(QStringLiteral("RDL")) != (d.Verrohrt ? 1 : 0)
        || g.fieldString(QStringLiteral("ERGAENZALLG")) != d.ErgaenzAllg
        || g.fieldString(QStringLiteral("ERGAENZPOT")) != d.ErgaenzPot
        || g.fieldInt(QStringLiteral("POTENTIAL")) != d.Potential;
}

// The id is read before saving, because a failed main-data write can reload the list and change
// the current section.
bool TravoGsgkMainForm::btnSpeichernClick()
{
    const int id = aktuelleAbschnittId();
    if (!speichern())
        return false;
    gespeichertesAuffrischen(id);
    return true;
}

void TravoGsgkMainForm::gespeichertesAuffrischen(int abschnittId)
{
    // Takes the marker and clears it, so a later refresh does not read that row again; when the
    // rows cannot be refreshed, the lists are reopened on the section.
    const QString gewNr = std::exchange(m_geschriebenesGewaesser, QString());
    if (!m_nav->zeilenAuffrischen(abschnittId, gewNr)) {
        m_nav->listenNeuLaden(abschnittId);
        return;
    }
    if (!gewNr.isEmpty() && gewNr == aktuelleGewNr())
        gewaesserZeileZeigen();
    // The shown section as stored now, as after choosing it.
    if (abschnittId > 0 && abschnittId == aktuelleAbschnittId()
        && m_nav->abschnittModel()->dataSet().fieldInt(QStringLiteral("ID")) == abschnittId)
        m_nav->AbschnittWechsel();
}

// Shows the loaded state of the supplement sheet again.
void TravoGsgkMainForm::GewaesserHauptDatenAusDbHolen()
{
    // What was loaded from the water-body row, or saved since.
    m_ergaenzungsBlatt->anzeigen(m_geladen.gewaesser);
}

// Cancels cell edits, reads the section again and clears every list's modified flag, then restores
// the supplement sheet.
void TravoGsgkMainForm::btnVerwerfenClick()
{
    for (auto &[typ, grid] : m_grids)
        grid->liste()->cancelEdit();
    AbschnittLaden();
    for (clAbschnWertFooList *liste : m_auswertung->listen())
        liste->setModified(false);
    GewaesserHauptDatenAusDbHolen();
}

// ---------------------------------------------------------------- unsaved entries

bool TravoGsgkMainForm::abschnittGeaendert()
{
    // Without a section nothing can be changed.
    if (aktuelleAbschnittId() == 0)
        return false;
    // A value still in a cell editor counts.
    for (auto &[typ, grid] : m_grids)
        grid->liste()->verlassen();
    for (clAbschnWertFooList *liste : m_auswertung->listen())
        if (liste->isModified())
            return true;
    // The lists are unchanged; only the section's supplement can still differ from its loaded
    // state.
    return m_gewaesserSeite->abschnittErgaenzung().ergaenzung() != m_geladen.abschnitt;
}

bool TravoGsgkMainForm::ergaenzungsblattGeaendert() const
{
    // Without a water body there is no sheet to compare.
    if (aktuelleGewNr().isEmpty())
        return false;
    return m_ergaenzungsBlatt->ergaenzung() != m_geladen.gewaesser;
}

void TravoGsgkMainForm::eingabenAlsGeladenMerken()
{
    // After a save the values on screen become the new loaded state.
    m_geladen.gewaesser = m_ergaenzungsBlatt->ergaenzung();
    m_geladen.abschnitt = m_gewaesserSeite->abschnittErgaenzung().ergaenzung();
}

// Drops entries without saving; with the Gewaesser scope the supplement sheet is reset too.
void TravoGsgkMainForm::aenderungenVergessen(Umfang umfang)
{
    for (auto &[typ, grid] : m_grids)
        grid->liste()->cancelEdit();
    for (clAbschnWertFooList *liste : m_auswertung->listen())
        liste->setModified(false);
    m_gewaesserSeite->abschnittErgaenzung().anzeigen(m_geladen.abschnitt);
    if (umfang == Umfang::Gewaesser)
        GewaesserHauptDatenAusDbHolen();
}

bool TravoGsgkMainForm::aenderungenSichern(Umfang umfang, bool waehrendZeilenwechsel)
{
    // In read-only mode nothing can be unsaved.
    if (!m_optionen.bearbeitbar)
        return true;
    const bool abschnitt = abschnittGeaendert();
    // The supplement sheet only counts when the move leaves the water body.
    const bool blatt = umfang == Umfang::Gewaesser && ergaenzungsblattGeaendert();
    if (!abschnitt && !blatt)
        return true;
    QString was;
    if (abschnitt)
        was = QStringLiteral("Die Eingaben im Abschnitt ") + GewNrAbschnLabel->text();
    // With both changed, for example, "Die Eingaben im Abschnitt … und im Ergänzungsblatt des
    // Gewässers …".
    if (blatt)
        was += (was.isEmpty() ? QStringLiteral("Die Eingaben im Ergänzungsblatt des Gewässers ")
                              : QStringLiteral(" und im Ergänzungsblatt des Gewässers "))
               + aktuelleGewNr() + QLatin1Char(' ') + aktuellerGewName();
    MessageRequest frage;
    frage.kind = MsgKind::Bestaetigen;
    frage.caption = QStringLiteral("Änderungen speichern?");
    frage.text = was + QStringLiteral(" sind noch nicht gespeichert.\r\r"
                                      "Ja: jetzt speichern und weiter\r"
                                      "Nein: die Eingaben verwerfen und weiter\r"
                                      "Abbrechen: hier bleiben");
    frage.buttons = {MsgButton::Ja, MsgButton::Nein, MsgButton::Abbrechen};
    frage.defaultButton = MsgButton::Ja;
    switch (MessageService::current().show(frage)) {
    case MsgButton::Ja: {
        // The section the save refers to; the move that asked may change it.
        if (!speichern())
            return false;
        eingabenAlsGeladenMerken();
        // The lists still hold what was stored before. A grid in the middle
        // of moving its row must not be reset under it: then the lists are
        // reopened once the move is done, on the section it lands on.
        const int gespeichert = aktuelleAbschnittId();
        auto neuLaden = [this, gespeichert] { gespeichertesAuffrischen(gespeichert); };
        // Posted to the event loop, so the refresh runs after the grid's row change has finished.
        if (waehrendZeilenwechsel)
            QTimer::singleShot(0, this, neuLaden);
        else
            neuLaden();
        return true;
    }
    case MsgButton::Nein:
        aenderungenVergessen(umfang);
        return true;
    // Abbrechen, or a closed box, keeps everything as it is.
    default:
        return false;
    }
}

void TravoGsgkMainForm::reject()
{
    // Before the navigation is ready the window closes without asking.
    if (bereit() && !aenderungenSichern(Umfang::Gewaesser))
        return;
    QDialog::reject();
}

