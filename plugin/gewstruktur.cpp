/*
 * Builds the band dialog and keeps it in step with a GewStrukturState that holds all choices and
 * rules. Preset radios and the arrow and reset buttons forward to the matching state method and
 * then call showState, which copies lists, current rows, enabled flags and caption back into the
 * widgets and redraws the preview. oeffnen must run before the dialog is shown so that the state
 * is reset and the spin boxes take its values. The m_showing flag mutes the list selection signals
 * while showState refills the lists. Escape and the close box take the same cancel path as the
 * Abbruch button.
 */
#include "plugin/gewstruktur.h"

#include "core/platform/hilfe.h"
#include "plugin/bandpreviewpainter.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The widget gets no caption text, only the arrow glyph and tooltip; the parent takes ownership
// under Qt's object tree.
QToolButton *arrowButton(const QString &name, Qt::ArrowType arrow, const QString &hint, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setToolTip(hint);
    return button;
}

QSpinBox *spinEdit(const QString &name, int value, QWidget *parent)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(name);
    // This uses the same bounds the state clamps to, so a value read from the widget is never
    // altered by setSpinBreite or setSpinPfeilSpitze.
    spin->setRange(GewStrukturState::spinMinimum, GewStrukturState::spinMaximum);
    spin->setValue(value);
    return spin;
}

void setHelpContext(QWidget *widget, int context)
{
    // Stored as a dynamic Qt property on the widget, so it can be read back by name without a
    // subclass.
    widget->setProperty("helpContext", context);
}
}

TFGewStruktur::TFGewStruktur(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FGewStruktur"));
    setWindowTitle(QStringLiteral("Anlegen einer Gewässerstruktur"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    setHelpContext(this, helpContext);
    // Must come before Hilfe::einrichten and before presetButtons is indexed, because buildLayout
    // is what creates and fills those widgets.
    buildLayout();
    // F1 opens the page of the focused control, Shift+F1 and the caption's "?"
    // the page of the control clicked next.
    Hilfe::einrichten(this, helpContext);

    // Preset 9 stays defined but is not offered; the group's layout closes
    // the gap the hidden button leaves.
    presetButtons[8]->setVisible(false);
}

void TFGewStruktur::buildLayout()
{
    auto *main = new QGridLayout(this);

    GroupBox1 = new QGroupBox(QStringLiteral("Art der Band-Erzeugung"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    setHelpContext(GroupBox1, 12010);
    auto *presetLayout = new QVBoxLayout(GroupBox1);
    // Presets are 1-based and radio n goes into slot n-1. Each lambda captures n by value, so the
    // third radio calls presetClick(3).
    for (int n = 1; n <= BandPreset::count; ++n) {
        const BandPreset &preset = BandPreset::preset(n);
        auto *radio = new QRadioButton(preset.caption, GroupBox1);
        radio->setObjectName(preset.radioName);
        if (!preset.hint.isEmpty())
            radio->setToolTip(preset.hint);
        presetLayout->addWidget(radio);
        presetButtons[n - 1] = radio;
        connect(radio, &QRadioButton::clicked, this, [this, n] { presetClick(n); });
    }
    main->addWidget(GroupBox1, 0, 0, 1, 2);

    GroupBox4 = new QGroupBox(QStringLiteral("Ansicht"), this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    setHelpContext(GroupBox4, 12040);
    auto *viewLayout = new QVBoxLayout(GroupBox4);
    Image1 = new QLabel(GroupBox4);
    Image1->setObjectName(QStringLiteral("Image1"));
    // Fixed to 306 x 207, the exact size of the image drawPreview renders, so the layout never
    // scales the preview.
    Image1->setFixedSize(previewWidth, previewHeight);
    viewLayout->addWidget(Image1);
    main->addWidget(GroupBox4, 0, 2);

    // Three rows and four columns: captions in row 0; List1, move buttons, List2 and order buttons
    // in row 1; Reset under List1 in row 2.
    auto *lists = new QGridLayout;
    LListe1 = new QLabel(QStringLiteral("Vorhandene Bänder"), this);
    LListe1->setObjectName(QStringLiteral("LListe1"));
    LListe2 = new QLabel(QStringLiteral("Zeichnende Bänder"), this);
    LListe2->setObjectName(QStringLiteral("LListe2"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    setHelpContext(List1, 12020);
    setHelpContext(List2, 12020);

    BnRechts = arrowButton(QStringLiteral("BnRechts"), Qt::RightArrow,
                           QStringLiteral("Das aktuelle Band wird in die rechte Liste eingetragen"), this);
    BnLinks = arrowButton(QStringLiteral("BnLinks"), Qt::LeftArrow,
                          QStringLiteral("Das aktuelle Band wird in die linke Liste eingetragen"), this);
    BnOben = arrowButton(QStringLiteral("BnOben"), Qt::UpArrow,
                         QStringLiteral("Das aktuelle Band wird um eine Position nach oben verschoben"), this);
    BnUnten = arrowButton(QStringLiteral("BnUnten"), Qt::DownArrow,
                          QStringLiteral("Das aktuelle Band wird um eine Position nach unten verschoben"), this);
    setHelpContext(BnRechts, 12020);
    setHelpContext(BnLinks, 12020);
    BnResetListe = new QPushButton(QStringLiteral("Reset Liste"), this);
    BnResetListe->setObjectName(QStringLiteral("BnResetListe"));
    BnResetListe->setToolTip(QStringLiteral("Setzt die linke Liste in den Ursprung zurück"));
    setHelpContext(BnResetListe, 12025);

    auto *moveButtons = new QVBoxLayout;
    // The stretches above and below centre each button pair vertically beside the lists.
    moveButtons->addStretch();
    moveButtons->addWidget(BnRechts);
    moveButtons->addWidget(BnLinks);
    moveButtons->addStretch();
    auto *orderButtons = new QVBoxLayout;
    orderButtons->addStretch();
    orderButtons->addWidget(BnOben);
    orderButtons->addWidget(BnUnten);
    orderButtons->addStretch();
    lists->addWidget(LListe1, 0, 0);
    lists->addWidget(LListe2, 0, 2);
    lists->addWidget(List1, 1, 0);
    lists->addLayout(moveButtons, 1, 1);
    lists->addWidget(List2, 1, 2);
    lists->addLayout(orderButtons, 1, 3);
    lists->addWidget(BnResetListe, 2, 0);
    main->addLayout(lists, 1, 0, 1, 3);

    GroupBox2 = new QGroupBox(QStringLiteral("GIS-Darstellung"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    setHelpContext(GroupBox2, 12030);
    auto *gisLayout = new QGridLayout(GroupBox2);
    // The start values 10 and 30 match the state's defaults; oeffnen overwrites them from the
    // state in any case.
    SpinBreite = spinEdit(QStringLiteral("SpinBreite"), 10, GroupBox2);
    SpinPfeilSpitze = spinEdit(QStringLiteral("SpinPfeilSpitze"), 30, GroupBox2);
    gisLayout->addWidget(new QLabel(QStringLiteral("Breite eines Bandes [m]"), GroupBox2), 0, 0);
    gisLayout->addWidget(SpinBreite, 0, 1);
    gisLayout->addWidget(new QLabel(QStringLiteral("Länge der Pfeilspitze [m]"), GroupBox2), 1, 0);
    gisLayout->addWidget(SpinPfeilSpitze, 1, 1);
    main->addWidget(GroupBox2, 2, 0);

    auto *buttons = new QHBoxLayout;
    BnOk = new QPushButton(QStringLiteral("&Ok"), this);
    BnOk->setObjectName(QStringLiteral("BnOk"));
    BnOk->setDefault(true);
    BnAbruch = new QPushButton(QStringLiteral("Abbruch"), this);
    BnAbruch->setObjectName(QStringLiteral("BnAbruch"));
    BnHilfe = new QPushButton(QStringLiteral("&Hilfe"), this);
    BnHilfe->setObjectName(QStringLiteral("BnHilfe"));
    buttons->addStretch();
    buttons->addWidget(BnOk);
    buttons->addWidget(BnAbruch);
    buttons->addWidget(BnHilfe);
    // Spans the two columns right of the GIS group and sits at the bottom of that row.
    main->addLayout(buttons, 2, 1, 1, 2, Qt::AlignBottom);

    connect(BnRechts, &QToolButton::clicked, this, &TFGewStruktur::BnRechtsClick);
    connect(BnLinks, &QToolButton::clicked, this, &TFGewStruktur::BnLinksClick);
    connect(BnOben, &QToolButton::clicked, this, &TFGewStruktur::BnObenClick);
    connect(BnUnten, &QToolButton::clicked, this, &TFGewStruktur::BnUntenClick);
    connect(BnResetListe, &QPushButton::clicked, this, &TFGewStruktur::BnResetListeClick);
    connect(BnOk, &QPushButton::clicked, this, &TFGewStruktur::BnOkClick);
    connect(BnAbruch, &QPushButton::clicked, this, &TFGewStruktur::BnAbruchClick);
    connect(BnHilfe, &QPushButton::clicked, this, &TFGewStruktur::BnHilfeClick);
    // A double-click moves the current entry across, as the arrow buttons do; the item argument is
    // dropped because the slots take none.
    connect(List1, &QListWidget::itemDoubleClicked, this, &TFGewStruktur::BnRechtsClick);
    connect(List2, &QListWidget::itemDoubleClicked, this, &TFGewStruktur::BnLinksClick);
    // clear() in showState reports row -1. The m_showing guard keeps that from wiping the state's
    // index before setCurrentRow restores it.
    connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_showing)
            m_state.setList1Index(row);
    });
    connect(List2, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_showing)
            m_state.setList2Index(row);
    });
    // These are not guarded by m_showing, since showState never touches the spin boxes; the state
    // clamps each value to 10..200.
    connect(SpinBreite, &QSpinBox::valueChanged, this, [this](int v) { m_state.setSpinBreite(v); });
    connect(SpinPfeilSpitze, &QSpinBox::valueChanged, this, [this](int v) { m_state.setSpinPfeilSpitze(v); });
}

// The state is reset first. Setting the spin boxes then emits valueChanged, which writes the same
// values back into the state.
void TFGewStruktur::oeffnen()
{
    m_state.open();
    SpinBreite->setValue(m_state.spinBreite());
    SpinPfeilSpitze->setValue(m_state.spinPfeilSpitze());
    showState();
}

void TFGewStruktur::showState()
{
    m_showing = true;
    // setChecked emits toggled but not clicked, so presetClick is not re-entered. Auto-exclusivity
    // in the group box unchecks the other radios.
    presetButtons[m_state.selectedPreset() - 1]->setChecked(true);
    List1->clear();
    List1->addItems(m_state.list1());
    List2->clear();
    List2->addItems(m_state.list2());
    // setCurrentRow(-1) clears the current row. The state keeps its indices within its own lists
    // or at -1.
    List1->setCurrentRow(m_state.list1Index());
    List2->setCurrentRow(m_state.list2Index());
    // For fixed presets both lists and all four arrow buttons are disabled. BnResetListe stays
    // enabled, and the state ignores it for those presets.
    const bool enabled = m_state.listsEnabled();
    for (QWidget *w : {static_cast<QWidget *>(List1), static_cast<QWidget *>(List2),
                       static_cast<QWidget *>(BnRechts), static_cast<QWidget *>(BnLinks),
                       static_cast<QWidget *>(BnOben), static_cast<QWidget *>(BnUnten)})
        w->setEnabled(enabled);
    LListe2->setText(m_state.lListe2Caption());
    m_showing = false;
    drawPreview();
}

void TFGewStruktur::drawPreview()
{
    // Each call builds a new image from m_state.preview(), drawn with the dialog's font, and
    // replaces the label's pixmap; nothing is cached.
    QImage image(previewWidth, previewHeight, QImage::Format_RGB32);
    paintBandPreview(image, font(), m_state.preview());
    Image1->setPixmap(QPixmap::fromImage(image));
}

void TFGewStruktur::presetClick(int number)
{
    m_state.presetClick(number);
    showState();
}

void TFGewStruktur::BnRechtsClick()
{
    m_state.bnRechtsClick();
    showState();
}

void TFGewStruktur::BnLinksClick()
{
    m_state.bnLinksClick();
    showState();
}

void TFGewStruktur::BnObenClick()
{
    m_state.bnObenClick();
    showState();
}

void TFGewStruktur::BnUntenClick()
{
    m_state.bnUntenClick();
    showState();
}

void TFGewStruktur::BnResetListeClick()
{
    m_state.bnResetListeClick();
    showState();
}

void TFGewStruktur::BnOkClick()
{
    // The widgets' values are pushed into the state again just before confirming, so the stored
    // width and arrow length match what the dialog shows.
    m_state.setSpinBreite(SpinBreite->value());
    m_state.setSpinPfeilSpitze(SpinPfeilSpitze->value());
    // bnOkClick returns false after its warning when the user-defined preset has no bands. The
    // dialog then stays open and is redrawn.
    if (m_state.bnOkClick())
        accept();
    else
        showState();
}

void TFGewStruktur::BnAbruchClick()
{
    // The state records the cancel as not confirmed with count 0. Calling QDialog::reject rather
    // than the override keeps this slot from being re-entered.
    m_state.bnAbruchClick();
    QDialog::reject();
}

void TFGewStruktur::reject()
{
    // Escape and the close box count as "Abbruch".
    BnAbruchClick();
}

void TFGewStruktur::BnHilfeClick()
{
    // Always opens the dialog's own page (12000), whichever control has focus; F1 on a control
    // goes through Hilfe::einrichten instead.
    Hilfe::zeigen(helpContext, this);
}
