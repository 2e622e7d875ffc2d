/*
 * Builds the button row under the pages: "berechnen", "verwerfen" and "HTML anzeigen" on the left,
 * then a help link, a stretch, and "speichern" at the right edge. Each button carries its help
 * context in the "helpContext" property, and all but "berechnen" start disabled.
 */
#include "core/workbench/knopfleiste.h"

#include "core/platform/hilfe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// A context without a page of its own: the viewer shows the start page.
constexpr int kStartseite = 0;

// Creates a named button owned by parent, with its help context number and initial enabled state.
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
    // The program's own help start page: there is no web site to point at.
    auto *link = new QLabel(QStringLiteral("<a href=\"hilfe:index\"><b>Hilfe zur Strukturgütekartierung</b></a><br>"
                                           "Gewässerstruktur · Kartierung · Bewertung"),
                            this);
    link->setObjectName(QStringLiteral("LinkHilfe"));
    // The href is not followed by the label. Any activated link opens the help start page with the
    // bar's window as parent.
    link->setOpenExternalLinks(false);
    connect(link, &QLabel::linkActivated, this, [this] { Hilfe::zeigen(kStartseite, window()); });
    btnSpeichern = knopf(QStringLiteral("speichern"), QStringLiteral("btnSpeichern"), 3070, false, this);
    layout->addWidget(btnBerechnen);
    layout->addWidget(btnVerwerfen);
    layout->addWidget(btnHTML);
    layout->addSpacing(16);
    layout->addWidget(link);
    // The stretch pushes "speichern" to the right edge, whatever the width of the window.
    layout->addStretch(1);
    layout->addWidget(btnSpeichern);
}
