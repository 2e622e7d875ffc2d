/*
 * Builds the header bar. A gradient band with the program title sits on top; below it one row
 * holds the section label, seven result panels and the archive combo box. Each panel is made by
 * ergebnisPanelAnlegen and given its first colouring through ergebnisPanelFaerben with
 * KlassenFarbe(0), an empty text and false.
 */
#include "core/workbench/kopfleiste.h"

#include "core/workbench/ergebnispanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <string_view>

KopfLeiste::KopfLeiste(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    HeaderBand = new QLabel(QStringLiteral("  fluv · Strukturgütekartierung der Fließgewässer"), this);
    HeaderBand->setStyleSheet(QStringLiteral(
        "QLabel { color: white; font-weight: bold; padding: 3px;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0a3d7a, stop:1 #6fa8dc); }"));
    layout->addWidget(HeaderBand);
    auto *leiste = new QHBoxLayout();
    GewNrAbschnLabel = new QLabel(this);
    GewNrAbschnLabel->setObjectName(QStringLiteral("GewNrAbschnLabel"));
    // Names are data: "<img src=…>" in a name must show as typed, not load a file.
    GewNrAbschnLabel->setTextFormat(Qt::PlainText);
    GewNrAbschnLabel->setStyleSheet(QStringLiteral("QLabel { color: blue; font-weight: bold; font-family: Arial; font-size: 12px; }"));
    GewNrAbschnLabel->setMinimumWidth(380);
    // Stretch factor 1 gives the label all spare width; 380 pixels is its minimum.
    leiste->addWidget(GewNrAbschnLabel, 1);
    // Panels are added in the listed order, so parameter 4 comes before 3. The first value becomes
    // the panel's object name and the second its caption.
    const std::pair<const char *, const char *> bars[] = {{"PanelBar1", "1"}, {"PanelBar2", "2"}, {"PanelBar4", "4"},
                                                          {"PanelBar3", "3"}, {"PanelBar5", "5"}, {"PanelBar6", "6"},
                                                          {"PanelBarSumme", "Gesamt"}};
    for (const auto &[name, text] : bars) {
        QLabel *p = ergebnisPanelAnlegen(QString::fromLatin1(name), QString::fromUtf8(text), this);
        // Only "Gesamt" is longer than one character, so it gets 56 pixels; the single digits get
        // 32.
        p->setFixedWidth(std::string_view(text).size() > 1 ? 56 : 32);
        ergebnisPanelFaerben(p, KlassenFarbe(0), QString(), false);
        leiste->addWidget(p);
    }
    leiste->addSpacing(12);
    DBlookupCbBoxUSEDHISTKEYS = new QComboBox(this);
    DBlookupCbBoxUSEDHISTKEYS->setObjectName(QStringLiteral("DBlookupCbBoxUSEDHISTKEYS"));
    DBlookupCbBoxUSEDHISTKEYS->setToolTip(QStringLiteral("Archivliste: alle verwendeten Archive"));
    DBlookupCbBoxUSEDHISTKEYS->setMinimumWidth(220);
    leiste->addWidget(DBlookupCbBoxUSEDHISTKEYS);
    layout->addLayout(leiste);
}
