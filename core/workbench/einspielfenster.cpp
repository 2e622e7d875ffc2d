/*
 * Runs the import dialog for a delivered package in three steps. planen opens the package into its
 * own data module and asks Einspielung for a plan. berichtZeigen fills the findings and items
 * tables from the resulting LieferBericht. einspielen performs the import, with progress callbacks
 * between water bodies. m_bericht is shared by the display, the filter and the save step, and
 * einspielen does nothing until a successful planen has set m_paket.
 */
#include "core/workbench/einspielfenster.h"

#include "core/platform/messageservice.h"
#include "core/store/lieferpaket.h"
#include "core/store/ravodb_datamodule.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Builds a read-only table with whole-row selection, no row numbers and one column per header
// label.
QTableWidget *tabelle(const QStringList &kopf, QWidget *parent)
{
    auto *t = new QTableWidget(0, int(kopf.size()), parent);
    t->setHorizontalHeaderLabels(kopf);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Each cell also carries its text as a tooltip, so text cut off in a narrow column can still be
// read.
void zelle(QTableWidget *t, int zeile, int spalte, const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setToolTip(text);
    t->setItem(zeile, spalte, item);
}

} // namespace

EinspielFenster::EinspielFenster(TRAVODB_DataModule &amt, QWidget *parent) : QDialog(parent), m_amt(amt)
{
    setWindowTitle(QStringLiteral("Lieferung einspielen"));
    auto *layout = new QVBoxLayout(this);

    auto *wahl = new QHBoxLayout;
    wahl->addWidget(new QLabel(QStringLiteral("Paket:"), this));
    m_datei = new QLineEdit(this);
    wahl->addWidget(m_datei, 1);
    auto *durchsuchen = new QPushButton(QStringLiteral("Durchsuchen …"), this);
    wahl->addWidget(durchsuchen);
    m_pruefen = new QPushButton(QStringLiteral("Prüfen"), this);
    wahl->addWidget(m_pruefen);
    layout->addLayout(wahl);

    auto *archiv = new QHBoxLayout;
    m_sichern = new QCheckBox(QStringLiteral("Bisherigen Stand ersetzter Abschnitte im Archiv sichern:"), this);
    m_archiv = new QSpinBox(this);
    // The spin box stays disabled until m_sichern is checked; the toggled connection below
    // switches it on and off.
    m_archiv->setRange(0, 999999);
    m_archiv->setEnabled(false);
    archiv->addWidget(m_sichern);
    archiv->addWidget(m_archiv);
    archiv->addStretch(1);
    layout->addLayout(archiv);

    m_zusammenfassung = new QLabel(this);
    m_zusammenfassung->setWordWrap(true);
    layout->addWidget(m_zusammenfassung);

    auto *teilung = new QSplitter(Qt::Vertical, this);
    m_befunde = tabelle({QStringLiteral("Gewässer"), QStringLiteral("Abschnitt"), QStringLiteral("Befund"),
                         QStringLiteral("Beschreibung"), QStringLiteral("lehnt ab")},
                        teilung);
    auto *postenTeil = new QWidget(teilung);
    auto *postenLayout = new QVBoxLayout(postenTeil);
    postenLayout->setContentsMargins(0, 0, 0, 0);
    m_nurAenderungen = new QCheckBox(QStringLiteral("nur Konflikte und Änderungen"), postenTeil);
    // The box is checked at start, so filtern hides unchanged items right after the first plan.
    m_nurAenderungen->setChecked(true);
    postenLayout->addWidget(m_nurAenderungen);
    m_posten = tabelle({QStringLiteral("Gewässer"), QStringLiteral("Gegenstand"), QStringLiteral("Ergebnis"),
                        QStringLiteral("Grund"), QStringLiteral("Unterschiede (Amt → Paket)")},
                       postenTeil);
    m_posten->setWordWrap(true);
    postenLayout->addWidget(m_posten, 1);
    teilung->addWidget(m_befunde);
    teilung->addWidget(postenTeil);
    layout->addWidget(teilung, 1);

    m_fortschritt = new QProgressBar(this);
    m_fortschritt->setVisible(false);
    layout->addWidget(m_fortschritt);

    auto *knoepfe = new QHBoxLayout;
    m_einspielen = new QPushButton(QStringLiteral("Einspielen"), this);
    m_abbrechenKnopf = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_speichern = new QPushButton(QStringLiteral("Bericht speichern …"), this);
    auto *schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    m_einspielen->setEnabled(false);
    m_abbrechenKnopf->setEnabled(false);
    m_speichern->setEnabled(false);
    knoepfe->addWidget(m_einspielen);
    knoepfe->addWidget(m_abbrechenKnopf);
    knoepfe->addStretch(1);
    knoepfe->addWidget(m_speichern);
    knoepfe->addWidget(schliessen);
    layout->addLayout(knoepfe);

    connect(durchsuchen, &QPushButton::clicked, this, &EinspielFenster::waehlen);
    connect(m_pruefen, &QPushButton::clicked, this, &EinspielFenster::planen);
    connect(m_einspielen, &QPushButton::clicked, this, &EinspielFenster::einspielen);
    connect(m_abbrechenKnopf, &QPushButton::clicked, this, &EinspielFenster::abbrechen);
    connect(m_speichern, &QPushButton::clicked, this, &EinspielFenster::speichernFragen);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_sichern, &QCheckBox::toggled, m_archiv, &QWidget::setEnabled);
    connect(m_nurAenderungen, &QCheckBox::toggled, this, &EinspielFenster::filtern);
    // Any edit of the package path disables Einspielen, so the package has to be planned again
    // before it can be imported.
    connect(m_datei, &QLineEdit::textChanged, this, [this] { m_einspielen->setEnabled(false); });

    // The permission check runs inside Lieferpaket::ausfuehren. If that call returns false, m_darf
    // is forced to false and the dialog only offers the check.
    if (!Lieferpaket::ausfuehren([this] { m_darf = Lieferpaket::darfEinspielen(m_amt); }))
        m_darf = false;
    if (!m_darf)
        m_zusammenfassung->setText(QStringLiteral("Lieferungen einspielen dürfen nur Verwalter (Rolle FLUV_VERWALTEN); "
                                                  "das Paket kann hier nur geprüft werden."));
    resize(900, 600);
}

EinspielFenster::~EinspielFenster() = default;

void EinspielFenster::setPaket(const QString &datei)
{
    m_datei->setText(datei);
}

// Picking a file plans it at once. A cancelled file dialog returns an empty string and changes
// nothing.
void EinspielFenster::waehlen()
{
    const QString datei = QFileDialog::getOpenFileName(this, QStringLiteral("Lieferpaket wählen"), m_datei->text(),
                                                       QStringLiteral("Lieferpakete (*.fdb);;Alle Dateien (*)"));
    if (!datei.isEmpty()) {
        setPaket(datei);
        planen();
    }
}

bool EinspielFenster::planen()
{
    // Both buttons go off first, so a failed plan never leaves an older report importable or
    // savable.
    m_einspielen->setEnabled(false);
    m_speichern->setEnabled(false);
    const QString datei = m_datei->text().trimmed();
    // A missing path is reported here and stops planning. A symbolic link is let through to the
    // open step even when its target is missing.
    if (!QFileInfo::exists(datei) && !QFileInfo(datei).isSymLink()) {
        Messages::error(QStringLiteral("Das Paket %1 gibt es nicht.").arg(datei));
        return false;
    }
    // The old package is dropped before the new one is opened, so after any failure m_paket is
    // empty and einspielen refuses to run.
    m_paket.reset();
    const auto nichtLesbar = [&](const Fehler &f) {
        m_paket.reset();
        Messages::error(QStringLiteral("Das Paket %1 kann nicht gelesen werden.\n%2").arg(datei, f.text));
        return false;
    };
    // The package is opened into a local module, which is moved into m_paket only after it opened
    // successfully.
    auto paket = std::make_unique<TRAVODB_DataModule>();
    if (const Ergebnis<void> geoeffnet = Lieferpaket::paketOeffnen(*paket, datei); !geoeffnet)
        return nichtLesbar(geoeffnet.fehler());
    m_paket = std::move(paket);
    // The plan compares the office database m_amt with the package. If planning fails, nichtLesbar
    // also clears m_paket.
    Ergebnis<LieferBericht> geplant = Einspielung(m_amt, *m_paket).planen();
    if (!geplant)
        return nichtLesbar(geplant.fehler());
    m_bericht = std::move(geplant).wert();
    berichtZeigen();
    // Importing needs both the permission and an empty abgelehnt. A non-empty abgelehnt is the
    // text shown in place of the summary.
    m_einspielen->setEnabled(m_darf && m_bericht.abgelehnt.isEmpty());
    m_speichern->setEnabled(true);
    return true;
}

bool EinspielFenster::einspielen()
{
    // Refuses when no package is planned or while an import is already running. The running check
    // also guards against re-entry through the processEvents calls in the callbacks.
    if (!m_paket || m_laeuft)
        return false;
    // For example, 3 new and 5 replaced items give 8 in the question; conflicts are counted
    // separately and are left unchanged.
    const int aenderungen = m_bericht.anzahl(LieferAktion::Neu) + m_bericht.anzahl(LieferAktion::Ersetzt);
    if (!Messages::question(QStringLiteral("%1 Abschnitte, Gewässer und Objekte werden neu angelegt oder ersetzt, "
                                           "%2 Konflikte bleiben unverändert. Jetzt einspielen?")
                                .arg(aenderungen)
                                .arg(m_bericht.anzahl(LieferAktion::Konflikt)),
                            MsgButton::Nein))
        return false;
    EinspielOptionen optionen;
    // archivSichern is set to the spin-box number only when the box is checked; otherwise it keeps
    // EinspielOptionen's default.
    if (m_sichern->isChecked())
        optionen.archivSichern = m_archiv->value();
    // Updates the detail text for each water body. User input is excluded here, so no click is
    // handled in the middle of a water body.
    optionen.fortschritt = [this](const QString &gewNr, int abschnitte) {
        m_fortschritt->setFormat(QStringLiteral("Gewässer %1: %2 Abschnitte (%p %)").arg(gewNr).arg(abschnitte));
        // Shown, not cancellable: a water body goes in whole or not at all.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Flags and buttons change before the call. Prüfen is switched off so that a new plan cannot
    // replace m_paket during the import, and Abbrechen is switched on.
    m_laeuft = true;
    m_abbrechen = false;
    m_einspielen->setEnabled(false);
    m_pruefen->setEnabled(false);
    m_abbrechenKnopf->setEnabled(true);
    m_fortschritt->setVisible(true);
    // Called between water bodies. It sets the bar from fertig and gesamt and lets pending clicks
    // run. Once abbrechen has set m_abbrechen, it returns false, which stops the import before the
    // next water body.
    const auto weiter = [this](int fertig, int gesamt, const QString &gewNr) {
        m_fortschritt->setRange(0, gesamt);
        m_fortschritt->setValue(fertig);
        m_fortschritt->setFormat(QStringLiteral("Gewässer %1 (%p %)").arg(gewNr));
        // The only chance for "Abbrechen" to be clicked: between water bodies.
        QCoreApplication::processEvents();
        return !m_abbrechen;
    };
    // A fresh Einspielung is built over the same two modules that planen used.
    Ergebnis<LieferBericht> eingespielt = Einspielung(m_amt, *m_paket).einspielen(optionen, weiter);
    const bool ok = eingespielt.ok();
    // On failure m_bericht keeps the plan, so the tables go on showing it, and the error text
    // comes from the result.
    if (ok)
        m_bericht = std::move(eingespielt).wert();
    else
        Messages::error(QStringLiteral("Das Einspielen wurde unterbrochen.\n%1").arg(eingespielt.text()));
    // The controls are restored after both success and failure.
    m_laeuft = false;
    m_fortschritt->setVisible(false);
    m_abbrechenKnopf->setEnabled(false);
    m_pruefen->setEnabled(true);
    if (ok)
        berichtZeigen();
    // Returns true only when the import went through and the final report rejects nothing.
    return ok && m_bericht.abgelehnt.isEmpty();
}

void EinspielFenster::berichtZeigen()
{
    const LieferBericht &b = m_bericht;
    // When the report has a rejection, the label shows only that text; otherwise it shows the
    // report's first line followed by the summary.
    m_zusammenfassung->setText(b.abgelehnt.isEmpty() ? b.zeilen().first() + QLatin1Char('\n') + b.zusammenfassung()
                                                     : b.abgelehnt);
    m_befunde->setRowCount(int(b.befunde.size()));
    for (int i = 0; i < int(b.befunde.size()); ++i) {
        const Befund &f = b.befunde[size_t(i)];
        zelle(m_befunde, i, 0, f.gewNr);
        // The section cell is filled only for a positive id. For example, id 12 running from 0 to
        // 350 reads "12 (0–350)"; other findings leave the cell blank.
        zelle(m_befunde, i, 1, f.abschnittId > 0 ? QStringLiteral("%1 (%2–%3)").arg(f.abschnittId).arg(f.von).arg(f.bis)
                                                 : QString());
        zelle(m_befunde, i, 2, befundArtText(f.art));
        // A finding tied to a parameter gets the parameter name and a colon in front of its text.
        zelle(m_befunde, i, 3, f.parameter.isEmpty() ? f.text : f.parameter + QStringLiteral(": ") + f.text);
        zelle(m_befunde, i, 4, befundLehntAb(f.art) ? QStringLiteral("ja") : QStringLiteral("nein"));
    }
    m_posten->setRowCount(int(b.posten.size()));
    for (int i = 0; i < int(b.posten.size()); ++i) {
        const LieferPosten &p = b.posten[size_t(i)];
        // The column indices come from the Spalte enum, so the header order and the filling stay
        // in step.
        zelle(m_posten, i, SpGewaesser, p.gewNr);
        zelle(m_posten, i, SpGegenstand, p.gegenstand);
        zelle(m_posten, i, SpAktion, lieferAktionText(p.aktion));
        zelle(m_posten, i, SpGrund, p.grund);
        zelle(m_posten, i, SpUnterschiede, p.unterschiede.join(QLatin1Char('\n')));
    }
    // Applies the "nur Konflikte und Änderungen" filter again to the freshly filled rows.
    filtern();
}

void EinspielFenster::filtern()
{
    const bool nurAenderungen = m_nurAenderungen->isChecked();
    // The loop is bounded by both the report and the table, so a size mismatch never indexes past
    // either. With the box unchecked, every row is shown again.
    for (int i = 0; i < int(m_bericht.posten.size()) && i < m_posten->rowCount(); ++i)
        m_posten->setRowHidden(i, nurAenderungen && !LieferBericht::zeigen(m_bericht.posten[size_t(i)].aktion));
    m_posten->resizeColumnsToContents();
    // Every line of a difference visible, the last column as wide as the window allows.
    m_posten->resizeRowsToContents();
}

bool EinspielFenster::speichern(const QString &datei)
{
    QString fehler;
    // Writes the report as a workbook. On failure the writer's message is shown and false is
    // returned.
    if (!LieferberichtArbeitsmappeSchreiben(datei, m_bericht, &fehler)) {
        Messages::error(fehler);
        return false;
    }
    return true;
}

void EinspielFenster::speichernFragen()
{
    const QString datei = QFileDialog::getSaveFileName(this, QStringLiteral("Bericht speichern"), QString(),
                                                       QStringLiteral("Excel-Arbeitsmappe (*.xlsx)"));
    // A cancelled save dialog returns an empty name and writes nothing.
    if (!datei.isEmpty())
        speichern(datei);
}
