/*
 * Builds the workbench status bar as six fixed label panels and keeps the last panel's database
 * text as a base text. Passing notes overwrite the last panel, and a single-shot timer puts the
 * base text back. gewaesserZeigen fills the value panels, while the constructor writes the two
 * captions between them once.
 */
#include "core/workbench/statusleiste.h"

#include <QLabel>

StatusLeiste::StatusLeiste(const QString &datenbank, bool bearbeitbar, QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
    // Minimum widths in pixels, one per panel from left to right; the last one is also the only
    // panel added with stretch factor 1, so it takes whatever width is left.
    const int breiten[6] = {150, 75, 200, 60, 200, 50};
    for (int i = 0; i < 6; ++i) {
        m_panels[i] = new QLabel(this);
        // Plain text, so a database path or user name containing markup is shown as it is.
        m_panels[i]->setTextFormat(Qt::PlainText);
        m_panels[i]->setMinimumWidth(breiten[i]);
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        addWidget(m_panels[i], i == 5 ? 1 : 0);
    }
    m_panels[1]->setText(QStringLiteral("angelegt"));
    m_panels[3]->setText(QStringLiteral("bearbeitet"));
    // Read-only mode puts the mark before the database name, e.g. "nur Lesen · " followed by the
    // path.
    m_grundText = (bearbeitbar ? QString() : QStringLiteral("nur Lesen · ")) + datenbank;
    m_panels[5]->setText(m_grundText);
    m_panels[5]->setToolTip(bearbeitbar ? datenbank
                                        : datenbank + QStringLiteral("\nNur Lesen: kein Bearbeitungsrecht (W_GEWRECHTE)"));
    m_zeit.setSingleShot(true);
    // Restarting the timer in meldung replaces any pending timeout, so only the latest note's
    // duration counts before the base text returns.
    connect(&m_zeit, &QTimer::timeout, this, [this] { m_panels[5]->setText(m_grundText); });
}

void StatusLeiste::gewaesserZeigen(const QString &gewNr, const QString &angelegt, const QString &bearbeitet)
{
    // Panels 1 and 3 keep the captions set in the constructor; only 0, 2 and 4 change per water
    // body.
    m_panels[0]->setText(gewNr);
    m_panels[2]->setText(angelegt);
    m_panels[4]->setText(bearbeitet);
}

void StatusLeiste::meldung(const QString &text, int millisekunden)
{
    m_panels[5]->setText(text);
    m_zeit.start(millisekunden);
}
