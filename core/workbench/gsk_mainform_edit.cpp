// Editing in the workbench: water bodies and sections, save and discard,
// the parameter clipboard, cloning and the batch recomputation.
#include "core/workbench/gsk_mainform.h"

#include "core/assessment/gsk_stddefs.h"
#include "core/platform/messageservice.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/abschnittkopf.h"
#include "core/workbench/auswahlgruppe.h"
#include "core/workbench/gewaessernummerfrage.h"
#include "core/workbench/gsk_form_gew_abschnitt.h"
#include "core/workbench/gsk_texte.h"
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
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

namespace {

void fehlerZeigen(const QString &was, const QString &meldung)
{
    Messages::error(was + QLatin1Char('\r') + meldung);
}

} // namespace

void TravoGsgkMainForm::bearbeitungVerbinden()
{
    const bool b = m_optionen.bearbeitbar;
    auto verbinden = [&](AktionId id, bool erlaubt, auto slot) {
        QAction *a = aktion(id);
        a->setProperty("verfuegbar", true);
        a->setToolTip(QString());
        a->setEnabled(erlaubt);
        connect(a, &QAction::triggered, this, slot);
    };
    verbinden(AktionId::GewaesserBearbeiten, b, [this] { GewaesserBearbeiten(); });
    verbinden(AktionId::GewaesserNummerAendern, b, [this] { GewaesserNummerAendernClick(); });
    verbinden(AktionId::GewaesserNeu, b, [this] { NeuesGewaesser(); });
    verbinden(AktionId::GewaesserLoeschen, false, [this] { GewaesserLoeschen(); });
    verbinden(AktionId::AbschnittBearbeiten, b, [this] { AbschnittBearbeiten(); });
    verbinden(AktionId::AbschnittNeu, b, [this] { NeuerAbschnitt(); });
    verbinden(AktionId::AbschnittLoeschen, b, [this] { AbschnittLoeschen(); });
    verbinden(AktionId::ParameterMerken, true, [this] { AbschnittParameterMerken(); });
    verbinden(AktionId::ParameterEinfuegen, b, [this] { AbschnittParameterEinfuegen(); });
    verbinden(AktionId::AbschnittKlonen, b, [this] { AbschnittKlonen(true); });
    verbinden(AktionId::AlleNeuRechnen, b, [this] { AlleAbschnitteNeuRechnen(); });
    verbinden(AktionId::ArchivGewaesserLoeschen, false, [this] { ArchivGewaesserLoeschen(); });
    verbinden(AktionId::AbschnittInArchivKopieren, b, [this] { AbschnittInArchivKopieren(); });
    verbinden(AktionId::AlleInArchivKopieren, b, [this] { AlleAbschnitteInArchivKopieren(); });
    verbinden(AktionId::AbschnittInArchivVerschieben, b, [this] { AbschnittInArchivVerschieben(); });
    verbinden(AktionId::AbschnittInAktuelleVerschieben, b && istArchivVerwalter(), [this] { AbschnittInAktuelleVerschieben(); });
    verbinden(AktionId::ArchivVerwalten, true, [this] { ArchivVerwalten(); });
    verbinden(AktionId::NachExcelExportieren, true, [this] { NachExcelExportieren(); });
    verbinden(AktionId::SzenarioAnlegen, b, [this] { SzenarioAnlegen(); });
    btnHTML->setEnabled(true);
    connect(btnHTML, &QPushButton::clicked, this, [this] { btnHTMLClick(); });
    btnSpeichern->setEnabled(b);
    btnVerwerfen->setEnabled(true);
    connect(btnSpeichern, &QPushButton::clicked, this, [this] { btnSpeichernClick(); });
    connect(btnVerwerfen, &QPushButton::clicked, this, [this] { btnVerwerfenClick(); });
    if (b) {
        connect(DBGridGewaesser, &QTableView::doubleClicked, this, [this] { GewaesserBearbeiten(); });
        connect(DBGridAbschnitte, &QTableView::doubleClicked, this, [this] { AbschnittBearbeiten(); });
    }
    // The shown section depends on what was loaded; re-check "Gewässer löschen".
    if (m_bereit)
        GewaesserWechsel();
}

typGsgkAbschnittStruc TravoGsgkMainForm::datensatzAusListen() const
{
    typGsgkAbschnittStruc rec;
    if (m_gewModel->dataSet().recNo() >= 0)
        m_dm.AbschnittStrucLesen(1, rec, m_gewModel->dataSet());
    if (m_abschnModel->dataSet().recNo() >= 0) {
        typGsgkAbschnittStruc abschnitt;
        m_dm.AbschnittStrucLesen(2, abschnitt, m_abschnModel->dataSet());
        abschnitt.GewNr = rec.GewNr;
        abschnitt.GewName = rec.GewName;
        abschnitt.GewVon = rec.GewVon;
        abschnitt.GewBis = rec.GewBis;
        rec = abschnitt;
    }
    return rec;
}

void TravoGsgkMainForm::listenNeuLaden(int /*gewZeile*/, int abschnittId)
{
    const QString gewNr = m_gewNr;
    GewaesserNeuLaden(gewNr);
    DataSet &a = m_abschnModel->dataSet();
    if (abschnittId > 0 && a.locate(QStringLiteral("ID"), abschnittId) && DBGridAbschnitte->currentIndex().row() != a.recNo())
        aktuelleZeileSetzen(DBGridAbschnitte, a.recNo());
}

void TravoGsgkMainForm::GewaesserBearbeiten()
{
    if (m_gewNr.isEmpty() && m_gewModel->rowCount() == 0)
        return;
    if (!aenderungenSichern(Umfang::Gewaesser))
        return;
    typGsgkAbschnittStruc rec;
    m_dm.AbschnittStrucLesen(1, rec, m_gewModel->dataSet());
    const QString schluessel = rec.GewNr;
    if (GewAbschnittDialog(0, rec, this)) {
        // The key stays the water number that was edited.
        rec.GewNr = schluessel;
        if (!m_dm.GewaesserAendern(rec))
            fehlerZeigen(QStringLiteral("Das Gewässer konnte nicht gespeichert werden."), m_dm.letzterFehler());
    }
    listenNeuLaden(0, m_abschnittId);
}

bool TravoGsgkMainForm::NeuesGewaesser()
{
    if (!aenderungenSichern(Umfang::Gewaesser))
        return false;
    typGsgkAbschnittStruc rec;
    if (!GewAbschnittDialog(0, rec, this))
        return false;
    const bool ok = m_dm.GewaesserAnlegen(rec);
    if (!ok)
        fehlerZeigen(QStringLiteral("Das Gewässer ") + rec.GewNr + QStringLiteral(" konnte nicht angelegt werden."),
                     m_dm.letzterFehler());
    listenNeuLaden(0, m_abschnittId);
    return ok;
}

void TravoGsgkMainForm::GewaesserNummerAendernClick()
{
    if (m_gewNr.isEmpty())
        return;
    if (!aenderungenSichern(Umfang::Gewaesser))
        return;
    const QString alt = m_gewNr;
    const std::optional<QString> neu = NeueGewaesserNummerErfragen(alt);
    if (!neu || !m_dm.GewaesserUmbenennen(alt, *neu)) {
        Messages::error(QStringLiteral("Die neue Nummer konnte nicht vergeben werden"));
        return;
    }
    // Stay on the same row: the renamed water body may sort elsewhere.
    const int zeile = DBGridGewaesser->currentIndex().row();
    GewaesserNeuLaden();
    if (zeile >= 0 && zeile < m_gewModel->rowCount() && DBGridGewaesser->currentIndex().row() != zeile)
        aktuelleZeileSetzen(DBGridGewaesser, zeile);
}

void TravoGsgkMainForm::GewaesserLoeschen()
{
    if (m_gewNr.isEmpty())
        return;
    if (!Messages::question(QStringLiteral("Gewässer ") + m_gewNr + QStringLiteral(" löschen?")))
        return;
    if (m_dm.GewaesserEntfernen(m_gewNr))
        GewaesserNeuLaden();
    else
        Messages::error(m_dm.letzterFehler());
}

void TravoGsgkMainForm::AbschnittBearbeiten()
{
    typGsgkAbschnittStruc rec = datensatzAusListen();
    if (rec.GewNr.isEmpty() || m_abschnittId == 0)
        return;
    // Reopening the section list reloads the section.
    if (!aenderungenSichern(Umfang::Abschnitt))
        return;
    rec = datensatzAusListen();
    if (GewAbschnittDialog(2, rec, this)) {
        rec.AbschnittId = m_abschnittId;
        if (!m_dm.AbschnittAendern(rec))
            fehlerZeigen(QStringLiteral("Der Abschnitt konnte nicht gespeichert werden."), m_dm.letzterFehler());
    }
    AbschnittListeNeuLaden(m_abschnittId);
}

bool TravoGsgkMainForm::NeuerAbschnitt()
{
    if (m_gewNr.isEmpty())
        return false;
    if (!aenderungenSichern(Umfang::Abschnitt))
        return false;
    typGsgkAbschnittStruc rec;
    m_dm.AbschnittStrucLesen(1, rec, m_gewModel->dataSet());
    if (!GewAbschnittDialog(3, rec, this)) {
        AbschnittListeNeuLaden(m_abschnittId);
        return false;
    }
    rec.AbschnittId = 0;
    const bool ok = m_dm.AbschnittAnlegen(rec);
    if (!ok)
        fehlerZeigen(QStringLiteral("Der Abschnitt konnte nicht angelegt werden."), m_dm.letzterFehler());
    // The section that was current stays current.
    AbschnittListeNeuLaden(m_abschnittId);
    return ok;
}

void TravoGsgkMainForm::AbschnittLoeschen()
{
    if (m_abschnittId == 0)
        return;
    if (!Messages::question(QStringLiteral("aktuellen Abschnitt löschen?")))
        return;
    // Only the section list is read anew: typed supplement text of the water body stays.
    if (m_dm.AbschnittEntfernen(m_abschnittId))
        AbschnittListeNeuLaden(0);
}

typGewaesserHauptDaten TravoGsgkMainForm::gewaesserHauptDaten() const
{
    // The header controls show the current section's values; the water body's row receives those.
    typGewaesserHauptDaten d = m_abschnittKopf->kopf();
    d.ErgaenzAllg = m_gewErgaenzAllg->toPlainText();
    d.ErgaenzPot = m_gewErgaenzPot->toPlainText();
    d.Potential = std::max(0, m_gewPotential->checkedId());
    return d;
}

bool TravoGsgkMainForm::speichern(bool nachfragen)
{
    if (m_gewNr.isEmpty())
        return false;
    for (auto &[typ, grid] : grids)
        grid->liste()->verlassen();

    const int id = m_abschnittId;
    if (id > 0 && !m_abschnittGeladen) {
        Messages::error(QStringLiteral("Der Abschnitt ist nicht vollständig geladen und wird nicht gespeichert.\r"
                                       "Er wird jetzt neu geladen."));
        AbschnittLaden();
        return false;
    }
    const QString nichtGespeichert = QStringLiteral("Die Daten konnten nicht gespeichert werden. Ihre Eingaben bleiben erhalten.");
    auto fehlerText = [this] {
        switch (m_dm.letzterFehlerArt()) {
        case FehlerArt::Verbindung:
            return QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen.\r"
                                  "Speichern Sie erneut, sobald die Datenbank wieder erreichbar ist.\r")
                   + m_dm.letzterFehler();
        case FehlerArt::Sperre:
            return QStringLiteral("Der Abschnitt oder das Gewässer wird gerade von einem anderen Benutzer bearbeitet.\r"
                                  "Bitte versuchen Sie es in einem Moment noch einmal.\r")
                   + m_dm.letzterFehler();
        default:
            return m_dm.letzterFehler();
        }
    };

    if (id == 0) {
        // Only the water body's own data can have changed.
        if (gewaesserHauptDatenGeaendert() && !m_dm.GewaesserHauptDatenSchreiben(m_gewNr, gewaesserHauptDaten())) {
            fehlerZeigen(nichtGespeichert, fehlerText());
            return false;
        }
        return true;
    }

    const QString memo = m_abschnittMemo->toPlainText();
    const int potential = std::max(0, m_abschnittPotential->checkedId());
    int neueVersion = -1;
    SpeicherStatus status = m_dm.AbschnittSpeichern(id, m_abschnittVersion, nachfragen, *m_auswertung, memo, potential, neueVersion);
    if (status == SpeicherStatus::Geloescht) {
        Messages::error(QStringLiteral("Der Abschnitt wurde inzwischen von einem anderen Benutzer gelöscht.\r"
                                       "Ihre Eingaben wurden nicht gespeichert."));
        return false;
    }
    if (status == SpeicherStatus::FremdGespeichert) {
        const bool ueberschreiben = Messages::question(
            QStringLiteral("Der Abschnitt ") + GewNrAbschnLabel->text()
                + QStringLiteral(" wurde nach dem Laden von einem anderen Benutzer gespeichert.\r"
                                 "Wollen Sie dessen Daten mit Ihren Eingaben überschreiben?\r"
                                 "(Nein: die gespeicherten Daten werden neu geladen, Ihre Eingaben verworfen.)"),
            MsgButton::Nein);
        if (!ueberschreiben) {
            listenNeuLaden(0, id);
            btnVerwerfenClick();
            return false;
        }
        status = m_dm.AbschnittSpeichern(id, m_abschnittVersion, false, *m_auswertung, memo, potential, neueVersion);
    }
    if (status != SpeicherStatus::Gespeichert) {
        fehlerZeigen(nichtGespeichert, fehlerText());
        return false;
    }
    m_abschnittVersion = neueVersion;
    // The water body's main data goes in a short transaction of its own, and
    // only when it changed: two surveyors saving sections of the same river
    // must not lock each other out through the shared water-body row.
    if (gewaesserHauptDatenGeaendert() && !m_dm.GewaesserHauptDatenSchreiben(m_gewNr, gewaesserHauptDaten()))
        fehlerZeigen(QStringLiteral("Der Abschnitt ist gespeichert, die Gewässerdaten (Ergänzungsblatt) aber nicht.\r"
                                    "Bitte speichern Sie in einem Moment noch einmal."),
                     m_dm.letzterFehler());
    return true;
}

bool TravoGsgkMainForm::gewaesserHauptDatenGeaendert() const
{
    const DataSet &g = m_gewModel->dataSet();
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

bool TravoGsgkMainForm::btnSpeichernClick()
{
    const int id = m_abschnittId;
    if (!speichern(true))
        return false;
    listenNeuLaden(0, id);
    return true;
}

void TravoGsgkMainForm::GewaesserHauptDatenAusDbHolen()
{
    // What was loaded from the water-body row, or saved since.
    if (QAbstractButton *r = m_gewPotential->button(m_geladen.gewPotential))
        r->setChecked(true);
    m_gewErgaenzAllg->setPlainText(m_geladen.gewAllgemein);
    m_gewErgaenzPot->setPlainText(m_geladen.gewPotentialText);
}

void TravoGsgkMainForm::btnVerwerfenClick()
{
    for (auto &[typ, grid] : grids)
        grid->liste()->cancelEdit();
    AbschnittLaden();
    for (clAbschnWertFooList *liste : m_auswertung->listen())
        liste->setModified(false);
    GewaesserHauptDatenAusDbHolen();
}

// ---------------------------------------------------------------- unsaved entries

bool TravoGsgkMainForm::abschnittGeaendert()
{
    if (m_abschnittId == 0)
        return false;
    // A value still in a cell editor counts.
    for (auto &[typ, grid] : grids)
        grid->liste()->verlassen();
    for (clAbschnWertFooList *liste : m_auswertung->listen())
        if (liste->isModified())
            return true;
    return m_abschnittMemo->toPlainText() != m_geladen.abschnittText
        || std::max(0, m_abschnittPotential->checkedId()) != m_geladen.abschnittPotential;
}

bool TravoGsgkMainForm::ergaenzungsblattGeaendert() const
{
    if (m_gewNr.isEmpty())
        return false;
    return m_gewErgaenzAllg->toPlainText() != m_geladen.gewAllgemein
        || m_gewErgaenzPot->toPlainText() != m_geladen.gewPotentialText
        || std::max(0, m_gewPotential->checkedId()) != m_geladen.gewPotential;
}

void TravoGsgkMainForm::eingabenAlsGeladenMerken()
{
    m_geladen.gewAllgemein = m_gewErgaenzAllg->toPlainText();
    m_geladen.gewPotentialText = m_gewErgaenzPot->toPlainText();
    m_geladen.gewPotential = std::max(0, m_gewPotential->checkedId());
    m_geladen.abschnittText = m_abschnittMemo->toPlainText();
    m_geladen.abschnittPotential = std::max(0, m_abschnittPotential->checkedId());
}

void TravoGsgkMainForm::aenderungenVergessen(Umfang umfang)
{
    for (auto &[typ, grid] : grids)
        grid->liste()->cancelEdit();
    for (clAbschnWertFooList *liste : m_auswertung->listen())
        liste->setModified(false);
    {
        QSignalBlocker b(m_abschnittMemo);
        m_abschnittMemo->setPlainText(m_geladen.abschnittText);
        if (QAbstractButton *r = m_abschnittPotential->button(m_geladen.abschnittPotential))
            r->setChecked(true);
    }
    if (umfang == Umfang::Gewaesser)
        GewaesserHauptDatenAusDbHolen();
}

bool TravoGsgkMainForm::aenderungenSichern(Umfang umfang, bool waehrendZeilenwechsel)
{
    if (!m_optionen.bearbeitbar)
        return true;
    const bool abschnitt = abschnittGeaendert();
    const bool blatt = umfang == Umfang::Gewaesser && ergaenzungsblattGeaendert();
    if (!abschnitt && !blatt)
        return true;
    QString was;
    if (abschnitt)
        was = QStringLiteral("Die Eingaben im Abschnitt ") + GewNrAbschnLabel->text();
    if (blatt)
        was += (was.isEmpty() ? QStringLiteral("Die Eingaben im Ergänzungsblatt des Gewässers ")
                              : QStringLiteral(" und im Ergänzungsblatt des Gewässers "))
               + m_gewNr + QLatin1Char(' ') + m_gewName;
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
        if (!speichern(true))
            return false;
        eingabenAlsGeladenMerken();
        // The lists still hold what was stored before. A grid in the middle
        // of moving its row must not be reset under it: then the lists are
        // reopened once the move is done, on the section it lands on.
        auto neuLaden = [this] {
            const int seite = PageControl2->currentIndex();
            listenNeuLaden(0, m_abschnittId);
            PageControl2->setCurrentIndex(seite);
        };
        if (waehrendZeilenwechsel)
            QTimer::singleShot(0, this, neuLaden);
        else
            neuLaden();
        return true;
    }
    case MsgButton::Nein:
        aenderungenVergessen(umfang);
        return true;
    default:
        return false;
    }
}

void TravoGsgkMainForm::reject()
{
    if (m_bereit && !aenderungenSichern(Umfang::Gewaesser))
        return;
    QDialog::reject();
}

void TravoGsgkMainForm::AbschnittParameterMerken()
{
    m_gemerktesLabel = m_gewNr + QLatin1Char(' ') + m_gewName + QLatin1Char(' ') + QString::number(m_abschnittVon)
                       + QStringLiteral(" - ") + QString::number(m_abschnittBis);
    m_gemerkteId = m_abschnittId;
}

void TravoGsgkMainForm::AbschnittParameterEinfuegen()
{
    if (m_gemerkteId == 0 || m_gemerkteId == m_abschnittId) {
        Messages::error(QStringLiteral("Kein Abschnitt gemerkt..."));
        return;
    }
    if (!Messages::question(QStringLiteral("Kopiere von ") + m_gemerktesLabel + QStringLiteral("\n\r") + QStringLiteral("nach ")
                            + GewNrAbschnLabel->text()))
        return;
    if (!m_dm.AbschnittWerteKopieren(m_gemerkteId, m_abschnittId))
        Messages::error(QStringLiteral("Die Parameter konnten nicht kopiert werden."));
    // Load what is stored now, then store it with its new results.
    AbschnittLaden();
    btnSpeichernClick();
}

int TravoGsgkMainForm::AbschnittKlonen(bool fragen)
{
    if (m_abschnittId == 0)
        return -1;
    if (fragen && !Messages::question(QStringLiteral("Klonen von ") + GewNrAbschnLabel->text() + QStringLiteral("?")))
        return -1;
    const int quelle = m_abschnittId;
    m_gemerkteId = quelle;
    // The source's pending entries first, so the copy carries them.
    speichern(false);
    const int neu = m_dm.AbschnittKlonen(quelle);
    if (neu < 0) {
        fehlerZeigen(QStringLiteral("Der Abschnitt konnte nicht geklont werden."), m_dm.letzterFehler());
        return -1;
    }
    // The water body is shown anew from its first section.
    listenNeuLaden(0, 0);
    return neu;
}

int TravoGsgkMainForm::AlleAbschnitteNeuRechnen()
{
    MessageRequest frage;
    frage.kind = MsgKind::Bestaetigen;
    frage.text = QStringLiteral("Alle Abschnitte berechnen und speichern?");
    frage.buttons = {MsgButton::Ja, MsgButton::Nein};
    frage.defaultButton = MsgButton::Nein;
    if (MessageService::current().show(frage) != MsgButton::Ja)
        return 0;
    // The run moves through every section and reloads the lists.
    if (!aenderungenSichern(Umfang::Gewaesser))
        return 0;
    const int anzahl = m_abschnModel->rowCount();
    if (anzahl == 0)
        return 0;
    Sanduhr sanduhr;
    QProgressDialog fortschritt(QStringLiteral("Abschnitte werden berechnet und gespeichert …"), QStringLiteral("Abbrechen"), 0,
                                anzahl, this);
    fortschritt.setWindowTitle(QStringLiteral("alle Abschnitte neu rechnen"));
    fortschritt.setWindowModality(Qt::WindowModal);
    fortschritt.setMinimumDuration(300);
    int gespeichert = 0;
    for (int row = 0; row < anzahl; ++row) {
        fortschritt.setValue(row);
        fortschritt.setLabelText(QStringLiteral("Abschnitt %1 von %2").arg(row + 1).arg(anzahl));
        if (fortschritt.wasCanceled())
            break;
        m_abschnModel->dataSet().moveTo(row);
        m_bereit = false;
        DBGridAbschnitte->setCurrentIndex(m_abschnModel->index(row, 0));
        m_bereit = true;
        AbschnittWechsel();
        // Each section is saved on its own: a failure stops the run, the saved ones stay.
        if (!speichern(false))
            break;
        ++gespeichert;
    }
    fortschritt.setValue(anzahl);
    // Back to the first section, as after choosing the water body.
    listenNeuLaden(0, 0);
    statusMeldung(QStringLiteral("%1 von %2 Abschnitten neu berechnet und gespeichert").arg(gespeichert).arg(anzahl), 10000);
    return gespeichert;
}
