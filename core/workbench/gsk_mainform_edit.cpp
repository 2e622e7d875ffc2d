// Editing in the workbench: water bodies and sections, save and discard,
// the parameter clipboard, cloning and the batch recomputation.
#include "core/workbench/gsk_mainform.h"

#include "core/assessment/gsk_stddefs.h"
#include "core/platform/messageservice.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/auswahlgruppe.h"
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

// Binds one part of a header record to a statement and runs it in a
// transaction of its own; a failure is shown with the database's message.
bool datensatzSchreiben(TRAVODB_DataModule &dm, int art, const typGsgkAbschnittStruc &rec, SqlQuery &query,
                        const QString &fehlerText)
{
    try {
        ScopedTransaction t(dm.RAVODB_Database);
        dm.AbschnittStrucSetzen(art, rec, query);
        query.execute();
        t.commit();
        return true;
    } catch (const DbError &e) {
        fehlerZeigen(fehlerText, e.message());
        return false;
    }
}

} // namespace

void TravoGsgkMainForm::bearbeitungVerbinden()
{
    const bool b = m_optionen.bearbeitbar;
    auto verbinden = [&](const QString &caption, bool erlaubt, auto slot) {
        QAction *a = aktion(caption);
        if (!a)
            return;
        a->setProperty("verfuegbar", true);
        a->setToolTip(QString());
        a->setEnabled(erlaubt);
        connect(a, &QAction::triggered, this, slot);
    };
    verbinden(QStringLiteral("Gewässer bearbeiten"), b, [this] { GewaesserBearbeiten(); });
    verbinden(QStringLiteral("Gewässernummer ändern"), b, [this] { GewaesserNummerAendernClick(); });
    verbinden(QStringLiteral("Gewässer neu anlegen"), b, [this] { NeuesGewaesser(); });
    verbinden(QStringLiteral("Gewässer löschen"), false, [this] { GewaesserLoeschen(); });
    verbinden(QStringLiteral("Abschnitt bearbeiten"), b, [this] { AbschnittBearbeiten(); });
    verbinden(QStringLiteral("neuen Abschnitt anlegen"), b, [this] { NeuerAbschnitt(); });
    verbinden(QStringLiteral("Abschnitt löschen"), b, [this] { AbschnittLoeschen(); });
    verbinden(QStringLiteral("Abschnitt Parameter merken"), true, [this] { AbschnittParameterMerken(); });
    verbinden(QStringLiteral("Abschnitt Parameter einfügen"), b, [this] { AbschnittParameterEinfuegen(); });
    verbinden(QStringLiteral("Abschnitt klonen"), b, [this] { AbschnittKlonen(true); });
    verbinden(QStringLiteral("alle Abschnitte neu rechnen und speichern"), b, [this] { AlleAbschnitteNeuRechnen(); });
    verbinden(QStringLiteral("Gewässerdaten aus Archiv löschen"), false, [this] { ArchivGewaesserLoeschen(); });
    verbinden(QStringLiteral("Abschnitt in Archiv kopieren"), b, [this] { AbschnittInArchivKopieren(); });
    verbinden(QStringLiteral("Alle Abschniite in Archiv kopieren"), b, [this] { AlleAbschnitteInArchivKopieren(); });
    verbinden(QStringLiteral("Abschnitt in Archiv verschieben"), b, [this] { AbschnittInArchivVerschieben(); });
    verbinden(QStringLiteral("Abschnitt in Aktuelle verschieben"), b && istArchivVerwalter(),
              [this] { AbschnittInAktuelleVerschieben(); });
    verbinden(QStringLiteral("verwalten"), true, [this] { ArchivVerwalten(); });
    verbinden(QStringLiteral("nach Excel exportieren"), true, [this] { NachExcelExportieren(); });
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
        datensatzSchreiben(m_dm, 1, rec, m_dm.gskGewUPDATEQuery, QStringLiteral("Das Gewässer konnte nicht gespeichert werden."));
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
    const bool ok = datensatzSchreiben(m_dm, 1, rec, m_dm.gskGewINSERTQuery,
                                       QStringLiteral("Das Gewässer ") + rec.GewNr + QStringLiteral(" konnte nicht angelegt werden."));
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
    if (!m_dm.GewaesserNummerAendern(alt)) {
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
        datensatzSchreiben(m_dm, 2, rec, m_dm.gskGewAbschnittUPDATEQuery, QStringLiteral("Der Abschnitt konnte nicht gespeichert werden."));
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
    const bool ok = datensatzSchreiben(m_dm, 2, rec, m_dm.gskGewAbschnittINSERTQuery,
                                       QStringLiteral("Der Abschnitt konnte nicht angelegt werden."));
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

void TravoGsgkMainForm::gewaesserHauptDatenSchreiben()
{
    SqlQuery &q = m_dm.gskGewTypUPDATEQuery;
    const int lageL = Bitmenge(m_lageLinks, 3);
    const int lageR = Bitmenge(m_lageRechts, 3);
    const int nutzung = Bitmenge(m_nutzung, 5);
    q.setParam(QStringLiteral("LAGELINKS"), lageL);
    q.setParam(QStringLiteral("LAGERECHTS"), lageR);
    q.setParam(QStringLiteral("NUTZUNG"), nutzung);
    q.setParam(QStringLiteral("GROESSENKL"), m_groessenklasse->currentIndex());
    q.setParam(QStringLiteral("GEWTYP"), m_gewaessertyp->currentIndex());
    q.setParam(QStringLiteral("DATUMERHBG"), m_erhebungsdatum->date());
    q.setParam(QStringLiteral("TKBLATTNR"), m_tkBlatt->text());
    q.setParam(QStringLiteral("RDL"), m_verrohrt->isChecked() ? 1 : 0);
    q.setParam(QStringLiteral("ERGAENZALLG"), m_gewErgaenzAllg->toPlainText());
    q.setParam(QStringLiteral("ERGAENZPOT"), m_gewErgaenzPot->toPlainText());
    q.setParam(QStringLiteral("POTENTIAL"), std::max(0, m_gewPotential->checkedId()));
    q.setParam(QStringLiteral("GEWNR"), m_gewNr);
    q.execute();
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
    if (id > 0 && nachfragen) {
        // Another user may have saved this section since it was loaded.
        int version = -1;
        try {
            version = m_dm.AbschnittVersion(id);
        } catch (const DbError &e) {
            if (e.isConnectionLost()) {
                // Nothing was touched; the next save attaches again if this cannot.
                m_dm.RAVODB_Database.reconnect();
                fehlerZeigen(QStringLiteral("Die Daten konnten nicht gespeichert werden. Ihre Eingaben bleiben erhalten."),
                             QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen.\r"
                                            "Speichern Sie erneut, sobald die Datenbank wieder erreichbar ist.\r")
                                 + e.message());
                return false;
            }
            fehlerZeigen(QStringLiteral("Speichern nicht möglich:"), e.message());
            return false;
        }
        if (version < 0) {
            Messages::error(QStringLiteral("Der Abschnitt wurde inzwischen von einem anderen Benutzer gelöscht.\r"
                                           "Ihre Eingaben wurden nicht gespeichert."));
            return false;
        }
        if (version != m_abschnittVersion) {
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
        }
    }

    std::vector<clAbschnWertFooList *> geaendert;
    for (clAbschnWertFooList *liste : m_auswertung->listen())
        if (liste->isModified())
            geaendert.push_back(liste);

    QString fehler;
    try {
        ScopedTransaction t(m_dm.RAVODB_Database);
        if (id > 0)
            m_dm.AbschnittVersion(id, true);
        if (id == 0 && gewaesserHauptDatenGeaendert())
            gewaesserHauptDatenSchreiben();
        if (id > 0) {
            if (!m_auswertung->WerteSpeichern(m_dm))
                throw DbError(m_dm.letzterFehler());
            m_auswertung->GesamtAuswerten();
            const typAbschnittErgebnisse e = m_auswertung->AbschnittErgebnisse();
            if (!m_dm.ErgebnisseSpeichern(id, e, m_abschnittMemo->toPlainText(), std::max(0, m_abschnittPotential->checkedId())))
                throw DbError(m_dm.letzterFehler());
        }
        t.commit();
    } catch (const DbError &e) {
        if (e.isConnectionLost()) {
            // The transaction died with the connection: nothing was written.
            m_dm.RAVODB_Database.reconnect();
            fehler = QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen.\r"
                                    "Speichern Sie erneut, sobald die Datenbank wieder erreichbar ist.\r")
                     + e.message();
        } else {
            fehler = e.isLockConflict()
                         ? QStringLiteral("Der Abschnitt oder das Gewässer wird gerade von einem anderen Benutzer bearbeitet.\r"
                                          "Bitte versuchen Sie es in einem Moment noch einmal.\r")
                               + e.message()
                         : e.message();
        }
    }
    if (!fehler.isEmpty()) {
        // Nothing was written: the lists keep their entries and stay changed.
        for (clAbschnWertFooList *liste : geaendert)
            liste->setModified(true);
        fehlerZeigen(QStringLiteral("Die Daten konnten nicht gespeichert werden. Ihre Eingaben bleiben erhalten."), fehler);
        return false;
    }
    try {
        m_abschnittVersion = id > 0 ? m_dm.AbschnittVersion(id) : -1;
    } catch (const DbError &) {
    }
    // The water body's main data goes in a short transaction of its own, and
    // only when it changed: two surveyors saving sections of the same river
    // must not lock each other out through the shared water-body row.
    if (id > 0 && gewaesserHauptDatenGeaendert()) {
        try {
            ScopedTransaction t(m_dm.RAVODB_Database);
            gewaesserHauptDatenSchreiben();
            t.commit();
        } catch (const DbError &e) {
            fehlerZeigen(QStringLiteral("Der Abschnitt ist gespeichert, die Gewässerdaten (Ergänzungsblatt) aber nicht.\r"
                                        "Bitte speichern Sie in einem Moment noch einmal."),
                         e.message());
        }
    }
    return true;
}

bool TravoGsgkMainForm::gewaesserHauptDatenGeaendert() const
{
    const DataSet &g = m_gewModel->dataSet();
    if (g.recNo() < 0)
        return false;
    const int lageL = Bitmenge(m_lageLinks, 3);
    const int lageR = Bitmenge(m_lageRechts, 3);
    const int nutzung = Bitmenge(m_nutzung, 5);
    return g.fieldInt(QStringLiteral("LAGELINKS")) != lageL || g.fieldInt(QStringLiteral("LAGERECHTS")) != lageR
        || g.fieldInt(QStringLiteral("NUTZUNG")) != nutzung
        || g.fieldInt(QStringLiteral("GROESSENKL")) != m_groessenklasse->currentIndex()
        || g.fieldInt(QStringLiteral("GEWTYP")) != m_gewaessertyp->currentIndex()
        || g.field(QStringLiteral("DATUMERHBG")).toDate() != m_erhebungsdatum->date()
        || g.fieldString(QStringLiteral("TKBLATTNR")) != m_tkBlatt->text()
        || g.fieldInt(QStringLiteral("RDL")) != (m_verrohrt->isChecked() ? 1 : 0)
        || g.fieldString(QStringLiteral("ERGAENZALLG")) != m_gewErgaenzAllg->toPlainText()
        || g.fieldString(QStringLiteral("ERGAENZPOT")) != m_gewErgaenzPot->toPlainText()
        || g.fieldInt(QStringLiteral("POTENTIAL")) != std::max(0, m_gewPotential->checkedId());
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
    int neu = -1;
    try {
        neu = m_dm.NeueAbschnittId();
        ScopedTransaction t(m_dm.RAVODB_Database);
        m_dm.ZeilenKopieren(QStringLiteral("GSKGEWPARTS"), QStringLiteral("GSKGEWPARTS"), QStringLiteral("ID"), neu,
                            QStringLiteral("select * from GSKGEWPARTS where ID = :ID"), {{QStringLiteral("ID"), quelle}});
        t.commit();
    } catch (const DbError &e) {
        fehlerZeigen(QStringLiteral("Der Abschnitt konnte nicht geklont werden."), e.message());
        return -1;
    }
    speichern(false);
    if (!m_dm.AbschnittWerteKopieren(quelle, neu))
        Messages::error(QStringLiteral("Die Parameter des Abschnitts konnten nicht in die Kopie übernommen werden."));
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
