#include "core/workbench/gsk_mainform.h"

#include "core/assessment/gsk_scale.h"
#include "core/platform/dialogausfuehrung.h"
#include "core/platform/hilfe.h"
#include "core/platform/messageservice.h"
#include "core/platform/platformdirs.h"
#include "core/platform/schriften.h"
#include "core/session/sitzung.h"
#include "core/session/versionsinfodlgform.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/abschnittergaenzung.h"
#include "core/workbench/abschnittkopf.h"
#include "core/workbench/ausrichtungsflaeche.h"
#include "core/workbench/auswahlgruppe.h"
#include "core/workbench/benutzerlayout.h"
#include "core/workbench/datensatznavigator.h"
#include "core/workbench/einspielfenster.h"
#include "core/workbench/ergebnispanel.h"
#include "core/workbench/ergebnistafel.h"
#include "core/workbench/ergaenzungsblatt.h"
#include "core/workbench/fotoseite.h"
#include "core/workbench/gsk_texte.h"
#include "core/workbench/knopfleiste.h"
#include "core/workbench/kopfleiste.h"
#include "core/workbench/menuesymbole.h"
#include "core/workbench/parameterseite.h"
#include "core/workbench/protokollfenster.h"
#include "core/workbench/statusleiste.h"
#include "core/workbench/wertgrid.h"
#include "core/workbench/zeilenwaechter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char *const kHpNamen[] = {"", "1 - Laufentwicklung", "2 - Längsprofil", "3 - Querprofil", "4 - Sohlenstruktur",
                                "5 - Uferstruktur", "6 - Gewässerumfeld"};
const int kTabReihenfolge[] = {1, 2, 4, 3, 5, 6};

std::vector<int> tabListen(int hp)
{
    switch (hp) {
    case 1: return {110, 120, 130, 140, 131, 141};
    case 2: return {210, 220, 230, 240, 241, 250, 251, 260};
    case 3: return {310, 320, 321, 330, 331, 340, 350};
    case 4: return {410, 420, 430, 440, 441};
    case 5: return {510, 520, 530, 531};
    case 6: return {610, 620, 630};
    default: return {};
    }
}

void hilfeKontext(QWidget *w, int kontext)
{
    w->setProperty("helpContext", kontext);
}

bool istSeparatorSpalte(const QString &feld)
{
    return feld.startsWith(QLatin1String("COLUMN"), Qt::CaseInsensitive)
        || feld.startsWith(QLatin1String("CONSTANT"), Qt::CaseInsensitive);
}

// Overview cells: every result column is filled with its class colour and
// shows the class number when the value is above 0.5.
class UebersichtDelegate : public QStyledItemDelegate
{
public:
    explicit UebersichtDelegate(DataSetModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString feld = m_model->dataSet().columns().value(index.column()).toUpper();
        if (feld == QLatin1String("VON") || feld == QLatin1String("BIS") || feld == QLatin1String("GEWNR")) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const double wert = m_model->dataSet().value(index.row(), index.column()).toDouble();
        const RgbColor farbe = KlassenFarbe(wert);
        const QColor hintergrund(farbe.red, farbe.green, farbe.blue);
        painter->fillRect(option.rect, hintergrund);
        if (wert > 0.5) {
            const int klasse = int_strgindex(wert);
            painter->setPen(klasse == 1 || klasse == 3 || klasse == 7 ? Qt::white : Qt::black);
            painter->drawText(option.rect, Qt::AlignCenter, QString::number(klasse));
        }
        if (option.state & QStyle::State_Selected) {
            painter->setPen(QPen(option.palette.highlight().color(), 2));
            painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
        }
    }

private:
    DataSetModel *m_model;
};

QString datumZeit(const QVariant &v)
{
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? dt.toString(QStringLiteral("dd.MM.yyyy hh:mm")) : QString();
}

} // namespace

TravoGsgkMainForm::TravoGsgkMainForm(TRAVODB_DataModule &dm, const Optionen &optionen, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_optionen(optionen)
{
    setObjectName(QStringLiteral("ravoGsgkMainForm"));
    SchriftenEinrichten();
    // The window's positions and widths were designed for this font.
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    hilfeKontext(this, 5);
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
    Hilfe::einrichten(this, 5);
    // 1. caption
    setWindowTitle(QStringLiteral("Strukturgütekartierung * "));

    // 8. the 33 value lists (before the widgets that show them)
    m_auswertung = std::make_unique<AbschnittAuswertung>(m_dm.AlleKatalogeLaden());
    m_auswertung->setObserver(this);

    oberflaecheAufbauen();

    // 2. archive selector
    ArchivListeNeuLaden();
    // 4. the user's own layout of grids and columns
    {
        QList<QWidget *> editierbar{DBGridGewaesser, DBGridUebersicht, DBGridAbschnitte, m_fotoSeite->FotoGrid};
        for (int typ : AbschnittAuswertung::listenTypen())
            editierbar << grids.at(typ);
        if (auto *splitter = findChild<QSplitter *>(QStringLiteral("SplitterGewaesser")))
            editierbar << splitter;
        m_benutzerLayout = std::make_unique<BenutzerLayout>(this, editierbar, DBGridGewaesser, DBGridAbschnitte);
        const QString meldung = m_benutzerLayout->anwenden();
        if (!meldung.isEmpty())
            statusMeldung(meldung, 15000);
    }
    // 5. state
    m_gewNr.clear();
    m_abschnittId = 0;
    PageControl1->setCurrentIndex(0);
    // 6. moving sections back to the current data is for the archive administrators
    if (QAction *a = aktion(AktionId::AbschnittInAktuelleVerschieben))
        a->setEnabled(istArchivVerwalter() && m_optionen.bearbeitbar);
    // 10. ready; opening the water-body list shows the first water body
    m_gemerktesLabel.clear();
    m_gemerkteId = 0;
    m_bereit = true;
    GewaesserNeuLaden();
}

TravoGsgkMainForm::~TravoGsgkMainForm()
{
    m_auswertung->setObserver(nullptr);
    // The views go first: the models and value lists they show outlive them.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
}

// ---------------------------------------------------------------- layout

void TravoGsgkMainForm::panelFaerben(QLabel *panel, const RgbColor &farbe, const QString &text, bool mitText)
{
    ergebnisPanelFaerben(panel, farbe, text, mitText);
}

QAction *TravoGsgkMainForm::neueAktion(QMenu *menu, AktionId id, bool verfuegbar)
{
    const AktionBeschreibung &b = aktionBeschreibung(id);
    QAction *a = menu->addAction(b.caption());
    a->setEnabled(verfuegbar);
    if (!verfuegbar)
        a->setToolTip(QStringLiteral("In dieser Version noch nicht verfügbar"));
    if (b.bild >= 0)
        a->setIcon(MenueSymbol(b.bild, style()));
    m_aktionen[id] = a;
    return a;
}

QAction *TravoGsgkMainForm::aktion(AktionId id) const
{
    const auto it = m_aktionen.find(id);
    return it == m_aktionen.end() ? nullptr : it->second;
}

QAction *TravoGsgkMainForm::aktion(const QString &caption) const
{
    for (const auto &[id, a] : m_aktionen)
        if (aktionBeschreibung(id).caption() == caption.trimmed())
            return a;
    return nullptr;
}

void TravoGsgkMainForm::menuesAufbauen(QVBoxLayout *layout)
{
    auto *bar = new QMenuBar(this);
    QMenu *system = bar->addMenu(QStringLiteral("System"));
    QAction *anpassen = neueAktion(system, AktionId::DialogAnpassen, true);
    anpassen->setCheckable(true);
    connect(anpassen, &QAction::toggled, this, [this](bool an) {
        if (m_benutzerLayout)
            m_benutzerLayout->dialogAnpassen(an);
    });
    QMenu *einstellungen = system->addMenu(QStringLiteral("Einstellungen "));
    connect(neueAktion(einstellungen, AktionId::EinstellungenSpeichern, true), &QAction::triggered, this, [this] {
        if (m_benutzerLayout && !m_benutzerLayout->speichern())
            Messages::error(QStringLiteral("Die Einstellungen konnten nicht gespeichert werden."));
    });
    connect(neueAktion(einstellungen, AktionId::EinstellungenVerwerfen, true), &QAction::triggered, this, [this] {
        if (m_benutzerLayout)
            m_benutzerLayout->verwerfen();
    });
    system->addSeparator();
    QAction *beenden = neueAktion(system, AktionId::ProgrammBeenden, true);
    connect(beenden, &QAction::triggered, this, &QDialog::reject);
    QMenu *archiv = bar->addMenu(QStringLiteral("Archiv"));
    neueAktion(archiv, AktionId::ArchivVerwalten, false);
    QMenu *pruefung = bar->addMenu(QStringLiteral("Prüfung"));
    connect(neueAktion(pruefung, AktionId::GewaesserPruefen, true), &QAction::triggered, this, [this] { Pruefen(false); });
    connect(neueAktion(pruefung, AktionId::AllePruefen, true), &QAction::triggered, this, [this] { Pruefen(true); });
    pruefung->addSeparator();
    connect(neueAktion(pruefung, AktionId::MitArchivVergleichen, true), &QAction::triggered, this, [this] { MitArchivVergleichen(); });
    neueAktion(pruefung, AktionId::SzenarioAnlegen, false);
    connect(neueAktion(pruefung, AktionId::StatistikZeigen, true), &QAction::triggered, this, [this] { StatistikZeigen(); });
    pruefung->addSeparator();
    connect(neueAktion(pruefung, AktionId::GeoPaketExportieren, true), &QAction::triggered, this, [this] {
        const QString datei = QFileDialog::getSaveFileName(this, QStringLiteral("Bänder als GeoPackage für QGIS"),
                                                           GeoPaketDateiVorschlag(), QStringLiteral("GeoPackage (*.gpkg)"));
        if (!datei.isEmpty())
            GeoPaketExportieren(datei);
    });
    connect(neueAktion(pruefung, AktionId::KarteAlsPdf, true), &QAction::triggered, this, [this] {
        const QString datei = QFileDialog::getSaveFileName(this, QStringLiteral("Karte als PDF"),
                                                           QStringLiteral("gewaesserstrukturkarte-%1.pdf").arg(m_gewNr),
                                                           QStringLiteral("PDF (*.pdf)"));
        if (!datei.isEmpty())
            KarteAlsPdf(datei);
    });
    pruefung->addSeparator();
    connect(neueAktion(pruefung, AktionId::AenderungsprotokollZeigen, true), &QAction::triggered, this,
            [this] { ProtokollFenster::oeffnen(m_dm, m_gewNr, this); });
    // A delivery may replace the shown sections: entries first, the lists anew after.
    connect(neueAktion(pruefung, AktionId::LieferungEinspielen, true), &QAction::triggered, this, [this] {
        if (!aenderungenSichern(Umfang::Gewaesser))
            return;
        EinspielFenster fenster(m_dm, this);
        DialogAusfuehren(fenster);
        // Back on the section shown before, unless the delivery took it away.
        listenNeuLaden(0, m_abschnittId);
    });
    QMenu *info = bar->addMenu(QStringLiteral("Info"));
    // The menu opens the window's own topic, whatever control has the focus; F1 asks the control.
    connect(neueAktion(info, AktionId::Hilfe, true), &QAction::triggered, this, [this] { Hilfe::zeigen(5, this); });
    connect(neueAktion(info, AktionId::Ueber, true), &QAction::triggered, this,
            [this] { TVersionsInfoDlgForm::Anzeigen(PlatformDirs::coreLibraryPath(), this); });
    layout->setMenuBar(bar);
}

void TravoGsgkMainForm::oberflaecheAufbauen()
{
    auto *haupt = new QVBoxLayout(this);
    haupt->setContentsMargins(4, 0, 4, 0);
    haupt->setSpacing(3);
    menuesAufbauen(haupt);

    auto *kopf = new KopfLeiste(this);
    HeaderBand = kopf->HeaderBand;
    GewNrAbschnLabel = kopf->GewNrAbschnLabel;
    DBlookupCbBoxUSEDHISTKEYS = kopf->DBlookupCbBoxUSEDHISTKEYS;
    connect(DBlookupCbBoxUSEDHISTKEYS, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index != m_archivIndex && !aenderungenSichern(Umfang::Gewaesser, true)) {
            QSignalBlocker b(DBlookupCbBoxUSEDHISTKEYS);
            DBlookupCbBoxUSEDHISTKEYS->setCurrentIndex(m_archivIndex);
            return;
        }
        m_archivIndex = index;
        GewaesserWechsel();
    });
    haupt->addWidget(kopf);

    // Group box with the pages and the buttons.
    auto *gruppe = new QGroupBox(this);
    auto *gruppenLayout = new QVBoxLayout(gruppe);
    gruppenLayout->setContentsMargins(2, 2, 2, 2);
    PageControl1 = new QTabWidget(gruppe);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    hilfeKontext(PageControl1, 600);
    PageControl1->addTab(gewaesserSeiteAufbauen(), QStringLiteral("Gewässer"));
    for (int hp : kTabReihenfolge) {
        auto *seite = new ParameterSeite(hp, tabListen(hp), *m_auswertung);
        grids.insert(seite->grids().begin(), seite->grids().end());
        PageControl1->addTab(seite, QString::fromUtf8(kHpNamen[hp]));
    }
    m_fotoSeite = new FotoSeite(m_dm, gruppe);
    m_fotoSeite->setBearbeitbar(m_optionen.bearbeitbar);
    PageControl1->addTab(m_fotoSeite, QStringLiteral("Fotos"));
    m_ergaenzungsBlatt = new ErgaenzungsBlatt(m_optionen.bearbeitbar);
    PageControl1->addTab(m_ergaenzungsBlatt, QStringLiteral("Ergänzungsblatt"));
    gruppenLayout->addWidget(PageControl1, 1);

    auto *knoepfe = new KnopfLeiste(gruppe);
    btnBerechnen = knoepfe->btnBerechnen;
    btnVerwerfen = knoepfe->btnVerwerfen;
    btnHTML = knoepfe->btnHTML;
    btnSpeichern = knoepfe->btnSpeichern;
    connect(btnBerechnen, &QPushButton::clicked, this, &TravoGsgkMainForm::btnBerechnenClick);
    gruppenLayout->addWidget(knoepfe);
    haupt->addWidget(gruppe, 1);

    m_statusLeiste = new StatusLeiste(m_dm.DatabaseName, m_optionen.bearbeitbar, this);
    StatusBar1 = m_statusLeiste;
    haupt->addWidget(StatusBar1);

    for (QLabel *l : findChildren<QLabel *>())
        if (istErgebnisPanel(l))
            panels.insert(l->objectName(), l);
    for (auto &[typ, grid] : grids)
        grid->setBearbeitbar(m_optionen.bearbeitbar);
    popupMenuesAufbauen();
    bearbeitungVerbinden();

    resize(1180, 860);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect frei = screen->availableGeometry();
        resize(std::min(width(), frei.width()), std::min(height(), frei.height()));
        move(frei.center() - rect().center());
    }
}

QWidget *TravoGsgkMainForm::gewaesserSeiteAufbauen()
{
    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("SplitterGewaesser"));
    auto *oben = new QWidget(splitter);
    auto *obenLayout = new QVBoxLayout(oben);
    obenLayout->setContentsMargins(0, 0, 0, 0);
    obenLayout->setSpacing(1);

    m_gewModel = new DataSetModel(this);
    m_gewModel->setHiddenFields({QStringLiteral("ROWVERSION")});
    m_gewModel->setTitle(QStringLiteral("GEWNR"), QStringLiteral("Nummer"));
    m_gewModel->setTitle(QStringLiteral("GEWNAME"), QStringLiteral("Name"));
    m_gewModel->setTitle(QStringLiteral("VONSTATION"), QStringLiteral("von Station"));
    m_gewModel->setTitle(QStringLiteral("BISSTATION"), QStringLiteral("bis Station"));
    m_gewModel->setTitle(QStringLiteral("LAENGE"), QStringLiteral("Länge"));
    for (const char *feld : {"VONSTATION", "BISSTATION", "LAENGE"})
        m_gewModel->setTitleAlignment(QString::fromLatin1(feld), Qt::AlignRight | Qt::AlignVCenter);
    DBGridGewaesser = new QTableView(oben);
    DBGridGewaesser->setObjectName(QStringLiteral("DBGridGewaesser"));
    hilfeKontext(DBGridGewaesser, 3000);
    DBGridGewaesser->setModel(m_gewModel);
    ListenGridEinrichten(DBGridGewaesser, 20);
    ZeilenWaechter::einsetzen(DBGridGewaesser, [this] { return !m_bereit || aenderungenSichern(Umfang::Gewaesser, true); });
    DBGridGewaesser->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridGewaesser->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!current.isValid() || !m_bereit)
                    return;
                m_gewModel->dataSet().moveTo(current.row());
                GewaesserWechsel();
            });
    obenLayout->addWidget(AusrichtungsFlaeche::umschliessen(DBGridGewaesser, oben), 1);
    obenLayout->addWidget(navigatorAufbauen(DBGridGewaesser, oben));

    PageControl2 = new QTabWidget(splitter);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    m_uebersichtModel = new DataSetModel(this);
    DBGridUebersicht = new QTableView(PageControl2);
    DBGridUebersicht->setObjectName(QStringLiteral("DBGridUebersicht"));
    hilfeKontext(DBGridUebersicht, 3010);
    DBGridUebersicht->setModel(m_uebersichtModel);
    DBGridUebersicht->setItemDelegate(new UebersichtDelegate(m_uebersichtModel, DBGridUebersicht));
    ListenGridEinrichten(DBGridUebersicht, 18);
    ZeilenWaechter::einsetzen(DBGridUebersicht,
                              [this] { return m_syncGuard || !m_bereit || aenderungenSichern(Umfang::Abschnitt, true); });
    connect(DBGridUebersicht->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    UebersichtZeileWechsel(current.row());
            });
    PageControl2->addTab(AusrichtungsFlaeche::umschliessen(DBGridUebersicht, PageControl2), QStringLiteral("Übersicht"));
    PageControl2->addTab(abschnitteSeiteAufbauen(), QStringLiteral("Abschnitte"));

    m_abschnittErgaenzung = new AbschnittErgaenzung(m_optionen.bearbeitbar, PageControl2);
    PageControl2->addTab(m_abschnittErgaenzung, QStringLiteral("Ergänzungen, Potential"));
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    return splitter;
}

DatensatzNavigator *TravoGsgkMainForm::navigatorAufbauen(QTableView *grid, QWidget *parent)
{
    return new DatensatzNavigator(grid, [this, grid](int zeile) { aktuelleZeileSetzen(grid, zeile); }, parent);
}

QWidget *TravoGsgkMainForm::abschnitteSeiteAufbauen()
{
    auto *seite = new QWidget();
    hilfeKontext(seite, 3020);
    auto *layout = new QHBoxLayout(seite);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *links = new QVBoxLayout();
    m_abschnModel = new DataSetModel(this);
    // A result never computed reads as 0, as every evaluation takes it.
    m_abschnModel->setEmptyNumberAsZero(true);
    m_abschnModel->setHiddenFields({QStringLiteral("ROWVERSION")});
    DBGridAbschnitte = new QTableView(seite);
    DBGridAbschnitte->setObjectName(QStringLiteral("DBGridAbschnitte"));
    DBGridAbschnitte->setModel(m_abschnModel);
    // By default every title fits its column; the user's own widths are
    // applied after this (column layout), so they win.
    connect(m_abschnModel, &QAbstractItemModel::modelReset, this, [this] {
        QHeaderView *kopf = DBGridAbschnitte->horizontalHeader();
        for (int c = 0; c < m_abschnModel->columnCount(); ++c)
            kopf->resizeSection(c, std::max(kopf->defaultSectionSize(), kopf->sectionSizeHint(c)));
    });
    ListenGridEinrichten(DBGridAbschnitte, 18);
    ZeilenWaechter::einsetzen(DBGridAbschnitte, [this] { return !m_bereit || aenderungenSichern(Umfang::Abschnitt, true); });
    DBGridAbschnitte->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridAbschnitte->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!current.isValid() || !m_bereit)
                    return;
                m_abschnModel->dataSet().moveTo(current.row());
                AbschnittWechsel();
            });
    links->addWidget(AusrichtungsFlaeche::umschliessen(DBGridAbschnitte, seite), 1);
    links->addWidget(navigatorAufbauen(DBGridAbschnitte, seite));
    layout->addLayout(links, 3);

    layout->addWidget(new ErgebnisTafel(seite), 1);

    // Header data of the current section, display only.
    // It scrolls: its full height would keep the window from fitting a
    // 1280×800 screen and squeeze the water-body list above.
    m_abschnittKopf = new AbschnittKopf();
    auto *kopfRolle = new QScrollArea(seite);
    kopfRolle->setObjectName(QStringLiteral("AbschnittKopfRolle"));
    kopfRolle->setFrameShape(QFrame::NoFrame);
    kopfRolle->setWidgetResizable(true);
    kopfRolle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    kopfRolle->setWidget(m_abschnittKopf);
    kopfRolle->setMinimumWidth(m_abschnittKopf->minimumSizeHint().width() + kopfRolle->verticalScrollBar()->sizeHint().width());
    layout->addWidget(kopfRolle, 2);
    return seite;
}

void TravoGsgkMainForm::popupMenuesAufbauen()
{
    // Entries whose work is not built yet stay visible but disabled.
    auto *gewMenu = new QMenu(this);
    // Groups of entries, a separator after each, then "abbrechen".
    auto gruppenEinfuegen = [this](QMenu *menu, const std::vector<std::vector<AktionId>> &gruppen) {
        for (const auto &gruppe : gruppen) {
            for (AktionId id : gruppe)
                neueAktion(menu, id, false)->setProperty("verfuegbar", false);
            menu->addSeparator();
        }
        menu->addAction(QStringLiteral("abbrechen"));
    };
    gruppenEinfuegen(gewMenu, {{AktionId::GewaesserBearbeiten, AktionId::GewaesserNummerAendern, AktionId::GewaesserNeu,
                                AktionId::GewaesserLoeschen},
                               {AktionId::ArchivGewaesserLoeschen}});
    connect(DBGridGewaesser, &QWidget::customContextMenuRequested, this,
            [this, gewMenu](const QPoint &pos) { gewMenu->popup(DBGridGewaesser->viewport()->mapToGlobal(pos)); });

    auto *abschnMenu = new QMenu(this);
    gruppenEinfuegen(abschnMenu, {
        {AktionId::AbschnittBearbeiten, AktionId::AbschnittNeu, AktionId::AbschnittLoeschen},
        {AktionId::ParameterMerken, AktionId::ParameterEinfuegen, AktionId::AbschnittKlonen, AktionId::AlleNeuRechnen},
        {AktionId::AbschnittInArchivKopieren, AktionId::AlleInArchivKopieren, AktionId::AbschnittInArchivVerschieben,
         AktionId::AbschnittInAktuelleVerschieben}});
    connect(DBGridAbschnitte, &QWidget::customContextMenuRequested, this,
            [this, abschnMenu](const QPoint &pos) { abschnMenu->popup(DBGridAbschnitte->viewport()->mapToGlobal(pos)); });

    auto *uebersichtMenu = new QMenu(this);
    neueAktion(uebersichtMenu, AktionId::NachExcelExportieren, false);
    uebersichtMenu->addAction(QStringLiteral("abbrechen"));
    DBGridUebersicht->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridUebersicht, &QWidget::customContextMenuRequested, this, [this, uebersichtMenu](const QPoint &pos) {
        uebersichtMenu->popup(DBGridUebersicht->viewport()->mapToGlobal(pos));
    });
}

void TravoGsgkMainForm::statusMeldung(const QString &text, int millisekunden)
{
    m_statusLeiste->meldung(text, millisekunden);
}

bool TravoGsgkMainForm::istArchivVerwalter() const
{
    for (const QString &name : m_optionen.archivVerwalter)
        if (m_optionen.benutzer.toUpper() == name.toUpper())
            return true;
    return false;
}

// ---------------------------------------------------------------- behaviour

void TravoGsgkMainForm::aktuelleZeileSetzen(QTableView *view, int row)
{
    view->setCurrentIndex(view->model()->index(row, 0));
    view->scrollTo(view->currentIndex());
}

int TravoGsgkMainForm::gewaehlterArchivSchluessel() const
{
    const QVariant key = DBlookupCbBoxUSEDHISTKEYS->currentData();
    return key.isNull() || !key.isValid() ? -1 : key.toInt();
}

void TravoGsgkMainForm::ArchivListeNeuLaden()
{
    {
        const QVariant vorher = DBlookupCbBoxUSEDHISTKEYS->currentData();
        // An unreadable list leaves the selector as it was.
        if (!m_dm.ArchivSchluesselLesen(m_archivListe))
            return;
        QSignalBlocker blocker(DBlookupCbBoxUSEDHISTKEYS);
        DBlookupCbBoxUSEDHISTKEYS->clear();
        for (int r = 0; r < m_archivListe.recordCount(); ++r) {
            const QVariant key = m_archivListe.value(r, 0);
            const QString text = (key.isNull() ? QString() : key.toString() + QStringLiteral("  "))
                                 + m_archivListe.value(r, 1).toString();
            DBlookupCbBoxUSEDHISTKEYS->addItem(text, key.isNull() ? QVariant() : key);
        }
        // The list ends on its last row; nothing is chosen until the user picks.
        m_archivListe.last();
        const int index = vorher.isValid() ? DBlookupCbBoxUSEDHISTKEYS->findData(vorher) : -1;
        DBlookupCbBoxUSEDHISTKEYS->setCurrentIndex(index >= 0 ? index : DBlookupCbBoxUSEDHISTKEYS->findData(QVariant()));
        m_archivIndex = DBlookupCbBoxUSEDHISTKEYS->currentIndex();
    }
}

void TravoGsgkMainForm::GewaesserNeuLaden(const QString &gewNr)
{
    DataSet liste;
    if (!m_dm.GewaesserListeLesen(liste)) {
        Messages::error(m_dm.letzterFehler());
        return;
    }
    m_gewModel->setDataSet(std::move(liste));
    for (int c = 0; c < m_gewModel->columnCount(); ++c) {
        const QString feld = m_gewModel->dataSet().columns().at(c).toUpper();
        static const QHash<QString, int> breiten{{QStringLiteral("GEWNR"), 225}, {QStringLiteral("GEWNAME"), 400},
                                                 {QStringLiteral("VONSTATION"), 78}, {QStringLiteral("BISSTATION"), 95},
                                                 {QStringLiteral("LAENGE"), 70}};
        DBGridGewaesser->setColumnHidden(c, !breiten.contains(feld));
        if (breiten.contains(feld))
            DBGridGewaesser->setColumnWidth(c, breiten.value(feld));
    }
    if (m_benutzerLayout)
        m_benutzerLayout->spaltenAnwenden();
    if (m_gewModel->rowCount() == 0) {
        m_gewNr.clear();
        m_gewName.clear();
        m_abschnModel->setDataSet(DataSet());
        m_uebersichtModel->setDataSet(DataSet());
        abschnittLeeren();
        statusZeileFuellen();
        return;
    }
    int row = 0;
    if (!gewNr.isEmpty() && m_gewModel->dataSet().locate(QStringLiteral("GEWNR"), gewNr))
        row = m_gewModel->dataSet().recNo();
    if (DBGridGewaesser->currentIndex().row() == row) {
        m_gewModel->dataSet().moveTo(row);
        GewaesserWechsel();
    } else {
        aktuelleZeileSetzen(DBGridGewaesser, row);
    }
}

void TravoGsgkMainForm::statusZeileFuellen()
{
    const DataSet &g = m_gewModel->dataSet();
    m_statusLeiste->gewaesserZeigen(
        m_gewNr, g.fieldString(QStringLiteral("ANGELEGT")) + QLatin1Char(' ') + datumZeit(g.field(QStringLiteral("ANGELEGTAM"))),
        g.fieldString(QStringLiteral("BEARBEITET")) + QLatin1Char(' ') + datumZeit(g.field(QStringLiteral("BEARBEITETAM"))));
}

void TravoGsgkMainForm::gewaesserZeileZeigen()
{
    const DataSet &g = m_gewModel->dataSet();
    statusZeileFuellen();
    m_ergaenzungsBlatt->anzeigen({g.fieldString(QStringLiteral("ERGAENZALLG")), g.fieldString(QStringLiteral("ERGAENZPOT")),
                                  g.fieldInt(QStringLiteral("POTENTIAL"))});
    m_geladen.gewaesser = m_ergaenzungsBlatt->ergaenzung();
}

void TravoGsgkMainForm::GewaesserWechsel()
{
    if (!m_bereit)
        return;
    PageControl2->setCurrentIndex(0);
    const DataSet &g = m_gewModel->dataSet();
    m_gewNr = g.fieldString(QStringLiteral("GEWNR"));
    m_gewName = g.fieldString(QStringLiteral("GEWNAME"));
    m_fotoSeite->setGewaesser(m_gewNr, g.fieldInt(QStringLiteral("VONSTATION")), g.fieldInt(QStringLiteral("BISSTATION")));
    gewaesserZeileZeigen();
    AbschnittListeNeuLaden(0);
}

void TravoGsgkMainForm::AbschnittListeNeuLaden(int abschnittId)
{
    const int archiv = gewaehlterArchivSchluessel();
    DataSet abschnitte;
    DataSet uebersicht;
    if (!m_dm.AbschnittListeLesen(m_gewNr, archiv, abschnitte) || !m_dm.UebersichtLesen(m_gewNr, archiv, uebersicht))
        Messages::error(m_dm.letzterFehler());
    if (QAction *a = aktion(AktionId::ArchivGewaesserLoeschen))
        a->setEnabled(archiv >= 0 && !uebersicht.isEmpty() && m_optionen.bearbeitbar && a->property("verfuegbar").toBool());
    // Sections of any version and objects keep a water body: deleting it would orphan them.
    if (QAction *a = aktion(AktionId::GewaesserLoeschen)) {
        QString grund;
        const bool loeschbar = abschnitte.isEmpty() && !m_gewNr.isEmpty() && m_dm.GewaesserLoeschbar(m_gewNr, &grund);
        a->setEnabled(loeschbar && m_optionen.bearbeitbar && a->property("verfuegbar").toBool());
        a->setToolTip(grund);
    }
    abschnittListenSetzen(std::move(abschnitte), std::move(uebersicht), abschnittId);
}

void TravoGsgkMainForm::abschnittListenSetzen(DataSet &&abschnitte, DataSet &&uebersicht, int abschnittId)
{
    {
        // One reload of each grid; the section change runs once afterwards.
        const bool war = m_bereit;
        m_bereit = false;
        m_abschnModel->setDataSet(std::move(abschnitte));
        m_uebersichtModel->setDataSet(std::move(uebersicht));
        uebersichtSpaltenSetzen();
        m_bereit = war;
    }
    if (m_abschnModel->rowCount() == 0) {
        abschnittLeeren();
        m_fotoSeite->setAbschnitt(0, 0);
        m_fotoSeite->FotosAbfragen();
        return;
    }
    int zeile = 0;
    DataSet &a = m_abschnModel->dataSet();
    if (abschnittId > 0 && a.locate(QStringLiteral("ID"), abschnittId))
        zeile = a.recNo();
    a.moveTo(zeile);
    m_abschnittVon = a.fieldInt(QStringLiteral("VONSTATION"));
    m_abschnittBis = a.fieldInt(QStringLiteral("BISSTATION"));
    m_fotoSeite->setAbschnitt(m_abschnittVon, m_abschnittBis);
    m_fotoSeite->FotosAbfragen();
    if (DBGridAbschnitte->currentIndex().row() == zeile)
        AbschnittWechsel();
    else
        aktuelleZeileSetzen(DBGridAbschnitte, zeile);
}

void TravoGsgkMainForm::uebersichtSpaltenSetzen()
{
    QFont titel7pt(QStringLiteral("Arial"));
    titel7pt.setPointSize(7);
    DBGridUebersicht->horizontalHeader()->setFont(titel7pt);
    const QStringList felder = m_uebersichtModel->dataSet().columns();
    for (int c = 0; c < felder.size(); ++c) {
        const QString feld = felder[c];
        DBGridUebersicht->setColumnHidden(c, feld.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0);
        if (istSeparatorSpalte(feld)) {
            DBGridUebersicht->setColumnWidth(c, 36);
            m_uebersichtModel->setTitle(feld, QStringLiteral(" "));
            m_uebersichtModel->setTitleBackground(feld, Qt::white);
        } else {
            // 42 pixels, unless the title needs more (MWRECHTS does in every font at 7 pt).
            const int titel = QFontMetrics(titel7pt).horizontalAdvance(m_uebersichtModel->headerData(c, Qt::Horizontal).toString()) + 6;
            DBGridUebersicht->setColumnWidth(c, std::max(42, titel));
        }
    }
}

void TravoGsgkMainForm::abschnittLeeren()
{
    m_abschnittId = 0;
    GewNrAbschnLabel->clear();
    m_abschnittErgaenzung->setKopf(QString());
    m_auswertung->AbschnittLaden(0, {});
}

void TravoGsgkMainForm::AbschnittWechsel()
{
    if (!m_bereit)
        return;
    const DataSet &a = m_abschnModel->dataSet();
    const int id = a.fieldInt(QStringLiteral("ID"));
    m_syncGuard = true;
    if (m_uebersichtModel->dataSet().locate(QStringLiteral("ID"), id))
        aktuelleZeileSetzen(DBGridUebersicht, m_uebersichtModel->dataSet().recNo());
    m_syncGuard = false;
    m_abschnittVon = a.fieldInt(QStringLiteral("VONSTATION"));
    m_abschnittBis = a.fieldInt(QStringLiteral("BISSTATION"));
    m_fotoSeite->setAbschnitt(m_abschnittVon, m_abschnittBis);
    abschnittKopfZeigen();
    const QString label = m_gewNr + QLatin1Char(' ') + m_gewName + QStringLiteral(" Abschnitt ")
                          + QString::number(m_abschnittVon) + QStringLiteral(" - ") + QString::number(m_abschnittBis);
    GewNrAbschnLabel->setText(label);
    m_abschnittErgaenzung->setKopf(label);
    m_abschnittId = id;
    AbschnittLaden();
}

void TravoGsgkMainForm::abschnittKopfZeigen()
{
    const DataSet &a = m_abschnModel->dataSet();
    m_abschnittKopf->anzeigen(AbschnittKopf::ausAbschnitt(a));
    m_abschnittErgaenzung->anzeigen({QString(), a.fieldString(QStringLiteral("ERGAENZPOT")), a.fieldInt(QStringLiteral("POTENTIAL"))});
    m_geladen.abschnitt = m_abschnittErgaenzung->ergaenzung();
}

void TravoGsgkMainForm::UebersichtZeileWechsel(int row)
{
    if (m_syncGuard || !m_bereit)
        return;
    const int id = m_uebersichtModel->dataSet().value(row, QStringLiteral("ID")).toInt();
    DataSet &a = m_abschnModel->dataSet();
    const int vorher = a.recNo();
    if (a.locate(QStringLiteral("ID"), id) && a.recNo() != vorher)
        aktuelleZeileSetzen(DBGridAbschnitte, a.recNo());
}

void TravoGsgkMainForm::AbschnittLaden()
{
    std::vector<typGsgkSulgGelesen> zeilen;
    m_abschnittGeladen = m_dm.AbschnittWerteLesen(m_abschnittId, zeilen, m_abschnittVersion);
    // Empty lists must never be saved over the stored section.
    if (!m_abschnittGeladen)
        Messages::error(QStringLiteral("Der Abschnitt konnte nicht geladen werden.\r") + m_dm.letzterFehler());
    m_auswertung->AbschnittLaden(m_abschnittId, zeilen);
}

void TravoGsgkMainForm::btnBerechnenClick()
{
    // A pending entry in a grid counts.
    for (auto &[typ, grid] : grids)
        grid->liste()->verlassen();
    m_auswertung->GesamtAuswerten();
}

void TravoGsgkMainForm::mainParameterShown(const MainParameterDisplay &d)
{
    const int n = d.nummer;
    panelFaerben(panel(hauptParameterPanelName(n)), d.mitte.farbe, d.mitte.text, true);
    panelFaerben(panel(QStringLiteral("PanelBar%1").arg(n)), d.mitte.farbe, QString(), false);
    panelFaerben(panel(QStringLiteral("Panel_%1_1").arg(n)), d.mitte.farbe, d.summaryText, true);
    if (d.hatSeiten) {
        const QString l = n == 5 ? QStringLiteral("PanelUferLinks") : QStringLiteral("Panel_6_UmfeldLinks");
        const QString r = n == 5 ? QStringLiteral("PanelUferRechts") : QStringLiteral("Panel_6_UmfeldRechts");
        panelFaerben(panel(l), d.links.farbe, d.links.text, true);
        panelFaerben(panel(r), d.rechts.farbe, d.rechts.text, true);
        panelFaerben(panel(QStringLiteral("Panel_%1_links").arg(n)), d.links.farbe, QString(), false);
        panelFaerben(panel(QStringLiteral("Panel_%1_rechts").arg(n)), d.rechts.farbe, QString(), false);
    }
}

void TravoGsgkMainForm::overallShown(const OverallDisplay &d)
{
    panelFaerben(panel(QStringLiteral("Panel_7_1")), d.gesamt.farbe, d.summaryText, true);
    panelFaerben(panel(QStringLiteral("PanelBarSumme")), d.gesamt.farbe, QString(), false);
    panelFaerben(panel(QStringLiteral("PanelGesamtLinks")), d.links.farbe, QString(), false);
    panelFaerben(panel(QStringLiteral("PanelGesamtRechts")), d.rechts.farbe, QString(), false);
}

void TravoGsgkMainForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_optionen.bearbeitbar && !m_lesemodusErklaert) {
        m_lesemodusErklaert = true;
        // After the window is on screen, so the box has it as its parent.
        QTimer::singleShot(0, this, [this] { lesemodusErklaeren(); });
    }
}

void TravoGsgkMainForm::lesemodusErklaeren()
{
    // As the server knows the user: his name in upper case.
    const QString benutzer = m_optionen.benutzer.toUpper();
    const QString name = benutzer.isEmpty() ? QStringLiteral("Ihr Benutzer") : QStringLiteral("Der Benutzer ") + benutzer;
    Messages::information(name + QStringLiteral(" hat in dieser Datenbank kein Bearbeitungsrecht (W_GEWRECHTE).\r"
                                                "Die Strukturgütekartierung ist deshalb nur zum Lesen geöffnet: Eingaben, "
                                                "Speichern, Anlegen, Löschen und Archivieren sind gesperrt.\r\r"
                                                "Das Recht vergibt der Verwalter der Datenbank (wer sie angelegt hat oder SYSDBA) "
                                                "mit \"fluvdb grant <Datenbank> ")
                          + (benutzer.isEmpty() ? QStringLiteral("<Benutzer>") : benutzer)
                          + QStringLiteral("\"."));
}

void TravoGsgkMainForm::keyPressEvent(QKeyEvent *event)
{
    // Escape does not close the workbench by accident.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

TravoGsgkMainForm::Optionen HauptfensterOptionen()
{
    const Sitzung &s = sitzung();
    TravoGsgkMainForm::Optionen optionen;
    optionen.bearbeitbar = s.rechte.darfBearbeiten();
    optionen.benutzer = s.benutzer;
    return optionen;
}

bool HauptfensterAusfuehren()
{
    Sitzung &s = sitzung();
    if (!s.dataModule)
        return false;
    TravoGsgkMainForm form(*s.dataModule, HauptfensterOptionen());
    return form.exec() == QDialog::Accepted;
}
