#include "core/workbench/knopfleiste.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

QPushButton *knopf(const QString &text, const QString &name, int hilfeKontext, bool an, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setProperty("helpContext", hilfeKontext);
    b->setEnabled(an);
    return b;
}

} // namespace

KnopfLeiste::KnopfLeiste(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    btnBerechnen = knopf(QStringLiteral("berechnen"), QStringLiteral("btnBerechnen"), 3060, true, this);
    btnVerwerfen = knopf(QStringLiteral("verwerfen"), QStringLiteral("btnVerwerfen"), 3050, false, this);
    btnHTML = knopf(QStringLiteral("HTML anzeigen"), QStringLiteral("btnHTML"), 3040, false, this);
    auto *link = new QLabel(QStringLiteral("<a href=\"https://fluv.example.org\"><b>fluv.example.org</b></a><br>"
                                           "Gewässerstruktur · Kartierung · Bewertung"),
                            this);
    link->setOpenExternalLinks(true);
    btnSpeichern = knopf(QStringLiteral("speichern"), QStringLiteral("btnSpeichern"), 3070, false, this);
    layout->addWidget(btnBerechnen);
    layout->addWidget(btnVerwerfen);
    layout->addWidget(btnHTML);
    layout->addSpacing(16);
    layout->addWidget(link);
    layout->addStretch(1);
    layout->addWidget(btnSpeichern);
}
