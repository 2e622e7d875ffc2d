// Editing in the workbench: water bodies and sections, save and discard,
// the parameter clipboard, cloning and the batch recomputation.
#include "core/workbench/gsk_mainform.h"

#include "core/assessment/gsk_stddefs.h"
#include "core/platform/messageservice.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/abschnittergaenzung.h"
#include "core/workbench/abschnittkopf.h"
#include "core/workbench/auswahlgruppe.h"
#include "core/workbench/gewaessernummerfrage.h"
#include "core/workbench/gsk_form_gew_abschnitt.h"
#include "core/workbench/gsk_texte.h"
#include "core/workbench/neuberechnungslauf.h"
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

#include <utility>

namespace {

void fehlerZeigen(const QString &was, const QString &meldung)
{
    Messages::error(was + QLatin1Char('\r') + meldung);
}

// Holds back the error boxes of a batch: a failing save and the reloads after
// it (lists, section, photos) would each show one while the connection is
// down. The batch shows what it collected as one box at its end; questions
// and other boxes go through unchanged.
class FehlerSammler : public MessageService
{
public:
    FehlerSammler() : m_weiter(MessageService::current()), m_scope(this) {}

    MsgButton show(const MessageRequest &request) override
    {
        if (request.kind != MsgKind::Fehler)
            return m_weiter.show(request);
        m_fehler << request.text;
        return escapeAnswer(request.buttons);
    }
    std::optional<QString> input(const InputRequest &request) override { return m_weiter.input(request); }

    const QStringList &fehler() const { return m_fehler; }

private:
    MessageService &m_weiter;
    ScopedMessageService m_scope;
    QStringList m_fehler;
};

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
        m_dm.AbschnittStrucLesen(StrucTeil::Gewaesser, rec, m_gewModel->dataSet());
    if (m_abschnModel->dataSet().recNo() >= 0) {
        typGsgkAbschnittStruc abschnitt;
        m_dm.AbschnittStrucLesen(StrucTeil::Abschnitt, abschnitt, m_abschnModel->dataSet());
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
    Tabelle &a = m_abschnModel->dataSet();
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
    m_dm.AbschnittStrucLesen(StrucTeil::Gewaesser, rec, m_gewModel->dataSet());
    const QString schluessel = rec.GewNr;
    if (GewAbschnittDialog(0, rec, this)) {
        // The key stays the water number that was edited.
        rec.GewNr = schluessel;
        const auto ausgang = mitStandPruefung([&](GeladeneVersion v) { return m_dm.GewaesserAendern(rec, v); },
                                              gewaesserVersion(),
                                              QStringLiteral("Wollen Sie dessen Änderungen mit Ihren Angaben überschreiben?"));
        if (!ausgang)
            fehlerZeigen(QStringLiteral("Das Gewässer konnte nicht gespeichert werden."), ausgang.text());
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
    const Ergebnis<void> angelegt = m_dm.GewaesserAnlegen(rec);
    if (!angelegt)
        fehlerZeigen(QStringLiteral("Das Gewässer ") + rec.GewNr + QStringLiteral(" konnte nicht angelegt werden."),
                     angelegt.text());
    listenNeuLaden(0, m_abschnittId);
    return angelegt.ok();
}

void TravoGsgkMainForm::GewaesserNummerAendernClick()
{
    if (m_gewNr.isEmpty())
        return;
    if (!aenderungenSichern(Umfang::Gewaesser))
        return;
    const QString alt = m_gewNr;
    const std::optional<QString> neu = NeueGewaesserNummerErfragen(alt);
    if (!neu)
        return;
    const auto ausgang = mitStandPruefung([&](GeladeneVersion v) { return m_dm.GewaesserUmbenennen(alt, *neu, v); },
                                          gewaesserVersion(), QStringLiteral("Wollen Sie es trotzdem umbenennen?"));
    if (!ausgang || *ausgang != Schreibausgang::Geschrieben) {
        if (!ausgang)
            fehlerZeigen(QStringLiteral("Die neue Nummer konnte nicht vergeben werden"), ausgang.text());
        GewaesserNeuLaden(alt);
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
    const QString gewNr = m_gewNr;
    const auto ausgang = mitStandPruefung([&](GeladeneVersion v) { return m_dm.GewaesserEntfernen(gewNr, v); },
                                          gewaesserVersion(), QStringLiteral("Wollen Sie es trotzdem löschen?"));
    if (!ausgang)
        Messages::error(ausgang.text());
    GewaesserNeuLaden(ausgang && *ausgang == Schreibausgang::Geschrieben ? QString() : gewNr);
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
        const auto ausgang = mitStandPruefung([&](GeladeneVersion v) { return m_dm.AbschnittAendern(rec, v); },
                                              abschnittVersion(),
                                              QStringLiteral("Wollen Sie dessen Änderungen mit Ihren Angaben überschreiben?"));
        if (!ausgang)
            fehlerZeigen(QStringLiteral("Der Abschnitt konnte nicht gespeichert werden."), ausgang.text());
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
    m_dm.AbschnittStrucLesen(StrucTeil::Gewaesser, rec, m_gewModel->dataSet());
    if (!GewAbschnittDialog(3, rec, this)) {
        AbschnittListeNeuLaden(m_abschnittId);
        return false;
    }
    rec.AbschnittId = 0;
    const Ergebnis<void> angelegt = m_dm.AbschnittAnlegen(rec);
    if (!angelegt)
        fehlerZeigen(QStringLiteral("Der Abschnitt konnte nicht angelegt werden."), angelegt.text());
    // The section that was current stays current.
    AbschnittListeNeuLaden(m_abschnittId);
    return angelegt.ok();
}

void TravoGsgkMainForm::AbschnittLoeschen()
{
    if (m_abschnittId == 0)
        return;
    if (!Messages::question(QStringLiteral("aktuellen Abschnitt löschen?")))
        return;
    // Only the section list is read anew: typed supplement text of the water body stays.
    const int id = m_abschnittId;
    const auto ausgang = mitStandPruefung([&](GeladeneVersion v) { return m_dm.AbschnittEntfernen(id, v); },
                                          abschnittVersion(), QStringLiteral("Wollen Sie ihn trotzdem löschen?"));
    if (!ausgang)
        fehlerZeigen(QStringLiteral("Der Abschnitt konnte nicht gelöscht werden."), ausgang.text());
    AbschnittListeNeuLaden(ausgang && *ausgang == Schreibausgang::Geschrieben ? 0 : id);
}

typGewaesserHauptDaten TravoGsgkMainForm::gewaesserHauptDaten() const
{
    // The header controls show the current section's values; the water body's row receives those.
    typGewaesserHauptDaten d = m_abschnittKopf->kopf();
    const typErgaenzung blatt = m_ergaenzungsBlatt->ergaenzung();
    d.ErgaenzAllg = blatt.allgemein;
    d.ErgaenzPot = blatt.potentialText;
    d.Potential = blatt.potential;
    return d;
}

GeladeneVersion TravoGsgkMainForm::gewaesserVersion() const
{
    const Tabelle &g = m_gewModel->dataSet();
    if (g.recNo() < 0 || g.fieldIndex(QStringLiteral("ROWVERSION")) < 0)
        return std::nullopt;
    return g.fieldInt(QStringLiteral("ROWVERSION"));
}

GeladeneVersion TravoGsgkMainForm::abschnittVersion() const
{
    return m_abschnittGeladen && m_abschnittVersion >= 0 ? GeladeneVersion(m_abschnittVersion) : std::nullopt;
}

Ergebnis<TravoGsgkMainForm::Schreibausgang>
TravoGsgkMainForm::mitStandPruefung(const std::function<Ergebnis<void>(GeladeneVersion)> &schreiben,
                                    GeladeneVersion geladen, const QString &frage)
{
    const Ergebnis<void> erster = schreiben(geladen);
    if (erster)
        return Schreibausgang::Geschrieben;
    switch (erster.art()) {
    case FehlerArt::Geloescht:
        Messages::error(erster.text() + QStringLiteral("\rDie Listen werden neu geladen."));
        return Schreibausgang::Verworfen;
    case FehlerArt::Geaendert: {
        if (!Messages::question(erster.text() + QLatin1Char('\r') + frage
                                    + QStringLiteral("\r(Nein: die gespeicherten Daten werden neu geladen, Ihre Angaben verworfen.)"),
                                MsgButton::Nein))
            return Schreibausgang::Verworfen;
        const Ergebnis<void> zweiter = schreiben(std::nullopt);
        if (!zweiter)
            return zweiter.fehler();
        return Schreibausgang::Geschrieben;
    }
    default:
        return erster.fehler();
    }
}

bool TravoGsgkMainForm::speichern(bool nachfragen, bool *uebersprungen)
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
        if (!gewaesserHauptDatenGeaendert())
            return true;
        const QString gewNr = m_gewNr;
        const typGewaesserHauptDaten daten = gewaesserHauptDaten();
        const auto ausgang = mitStandPruefung(
            [&](GeladeneVersion v) -> Ergebnis<void> {
                const Ergebnis<int> geschrieben = m_dm.GewaesserHauptDatenSchreiben(gewNr, daten, v);
                if (!geschrieben)
                    return geschrieben.fehler();
                return {};
            },
            nachfragen ? gewaesserVersion() : std::nullopt,
            QStringLiteral("Wollen Sie dessen Änderungen mit den Gewässerdaten dieses Fensters überschreiben?"));
        if (!ausgang) {
            fehlerZeigen(fehlerAnfang, fehlerText(ausgang.fehler()));
            return false;
        }
        if (*ausgang == Schreibausgang::Verworfen) {
            GewaesserNeuLaden(gewNr);
            return false;
        }
        m_geschriebenesGewaesser = gewNr;
        return true;
    };

    if (id == 0)
        // Only the water body's own data can have changed.
        return gewaesserSchreiben(nichtGespeichert);

    const typErgaenzung ergaenzung = m_abschnittErgaenzung->ergaenzung();
    const bool pruefen = nachfragen || uebersprungen;
    Ergebnis<int> status = m_dm.AbschnittSpeichern(id, pruefen ? GeladeneVersion(m_abschnittVersion) : std::nullopt,
                                                   *m_auswertung, ergaenzung.potentialText, ergaenzung.potential);
    const bool fremdGespeichert = !status && status.art() == FehlerArt::Geaendert;
    const bool geloescht = !status && status.art() == FehlerArt::Geloescht;
    if (uebersprungen && (fremdGespeichert || geloescht)) {
        *uebersprungen = true;
        return false;
    }
    if (geloescht) {
        Messages::error(QStringLiteral("Der Abschnitt wurde inzwischen von einem anderen Benutzer gelöscht.\r"
                                       "Ihre Eingaben wurden nicht gespeichert."));
        return false;
    }
    if (fremdGespeichert) {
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
        status = m_dm.AbschnittSpeichern(id, std::nullopt, *m_auswertung, ergaenzung.potentialText, ergaenzung.potential);
    }
    if (!status) {
        fehlerZeigen(nichtGespeichert, fehlerText(status.fehler()));
        return false;
    }
    m_abschnittVersion = *status;
    // The batch only recomputes: the header shows each section's own stored
    // values, so writing them into the shared water-body row would just
    // make it flip between sections and lock out colleagues.
    if (uebersprungen)
        return true;
    // The water body's main data goes in a short transaction of its own, and
    // only when it changed: two surveyors saving sections of the same river
    // must not lock each other out through the shared water-body row.
    gewaesserSchreiben(QStringLiteral("Der Abschnitt ist gespeichert, die Gewässerdaten (Ergänzungsblatt) aber nicht.\r"
                                      "Bitte speichern Sie in einem Moment noch einmal."));
    return true;
}

bool TravoGsgkMainForm::gewaesserHauptDatenGeaendert() const
{
    const Tabelle &g = m_gewModel->dataSet();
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
    gespeichertesAuffrischen(id);
    return true;
}

void TravoGsgkMainForm::gespeichertesAuffrischen(int abschnittId)
{
    const QString gewNr = std::exchange(m_geschriebenesGewaesser, QString());
    // A river of thousands of sections keeps its lists: only the rows the
    // save wrote are read again. Anything unexpected (a row gone, another
    // shape) falls back to reopening the lists.
    bool ok = true;
    // The move that asked to save may have shown another water body by now.
    if (abschnittId > 0 && m_abschnModel->dataSet().find(QStringLiteral("ID"), abschnittId) >= 0) {
        const Ergebnis<AbschnittZeilen> zeilen = m_dm.AbschnittZeilenLesen(abschnittId);
        ok = zeilen && m_abschnModel->replaceRow(QStringLiteral("ID"), zeilen->liste)
             && m_uebersichtModel->replaceRow(QStringLiteral("ID"), zeilen->uebersicht);
    }
    const bool gewaesserGezeigt = !gewNr.isEmpty() && gewNr == m_gewNr;
    if (ok && gewaesserGezeigt) {
        const Ergebnis<Tabelle> zeile = m_dm.GewaesserZeileLesen(gewNr);
        ok = zeile && m_gewModel->replaceRow(QStringLiteral("GEWNR"), *zeile);
    }
    if (!ok) {
        listenNeuLaden(0, abschnittId);
        return;
    }
    if (gewaesserGezeigt)
        gewaesserZeileZeigen();
    // The shown section as stored now, as after choosing it.
    if (abschnittId > 0 && abschnittId == m_abschnittId && m_abschnModel->dataSet().fieldInt(QStringLiteral("ID")) == abschnittId)
        AbschnittWechsel();
}

void TravoGsgkMainForm::GewaesserHauptDatenAusDbHolen()
{
    // What was loaded from the water-body row, or saved since.
    m_ergaenzungsBlatt->anzeigen(m_geladen.gewaesser);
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
    return m_abschnittErgaenzung->ergaenzung() != m_geladen.abschnitt;
}

bool TravoGsgkMainForm::ergaenzungsblattGeaendert() const
{
    if (m_gewNr.isEmpty())
        return false;
    return m_ergaenzungsBlatt->ergaenzung() != m_geladen.gewaesser;
}

void TravoGsgkMainForm::eingabenAlsGeladenMerken()
{
    m_geladen.gewaesser = m_ergaenzungsBlatt->ergaenzung();
    m_geladen.abschnitt = m_abschnittErgaenzung->ergaenzung();
}

void TravoGsgkMainForm::aenderungenVergessen(Umfang umfang)
{
    for (auto &[typ, grid] : grids)
        grid->liste()->cancelEdit();
    for (clAbschnWertFooList *liste : m_auswertung->listen())
        liste->setModified(false);
    m_abschnittErgaenzung->anzeigen(m_geladen.abschnitt);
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
        const int gespeichert = m_abschnittId;
        auto neuLaden = [this, gespeichert] { gespeichertesAuffrischen(gespeichert); };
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
    const int quelle = m_gemerkteId;
    const int ziel = m_abschnittId;
    const auto ausgang =
        mitStandPruefung([&](GeladeneVersion v) { return m_dm.AbschnittWerteKopieren(quelle, ziel, v); }, abschnittVersion(),
                         QStringLiteral("Wollen Sie dessen Werte trotzdem durch die kopierten ersetzen?"));
    if (!ausgang)
        fehlerZeigen(QStringLiteral("Die Parameter konnten nicht kopiert werden."), ausgang.text());
    // Load what is stored now, then store it with its new results.
    AbschnittLaden();
    if (ausgang && *ausgang == Schreibausgang::Geschrieben)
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
    // The source's pending entries first, so the copy carries them; a
    // colleague's save of the source meanwhile is asked about, as on saving.
    if (!speichern(true)) {
        listenNeuLaden(0, quelle);
        return -1;
    }
    const Ergebnis<int> neu = m_dm.AbschnittKlonen(quelle);
    if (!neu) {
        fehlerZeigen(QStringLiteral("Der Abschnitt konnte nicht geklont werden."), neu.text());
        return -1;
    }
    // The water body is shown anew from its first section.
    listenNeuLaden(0, 0);
    return *neu;
}

int TravoGsgkMainForm::AlleAbschnitteNeuRechnen()
{
    if (!NeuberechnungsLauf::bestaetigt(m_gewNr, m_gewName, m_abschnModel->rowCount()))
        return 0;
    // The run reads the stored sections: pending entries are saved first.
    if (!aenderungenSichern(Umfang::Gewaesser))
        return 0;
    if (m_abschnModel->rowCount() == 0)
        return 0;
    NeuberechnungsLauf lauf(m_dm, this);
    lauf.ausfuehren(m_gewNr, gewaehlterArchivSchluessel());
    QStringList nachher;
    {
        // Back to the first section, as after choosing the water body. After a
        // lost connection this fails too; its boxes would only repeat the cause.
        FehlerSammler sammler;
        listenNeuLaden(0, 0);
        nachher = sammler.fehler();
    }
    lauf.ergebnisMelden(nachher);
    statusMeldung(lauf.statusText(), 10000);
    return lauf.gespeichert();
}
