/*
 * Shows the photos and other objects stored for a water body: a filtered list with thumbnails, the
 * remark and a preview of the current entry, and a context menu to add, edit and delete entries.
 * FotosAbfragen builds a filter from the water and section set from outside and from the filter
 * panel, and reloads the list through the FotoAbfrage instance. aktuellerEintragWechsel then
 * copies the current entry's object to a temporary file, which feeds the preview and is opened on
 * double-click. Thumbnails are read lazily while the list paints and are cached per entry ID.
 * Edits go through ObjektDialog and end with a fresh query.
 */
#include "core/workbench/fotoseite.h"

#include "core/gis/demonetz.h"
#include "core/gis/fotostandort.h"
#include "core/gis/gewaessernetz.h"
#include "core/platform/bildmetadaten.h"
#include "core/platform/dateioeffnen.h"
#include "core/platform/dialogausfuehrung.h"
#include "core/platform/messageservice.h"
#include "core/store/fotoabfrage.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/ausrichtungsflaeche.h"
#include "core/workbench/datasetmodel.h"
#include "core/workbench/gsk_texte.h"
#include "core/workbench/objinsertdlgform.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Field names of the photo table used throughout; the model and the formatter compare them without
// regard to case.
const QString kGewNr = QStringLiteral("GEWNR");
const QString kStation = QStringLiteral("STATION");
const QString kRichtung = QStringLiteral("RICHTUNG");
const QString kDatum = QStringLiteral("AUFNAHMEDATUM");
const QString kDateiname = QStringLiteral("DATEINAME");
const QString kBemerkung = QStringLiteral("BEMERKUNG");
const QString kId = QStringLiteral("ID");

// Files from this size on are stored with a progress dialog that can stop them;
// smaller ones take well under a second.
constexpr qint64 kFortschrittAb = 4 * 1024 * 1024;
// Progress is updated at most once per mebibyte written, plus once at the end.
constexpr qint64 kFortschrittSchritt = 1024 * 1024;

// Stores the number as the widget's helpContext property; the list, the filter panel and the tab
// widget get 1000, 1001 and 1002.
void hilfeKontext(QWidget *w, int kontext)
{
    w->setProperty("helpContext", kontext);
}

// Only the title of the date column is right aligned. The water number
// cell carries the entry's thumbnail.
class FotoModel : public DataSetModel
{
public:
    using DataSetModel::DataSetModel;

    // Supplies the thumbnail for a row; while it is left empty, the model shows none.
    std::function<QVariant(int zeile)> vorschau;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DecorationRole && vorschau && index.isValid()) {
            // fieldColumn maps the view column to a data set column; a negative result means there
            // is none, so such a column gets no thumbnail.
            const int feld = fieldColumn(index.column());
            if (feld >= 0 && dataSet().columns().at(feld).compare(kGewNr, Qt::CaseInsensitive) == 0)
                return vorschau(index.row());
        }
        return DataSetModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Every horizontal title within the data set's columns gets an alignment, left unless it
        // belongs to the date field.
        if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal && section >= 0
            && section < dataSet().columnCount()) {
            const QString feld = dataSet().columns().at(section);
            if (feld.compare(kDatum, Qt::CaseInsensitive) == 0)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
        return DataSetModel::headerData(section, orientation, role);
    }
};

// Draws the direction pictogram centred over the (empty) cell text.
class RichtungDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The base paint draws background and selection; the formatter gives RICHTUNG an empty
        // display text, so only the pictogram is visible.
        QStyledItemDelegate::paint(painter, option, index);
        // The raw value comes through EditRole, which the formatter passes through unchanged for
        // this field; a null value is drawn as 0, upstream.
        const QVariant wert = index.data(Qt::EditRole);
        const int richtung = wert.isNull() ? 0 : wert.toInt();
        const QRect r = option.rect;
        // The pictogram is 16 pixels wide, so subtracting 8 from the cell's middle centres it, one
        // pixel below the cell's top.
        painter->drawPixmap(r.left() + r.width() / 2 - 8, r.top() + 1, FotoSeite::richtungsSymbol(richtung));
    }
};

// Draws a line with a filled triangular head in the pen colour: the tip sits 1 pixel beyond the
// end point, and the base lies 5 pixels back along the line, 4 pixels to each side of it.
void pfeil(QPainter &p, QPointF von, QPointF nach)
{
    p.drawLine(von, nach);
    const QPointF d = nach - von;
    const double laenge = std::hypot(d.x(), d.y());
    // e is the unit vector along the line and n the perpendicular to it; together they place the
    // corners of the head.
    const QPointF e = d / laenge;
    const QPointF n(-e.y(), e.x());
    QPainterPath spitze;
    spitze.moveTo(nach + e * 1.0);
    spitze.lineTo(nach - e * 5.0 + n * 4.0);
    spitze.lineTo(nach - e * 5.0 - n * 4.0);
    spitze.closeSubpath();
    p.fillPath(spitze, p.pen().color());
}

// A picture scaled down to fit the frame, turned as its EXIF orientation
// says; null when the content is no picture.
QImage vorschaubild(const QByteArray &inhalt, const QSize &rahmen)
{
    // The reader works on an in-memory buffer over the content, so no file is needed for a
    // thumbnail.
    QBuffer puffer;
    puffer.setData(inhalt);
    puffer.open(QIODevice::ReadOnly);
    QImageReader reader(&puffer);
    reader.setAutoTransform(true);
    // Decoding at a reduced size is much cheaper for large photos; a square
    // bound keeps enough pixels whichever way the picture is turned.
    const QSize roh = reader.size();
    // For the 23×17 list frame the bound is 92: a 4000×3000 photo decodes at 92×69 and is then
    // smoothed down to 22×17.
    const int kante = 4 * std::max(rahmen.width(), rahmen.height());
    if (roh.isValid() && (roh.width() > kante || roh.height() > kante))
        reader.setScaledSize(roh.scaled(kante, kante, Qt::KeepAspectRatio));
    const QImage bild = reader.read();
    // A content that cannot be decoded gives a null image, which the caller takes as no thumbnail.
    if (bild.isNull())
        return QImage();
    return bild.scaled(rahmen, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// Builds the list with its model, formatter and thumbnail source, the filter panel beside it, the
// remark and picture tabs below, and the context menu; the list takes three parts of the height
// and the tabs two.
FotoSeite::FotoSeite(TRAVODB_DataModule &dm, QWidget *parent)
    : QWidget(parent), m_dm(dm), m_abfrage(std::make_unique<FotoAbfrage>(dm))
{
    setObjectName(QStringLiteral("FotoSeite"));

    auto *layout = new QVBoxLayout(this);
    auto *oben = new QHBoxLayout;
    layout->addLayout(oben, 3);

    FotoGrid = new QTableView(this);
    FotoGrid->setObjectName(QStringLiteral("FotoGrid"));
    ListenGridEinrichten(FotoGrid, 19);
    hilfeKontext(FotoGrid, 1000);
    auto *model = new FotoModel(this);
    m_model = model;
    m_model->setTitle(kDatum, QStringLiteral("DATUM"));
    // The formatter only decides date, direction and station; for every other field and role it
    // returns an empty QVariant.
    m_model->setFormatter([](const QString &feld, const QVariant &wert, int role) -> QVariant {
        if (feld.compare(kDatum, Qt::CaseInsensitive) == 0) {
            // A null date shows as <unbekannt> in light blue text, any other date as dd.MM.yyyy.
            if (role == Qt::DisplayRole)
                return wert.isNull() ? QStringLiteral("<unbekannt>")
                                     : QLocale().toString(wert.toDate(), QStringLiteral("dd.MM.yyyy"));
            if (role == Qt::ForegroundRole && wert.isNull())
                return QColor(166, 202, 240);
            return QVariant();
        }
        if (feld.compare(kRichtung, Qt::CaseInsensitive) == 0) {
            // Direction has no text: RichtungDelegate paints it, reading the raw value through
            // EditRole.
            if (role == Qt::DisplayRole)
                return QString();
            if (role == Qt::EditRole)
                return wert;
            if (role == Qt::TextAlignmentRole)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return QVariant();
        }
        if (feld.compare(kStation, Qt::CaseInsensitive) == 0 && role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    });
    model->vorschau = [this](int zeile) { return listenVorschau(zeile); };
    // Some hundred kilobytes of thumbnails at most.
    m_listenVorschau.setMaxCost(256);
    // The icon size equals the thumbnail size, so the decoration matches what listenVorschau
    // delivers.
    FotoGrid->setIconSize(listenVorschauGroesse());
    FotoGrid->setModel(m_model);
    // Its holder keeps the list's design width; the layout designer may move
    // and resize the list inside it.
    auto *fotoFlaeche = AusrichtungsFlaeche::umschliessen(FotoGrid, this);
    fotoFlaeche->setMinimumWidth(357);
    fotoFlaeche->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    oben->addWidget(fotoFlaeche);
    oben->addWidget(filterAufbauen(), 1);

    PageControlObjekt = new QTabWidget(this);
    PageControlObjekt->setObjectName(QStringLiteral("PageControlObjekt"));
    hilfeKontext(PageControlObjekt, 1002);
    tabBemerkungen = new QWidget(PageControlObjekt);
    auto *bemLayout = new QVBoxLayout(tabBemerkungen);
    memoBemerkung = new QPlainTextEdit(tabBemerkungen);
    memoBemerkung->setReadOnly(true);
    bemLayout->addWidget(memoBemerkung);
    PageControlObjekt->addTab(tabBemerkungen, QStringLiteral("Bemerkungen"));
    tabBildinformation = new QWidget(PageControlObjekt);
    auto *bildLayout = new QVBoxLayout(tabBildinformation);
    bildLayout->setContentsMargins(0, 0, 0, 0);
    imgBild = new QLabel(tabBildinformation);
    imgBild->setAlignment(Qt::AlignCenter);
    // With the Ignored size policy, the pixmap set in the label never forces the tab larger, and
    // vorschauSkalieren follows whatever size the layout gives.
    imgBild->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The page filters the label's events in order to rescale on resize and to open the object on
    // double-click.
    imgBild->installEventFilter(this);
    bildLayout->addWidget(imgBild);
    PageControlObjekt->addTab(tabBildinformation, QStringLiteral("Bildinformation"));
    PageControlObjekt->setCurrentWidget(tabBemerkungen);
    layout->addWidget(PageControlObjekt, 2);

    popupFotos = new QMenu(this);
    actEintragBearbeiten = popupFotos->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                                 QStringLiteral("Eintrag bearbeiten"));
    actEintragHinzufuegen = popupFotos->addAction(style()->standardIcon(QStyle::SP_FileDialogNewFolder),
                                                  QStringLiteral("Eintrag hinzufügen"));
    actEintragLoeschen = popupFotos->addAction(style()->standardIcon(QStyle::SP_TrashIcon),
                                               QStringLiteral("Eintrag löschen"));
    popupFotos->addSeparator();
    actAbbrechen = popupFotos->addAction(QStringLiteral("abbrechen"));
    connect(actEintragBearbeiten, &QAction::triggered, this, &FotoSeite::EintragBearbeiten);
    connect(actEintragHinzufuegen, &QAction::triggered, this, &FotoSeite::EintragHinzufuegen);
    connect(actEintragLoeschen, &QAction::triggered, this, &FotoSeite::EintragLoeschen);
    FotoGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu pops up at the clicked point, mapped from the viewport's coordinates to the screen.
    connect(FotoGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { popupFotos->exec(FotoGrid->viewport()->mapToGlobal(pos)); });

    connect(FotoGrid, &QAbstractItemView::doubleClicked, this, [this] { EintragOeffnen(); });
    connect(FotoGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // Moves the data set's current record along with the view's current row.
                // m_zeileSetzen is true while FotosAbfragen selects the first row itself and then
                // calls aktuellerEintragWechsel once on its own; a row that is already current in
                // the data set is not reloaded.
                if (m_zeileSetzen || !current.isValid())
                    return;
                if (m_model->dataSet().recNo() == current.row())
                    return;
                m_model->dataSet().moveTo(current.row());
                aktuellerEintragWechsel();
            });
}

FotoSeite::~FotoSeite() = default;

// Builds the filter panel. The button IDs equal the array indexes: FotosAbfragen reads Fotostrecke
// 1 as the current section and Blickrichtung 5 as all directions. Every filter change runs a new
// query.
QWidget *FotoSeite::filterAufbauen()
{
    pnlFilter = new QWidget(this);
    pnlFilter->setObjectName(QStringLiteral("pnlFilter"));
    hilfeKontext(pnlFilter, 1001);
    auto *layout = new QVBoxLayout(pnlFilter);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *strecke = new QGroupBox(QStringLiteral("Fotostrecke"), pnlFilter);
    auto *streckeLayout = new QVBoxLayout(strecke);
    rgrpFotostrecke = new QButtonGroup(this);
    const char *const strecken[] = {"komplettes Gewässer", "aktueller Abschnitt"};
    for (int i = 0; i < 2; ++i) {
        rbFotostrecke[i] = new QRadioButton(QString::fromUtf8(strecken[i]), strecke);
        rgrpFotostrecke->addButton(rbFotostrecke[i], i);
        streckeLayout->addWidget(rbFotostrecke[i]);
    }
    rbFotostrecke[0]->setChecked(true);
    layout->addWidget(strecke);

    auto *richtung = new QGroupBox(QStringLiteral("Blickrichtung"), pnlFilter);
    auto *richtungLayout = new QGridLayout(richtung);
    rgrpBlickrichtung = new QButtonGroup(this);
    const char *const richtungen[] = {"Flußaufwärts", "Flußabwärts", "seitwärts", "links", "rechts", "alle"};
    // Two columns, filled column by column.
    for (int i = 0; i < 6; ++i) {
        rbBlickrichtung[i] = new QRadioButton(QString::fromUtf8(richtungen[i]), richtung);
        rgrpBlickrichtung->addButton(rbBlickrichtung[i], i);
        // i % 3 is the row and i / 3 the column, so the first three directions fill the left
        // column and the rest the right.
        richtungLayout->addWidget(rbBlickrichtung[i], i % 3, i / 3);
    }
    rbBlickrichtung[5]->setChecked(true);
    layout->addWidget(richtung);

    auto *zeitraum = new QGroupBox(QStringLiteral("Zeitraum der Erfassung liegt innerhalb von"), pnlFilter);
    auto *zeitLayout = new QGridLayout(zeitraum);
    const QString langesFormat = QLocale().dateFormat(QLocale::LongFormat);
    dtpZeitVon = new QDateEdit(QDate(2005, 6, 28), zeitraum);
    dtpZeitBis = new QDateEdit(QDate(2005, 6, 28), zeitraum);
    for (QDateEdit *dtp : {dtpZeitVon, dtpZeitBis}) {
        dtp->setDisplayFormat(langesFormat);
        dtp->setCalendarPopup(true);
    }
    chkBxAktiv = new QCheckBox(QStringLiteral("aktiv"), zeitraum);
    zeitLayout->addWidget(dtpZeitVon, 0, 1);
    zeitLayout->addWidget(new QLabel(QStringLiteral("bis"), zeitraum), 1, 0);
    zeitLayout->addWidget(dtpZeitBis, 1, 1);
    zeitLayout->addWidget(chkBxAktiv, 2, 1);
    zeitLayout->setColumnStretch(2, 1);
    layout->addWidget(zeitraum);

    lblDateityp = new QLabel(pnlFilter);
    QFont fett = lblDateityp->font();
    fett.setBold(true);
    lblDateityp->setFont(fett);
    layout->addWidget(lblDateityp);

    btnNeuesObjekt = new QPushButton(QStringLiteral("neues Objekt einfügen"), pnlFilter);
    btnNeuesObjekt->setVisible(false);
    layout->addWidget(btnNeuesObjekt);
    layout->addStretch();

    // Called before the signals are connected, so the date fields start disabled to match the
    // unchecked box, and no query starts.
    zeitraumAktivSetzen();
    connect(rgrpFotostrecke, &QButtonGroup::idClicked, this, [this] { FotosAbfragen(); });
    connect(rgrpBlickrichtung, &QButtonGroup::idClicked, this, [this] { FotosAbfragen(); });
    // Toggling the box first enables or disables the dates, then queries with or without the
    // period.
    connect(chkBxAktiv, &QCheckBox::toggled, this, [this] {
        zeitraumAktivSetzen();
        FotosAbfragen();
    });
    connect(dtpZeitVon, &QDateEdit::dateChanged, this, [this] { FotosAbfragen(); });
    connect(dtpZeitBis, &QDateEdit::dateChanged, this, [this] { FotosAbfragen(); });
    connect(btnNeuesObjekt, &QPushButton::clicked, this, &FotoSeite::EintragHinzufuegen);
    return pnlFilter;
}

void FotoSeite::zeitraumAktivSetzen()
{
    dtpZeitVon->setEnabled(chkBxAktiv->isChecked());
    dtpZeitBis->setEnabled(chkBxAktiv->isChecked());
}

const Tabelle &FotoSeite::fotos() const
{
    return m_model->dataSet();
}

// Clears the copied object's path, so a double-click opens nothing of the previous water before
// the next query runs. The list itself is reloaded only by FotosAbfragen.
void FotoSeite::setGewaesser(const QString &gewNr, int gewVon, int gewBis)
{
    m_gewNr = gewNr;
    m_gewVon = gewVon;
    m_gewBis = gewBis;
    m_objektTempDatei.clear();
}

// Stored only; the section takes effect once Fotostrecke is set to the current section and the
// next query runs.
void FotoSeite::setAbschnitt(int von, int bis)
{
    m_abschnittVon = von;
    m_abschnittBis = bis;
}

void FotoSeite::setBearbeitbar(bool bearbeitbar)
{
    // The handlers check m_bearbeitbar as well, so disabling the actions is not the only barrier.
    m_bearbeitbar = bearbeitbar;
    for (QAction *a : {actEintragBearbeiten, actEintragHinzufuegen, actEintragLoeschen})
        a->setEnabled(bearbeitbar);
    btnNeuesObjekt->setEnabled(bearbeitbar);
}

void FotoSeite::FotosAbfragen()
{
    // Without a water number there is nothing to query, and the list keeps its content.
    if (m_gewNr.isEmpty())
        return;
    FotoAbfrage::Filter filter;
    filter.gewNr = m_gewNr;
    if (rgrpFotostrecke->checkedId() == 1) {
        filter.stationVon = m_abschnittVon;
        filter.stationBis = m_abschnittBis;
    }
    // Bounds adding up to zero, such as a section from 0 to 0, are replaced by -1000 to 999999, so
    // the filter covers every station.
    if (filter.stationVon + filter.stationBis == 0) {
        filter.stationVon = -1000;
        filter.stationBis = 999999;
    }
    const int richtung = rgrpBlickrichtung->checkedId();
    // No checked button (ID -1) or alle (ID 5) gives the full range 0 to 5; any other direction
    // filters on its own ID alone.
    if (richtung < 0 || richtung == 5) {
        filter.richtungVon = 0;
        filter.richtungBis = 5;
    } else {
        filter.richtungVon = richtung;
        filter.richtungBis = richtung;
    }
    if (chkBxAktiv->isChecked()) {
        filter.zeitVon = dtpZeitVon->date();
        filter.zeitBis = dtpZeitBis->date();
    } else {
        // Without an active period the query gets FotoAbfrage's open bounds instead of the date
        // fields.
        filter.zeitVon = FotoAbfrage::ohneZeitVon();
        filter.zeitBis = FotoAbfrage::ohneZeitBis();
    }

    // The old picture is cleared first, so a failed or empty query leaves no stale preview.
    bildLeeren();
    Ergebnis<Tabelle> gelesen = m_abfrage->FotosLesen(filter);
    const bool ok = gelesen.ok();
    if (!ok)
        Messages::errorOk(gelesen.text());
    // While the model is replaced and the first row selected, m_zeileSetzen stops the row-change
    // handler; aktuellerEintragWechsel then runs once, and only after a successful read. A failed
    // read shows an error and leaves an empty list.
    m_zeileSetzen = true;
    m_model->setDataSet(ok ? std::move(gelesen).wert() : Tabelle());
    spaltenSetzen();
    if (!m_model->dataSet().isEmpty())
        FotoGrid->setCurrentIndex(m_model->index(0, std::max(0, m_model->dataSet().fieldIndex(kGewNr))));
    m_zeileSetzen = false;
    if (ok)
        aktuellerEintragWechsel();
}

// Hides every column, then shows the four listed fields at their design width or wider.
void FotoSeite::spaltenSetzen()
{
    const Tabelle &ds = m_model->dataSet();
    const std::pair<QString, int> sichtbar[] = {{kGewNr, 125}, {kStation, 55}, {kRichtung, 61}, {kDatum, 75}};
    for (int c = 0; c < ds.columnCount(); ++c)
        FotoGrid->setColumnHidden(c, true);
    // Measuring the columns must not load every entry's thumbnail.
    m_listenVorschauAus = true;
    for (const auto &[feld, breite] : sichtbar) {
        const int c = ds.fieldIndex(feld);
        if (c < 0)
            continue;
        FotoGrid->setColumnHidden(c, false);
        // The design widths, unless this font needs more for title or text.
        FotoGrid->resizeColumnToContents(c);
        // For example, a date column measured at 68 pixels stays at 75, while one measured at 82
        // keeps 82.
        FotoGrid->setColumnWidth(c, std::max(breite, FotoGrid->columnWidth(c)));
    }
    // Reset before returning, so painting loads thumbnails again.
    m_listenVorschauAus = false;
    const int r = ds.fieldIndex(kRichtung);
    // The delegate is installed only when the direction column has none of this type yet, so
    // repeated queries do not add more.
    if (r >= 0 && !dynamic_cast<RichtungDelegate *>(FotoGrid->itemDelegateForColumn(r)))
        FotoGrid->setItemDelegateForColumn(r, new RichtungDelegate(FotoGrid));
}

// Shows the current record: its file type, its remark and a preview from a temporary copy of its
// object. An empty list or no current record changes nothing.
void FotoSeite::aktuellerEintragWechsel()
{
    const Tabelle &ds = m_model->dataSet();
    if (ds.isEmpty() || ds.recNo() < 0)
        return;
    const QString dateiname = ds.fieldString(kDateiname);
    // The label shows the file's extension followed by -Datei.
    lblDateityp->setText(DateiErweiterung(dateiname) + QStringLiteral("-Datei"));
    memoBemerkung->setPlainText(ds.fieldString(kBemerkung));
    // The content goes from the database to the entry's copy in segments:
    // a large object is never held in memory whole.
    const int id = ds.fieldInt(kId);
    QString fehler;
    QString lesefehler;
    // The callback separates the two failures: an error on the target file goes to fehler, which
    // the helper also receives, while a failed database read goes to lesefehler. The code treats
    // an empty returned path as a failed copy.
    m_objektTempDatei = ObjektTempDateiSchreiben(
        [&](QIODevice &ziel) {
            const Ergebnis<void> geschrieben = m_abfrage->ObjektSchreiben(id, ziel);
            if (geschrieben)
                return true;
            const auto *datei = qobject_cast<QFileDevice *>(&ziel);
            if (datei && datei->error() != QFileDevice::NoError)
                fehler = datei->errorString();
            else
                lesefehler = geschrieben.text();
            return false;
        },
        dateiname, id, &fehler);
    // A read error is reported first and takes the place of the file error message.
    if (!lesefehler.isEmpty()) {
        Messages::errorOk(QStringLiteral("Das Objekt kann nicht gelesen werden: ") + lesefehler);
        return;
    }
    if (m_objektTempDatei.isEmpty()) {
        Messages::errorOk(QStringLiteral("Die temporäre Objektdatei kann nicht geschrieben werden: ") + fehler);
        return;
    }
    vorschauLaden(m_objektTempDatei);
}

void FotoSeite::bildLeeren()
{
    // The kept full-size picture is forgotten as well, so a later resize cannot redraw it.
    m_bild = QImage();
    m_vorschauIstBild = false;
    imgBild->clear();
}

void FotoSeite::vorschauLaden(const QString &pfad)
{
    // A readable picture is kept full-size in m_bild, fitted to the label and brought to the front
    // in the picture tab. Anything else shows the icon of its file type at the style's large icon
    // size, without switching tabs.
    QImageReader reader(pfad);
    reader.setAutoTransform(true);
    const QImage bild = reader.read();
    if (!bild.isNull()) {
        m_bild = bild;
        m_vorschauIstBild = true;
        vorschauSkalieren();
        PageControlObjekt->setCurrentWidget(tabBildinformation);
        return;
    }
    m_bild = QImage();
    m_vorschauIstBild = false;
    const int groesse = style()->pixelMetric(QStyle::PM_LargeIconSize);
    imgBild->setPixmap(typSymbol(pfad).pixmap(groesse, groesse));
}

void FotoSeite::vorschauSkalieren()
{
    // Scales from the kept original each time, so shrinking and then enlarging the label loses no
    // detail. A label without size, as before it is first laid out, is skipped.
    if (!m_vorschauIstBild || m_bild.isNull())
        return;
    const QSize ziel = imgBild->size();
    if (ziel.width() <= 0 || ziel.height() <= 0)
        return;
    imgBild->setPixmap(QPixmap::fromImage(m_bild.scaled(ziel, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

QSize FotoSeite::listenVorschauGroesse()
{
    // The list's rows are 19 pixels high.
    return QSize(23, 17);
}

QVariant FotoSeite::listenVorschau(int zeile)
{
    const Tabelle &ds = m_model->dataSet();
    // Returns the thumbnail for a list row, or an empty QVariant, which shows none; rows outside
    // the data set and the measuring pass get none.
    if (m_listenVorschauAus || zeile < 0 || zeile >= ds.recordCount())
        return QVariant();
    // Only what the file name calls a picture is read from the database.
    static const QList<QByteArray> bildformate = QImageReader::supportedImageFormats();
    // The extension is stripped of its first character and lower-cased before it is looked up
    // among the formats Qt can read.
    const QByteArray endung = DateiErweiterung(ds.value(zeile, kDateiname).toString()).mid(1).toLower().toLatin1();
    if (endung.isEmpty() || !bildformate.contains(endung))
        return QVariant();
    const int id = ds.value(zeile, kId).toInt();
    // Cached pixmaps are found by entry ID; IDs that once failed are remembered in
    // m_ohneListenVorschau and are not read again.
    if (const QPixmap *bild = m_listenVorschau.object(id))
        return *bild;
    if (m_ohneListenVorschau.contains(id))
        return QVariant();
    // Drawing the list is no place for a message; an entry that cannot be read shows no thumbnail.
    const Ergebnis<QByteArray> inhalt = m_abfrage->ObjektLesen(id);
    const QImage bild = inhalt ? vorschaubild(*inhalt, listenVorschauGroesse()) : QImage();
    if (bild.isNull()) {
        m_ohneListenVorschau.insert(id);
        return QVariant();
    }
    // The copy is taken before insert, since QCache takes ownership of the pixmap and may delete
    // it during insert. With cost 1 each and a maximum cost of 256, the cache keeps at most 256
    // thumbnails.
    auto *pixmap = new QPixmap(QPixmap::fromImage(bild));
    const QPixmap kopie = *pixmap;
    m_listenVorschau.insert(id, pixmap, 1);
    return kopie;
}

QIcon FotoSeite::typSymbol(const QString &pfad)
{
    // Tries the theme icon for the MIME type, then its generic icon, then the platform's file
    // icon, and finally the style's plain file icon.
    const QMimeType typ = QMimeDatabase().mimeTypeForFile(pfad);
    QIcon symbol = QIcon::fromTheme(typ.iconName());
    if (symbol.isNull())
        symbol = QIcon::fromTheme(typ.genericIconName());
    if (symbol.isNull())
        symbol = QFileIconProvider().icon(QFileInfo(pfad));
    if (symbol.isNull())
        symbol = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return symbol;
}

QPixmap FotoSeite::richtungsSymbol(int richtung)
{
    // Paints a 16×16 direction pictogram on a transparent background; values outside 0 to 5 are
    // drawn as 0, upstream.
    if (richtung < 0 || richtung > 5)
        richtung = 0;
    QPixmap bild(16, 16);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 64, 160), 2.0, Qt::SolidLine, Qt::RoundCap));
    switch (richtung) {
    case 0: // upstream
        pfeil(p, {8, 14}, {8, 3});
        break;
    case 1: // downstream
        pfeil(p, {8, 2}, {8, 13});
        break;
    case 2: // sideways: both banks
        pfeil(p, {8, 8}, {2, 8});
        pfeil(p, {8, 8}, {14, 8});
        break;
    case 3: // to the left
        pfeil(p, {14, 8}, {3, 8});
        break;
    case 4: // to the right
        pfeil(p, {2, 8}, {13, 8});
        break;
    default: // all round
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        p.setBrush(p.pen().color());
        p.drawEllipse(QRectF(6.5, 6.5, 3, 3));
        break;
    }
    return bild;
}

bool FotoSeite::ObjektDialog(int modus, const QString &gewNr, int vonStation, QDate &datum, int &richtung,
                             QString &dateiname, QStringList &bemerkung, int &station, int bisStation)
{
    // Shows the object dialog prefilled from the in/out parameters and writes the edited values
    // back only when the user accepts; the result tells whether that happened. An invalid date is
    // shown as today.
    TObjInsertDlgForm dlg(window());
    dlg.setModus(modus, vonStation, bisStation);
    dlg.edtGewNr->setText(gewNr);
    dlg.edtStation->setText(QString::number(station));
    dlg.dtpAufnahmedatum->setDate(datum.isValid() ? datum : QDate::currentDate());
    dlg.setRichtung(richtung);
    dlg.memoBemerkungen->setPlainText(bemerkung.join(QLatin1Char('\n')));
    if (modus == TObjInsertDlgForm::Einfuegen) {
        // The network beside the database is read once per dialog, and only
        // for a photo that has a position.
        struct Netz
        {
            bool gelesen = false;
            std::unique_ptr<Gewaessernetz> netz;
            QString fehler;
        };
        // The state is shared through a pointer because the lambda is copied into the dialog and
        // must still remember across calls whether the network was read.
        auto netz = std::make_shared<Netz>();
        const QString datenbank = m_dm.DatabaseName;
        dlg.setVorschlagen([netz, datenbank, gewNr](const QString &datei) {
            const BildMetadaten daten = BildMetadaten::lesen(datei);
            // The network is opened at most once per dialog, and only when a chosen file has a
            // position; without a network beside the database, netz stays empty and the suggestion
            // is made without it.
            if (daten.hatPosition() && !netz->gelesen) {
                netz->gelesen = true;
                if (const std::optional<DemoNetz::Quelle> quelle = DemoNetz::nebenDatenbank(datenbank))
                    netz->netz = Gewaessernetz::oeffnen(quelle->datei, quelle->gewNrFeld, quelle->richtung, netz->fehler);
            }
            FotoStandort::Vorschlag v = FotoStandort::vorschlagen(daten, netz->netz.get(), gewNr);
            // An opening error is added to the hints of every positioned file suggested
            // afterwards.
            if (daten.hatPosition() && !netz->fehler.isEmpty())
                v.hinweise << netz->fehler;
            return v;
        });
    }
    const int ergebnis = DialogAusfuehren(dlg);
    if (ergebnis != QDialog::Accepted)
        return false;
    station = dlg.station();
    bemerkung = dlg.memoBemerkungen->toPlainText().split(QLatin1Char('\n'));
    dateiname = dlg.edtDateiname->text();
    richtung = dlg.richtung();
    datum = dlg.dtpAufnahmedatum->date();
    return true;
}

void FotoSeite::EintragHinzufuegen()
{
    // Adds a file as a new entry: asks for its data, stores its content through FotoAbfrage and
    // queries again. Nothing happens when editing is off, no water is set, the dialog is cancelled
    // or the name is no existing file.
    if (!m_bearbeitbar || m_gewNr.isEmpty())
        return;
    // A new entry starts at the water's first station, direction 0 and today's date.
    int station = m_gewVon;
    int richtung = 0;
    QDate datum = QDate::currentDate();
    QStringList bemerkung;
    QString dateiname;
    if (!ObjektDialog(TObjInsertDlgForm::Einfuegen, m_gewNr, m_gewVon, datum, richtung, dateiname, bemerkung, station,
                      m_gewBis))
        return;
    dateiname = dateiname.trimmed();
    if (dateiname.isEmpty() || !QFileInfo(dateiname).isFile())
        return;
    QFile datei(dateiname);
    if (!datei.open(QIODevice::ReadOnly)) {
        Messages::error(QStringLiteral("Die Datei ") + dateiname + QStringLiteral(" kann nicht gelesen werden: ")
                        + datei.errorString());
        return;
    }
    // The file goes to the database in segments: memory stays flat, and a
    // large one shows its progress and can be stopped.
    std::unique_ptr<QProgressDialog> fortschritt;
    qint64 gemeldet = 0;
    std::function<bool(qint64, qint64)> melden;
    // Smaller files get no progress dialog, and melden stays empty.
    if (datei.size() >= kFortschrittAb) {
        fortschritt = std::make_unique<QProgressDialog>(
            QStringLiteral("%1 wird gespeichert …").arg(QFileInfo(dateiname).fileName()), QStringLiteral("Abbrechen"), 0,
            1000, window());
        fortschritt->setWindowTitle(QStringLiteral("Objekt einfügen"));
        fortschritt->setWindowModality(Qt::WindowModal);
        fortschritt->setMinimumDuration(0);
        fortschritt->setAutoReset(false);
        fortschritt->setAutoClose(false);
        fortschritt->setValue(0);
        // Example: for a 10 MiB file with 3 MiB written the bar shows 3 × 1000 / 10 = 300 of 1000;
        // the lower bound 1 keeps it visibly started. It returns false once the user has
        // cancelled.
        melden = [&](qint64 geschrieben, qint64 gesamt) {
            // Shown (and input handled) once per step, not for every segment.
            if (geschrieben - gemeldet >= kFortschrittSchritt || geschrieben == gesamt) {
                gemeldet = geschrieben;
                fortschritt->setValue(int(std::clamp<qint64>(geschrieben * 1000 / std::max<qint64>(gesamt, 1), 1, 1000)));
            }
            return !fortschritt->wasCanceled();
        };
    }
    if (const Ergebnis<void> eingefuegt = m_abfrage->ObjektEinfuegen(
            m_gewNr, station, dateiname, datei, richtung, bemerkung.join(QLatin1Char('\n')), datum, melden);
        !eingefuegt) {
        // Cancellation is read before the dialog is destroyed, and a cancelled insert ends
        // quietly. Otherwise a read error on the source file is reported as such, and any other
        // failure with the store's text.
        const bool abgebrochen = fortschritt && fortschritt->wasCanceled();
        fortschritt.reset();
        if (abgebrochen)
            return;
        if (datei.error() != QFileDevice::NoError)
            Messages::error(QStringLiteral("Die Datei ") + dateiname + QStringLiteral(" kann nicht gelesen werden: ")
                            + datei.errorString());
        else
            Messages::errorOk(eingefuegt.text());
        return;
    }
    fortschritt.reset();
    FotosAbfragen();
}

void FotoSeite::EintragBearbeiten()
{
    // Edits the current entry's station, direction, date and remark, checked against changes made
    // since it was listed.
    const Tabelle &ds = m_model->dataSet();
    if (!m_bearbeitbar || ds.isEmpty() || ds.recNo() < 0)
        return;
    const int id = ds.fieldInt(kId);
    // The row version is taken only when the data set has a ROWVERSION column; otherwise nullopt
    // is passed.
    const std::optional<int> geladen = ds.fieldIndex(QStringLiteral("ROWVERSION")) >= 0
                                           ? std::optional<int>(ds.fieldInt(QStringLiteral("ROWVERSION")))
                                           : std::nullopt;
    int station = ds.fieldInt(kStation);
    int richtung = ds.fieldInt(kRichtung);
    QString text = ds.fieldString(kBemerkung);
    // Windows line breaks become single newlines before splitting, so the dialog's lines carry no
    // stray carriage return.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList bemerkung = text.split(QLatin1Char('\n'));
    QDate datum = ds.field(kDatum).toDate();
    // An invalid date or FotoAbfrage::tagNull is offered as today.
    if (!datum.isValid() || datum == FotoAbfrage::tagNull())
        datum = QDate::currentDate();
    QString dateiname;
    if (!ObjektDialog(TObjInsertDlgForm::Bearbeiten, m_gewNr, m_gewVon, datum, richtung, dateiname, bemerkung, station,
                      m_gewBis))
        return;
    // Checked against the version listed: a colleague's change is not overwritten unasked.
    const QString neuerText = bemerkung.join(QLatin1Char('\n'));
    Ergebnis<FotoAbfrage::Stand> stand = m_abfrage->ObjektAendern(id, station, neuerText, datum, richtung, geladen);
    // If the entry was changed since it was listed and the user agrees to overwrite, the change is
    // sent again without a loaded version. Declining keeps the Geaendert state, and the closing
    // query reloads the stored data.
    if (stand && *stand == FotoAbfrage::Stand::Geaendert
        && Messages::question(FotoAbfrage::standText(*stand, id)
                                  + QStringLiteral("\rWollen Sie dessen Änderungen mit Ihren Angaben überschreiben?"
                                                   "\r(Nein: die gespeicherten Daten werden neu geladen, Ihre Angaben "
                                                   "verworfen.)"),
                              MsgButton::Nein))
        stand = m_abfrage->ObjektAendern(id, station, neuerText, datum, richtung);
    if (!stand) {
        Messages::errorOk(stand.text());
        return;
    }
    // A deleted entry is reported; the list is then reloaded as after every other outcome that
    // reached the store.
    if (*stand == FotoAbfrage::Stand::Geloescht)
        Messages::error(FotoAbfrage::standText(*stand, id) + QStringLiteral("\rDie Liste wird neu geladen."));
    FotosAbfragen();
}

void FotoSeite::EintragLoeschen()
{
    // Deletes the current entry after a confirmation naming its ID and file; the list is reloaded
    // only when the deletion succeeded.
    const Tabelle &ds = m_model->dataSet();
    if (!m_bearbeitbar || ds.isEmpty() || ds.recNo() < 0)
        return;
    const int id = ds.fieldInt(kId);
    if (!Messages::question(QStringLiteral("ID ") + QString::number(id) + QStringLiteral("\rUrsprung:")
                            + ds.fieldString(kDateiname) + QStringLiteral("\rWollen Sie den Eintrag wirklich löschen?")))
        return;
    if (m_abfrage->ObjektLoeschen(id))
        FotosAbfragen();
}

void FotoSeite::EintragOeffnen()
{
    // Opens the temporary copy of the current object; its path is empty before any entry was shown
    // and after setGewaesser.
    ObjektOeffnen(window(), m_objektTempDatei);
}

void FotoSeite::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Entering the tab shows the list as it is now.
    if (!event->spontaneous())
        FotosAbfragen();
}

bool FotoSeite::eventFilter(QObject *watched, QEvent *event)
{
    // Only the picture label is watched; every event still passes on to the base filter, so none
    // is consumed here.
    if (watched == imgBild) {
        if (event->type() == QEvent::Resize)
            vorschauSkalieren();
        else if (event->type() == QEvent::MouseButtonDblClick)
            EintragOeffnen();
    }
    return QWidget::eventFilter(watched, event);
}
