/*
 * Builds the supplement page: an editor for the general notes, a row of radio buttons for
 * potential 0 to 7, and an editor for the notes on the potential. anzeigen fills these controls
 * from a typErgaenzung, and ergaenzung reads them back into one. Both texts are read-only when the
 * page is not editable.
 */
#include "core/workbench/ergaenzungsblatt.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Bold in the window's own font (a style sheet would fall back to the system font).
QLabel *ueberschrift(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

QButtonGroup *potentialKnoepfe(QWidget *eltern, QBoxLayout *layout, bool bearbeitbar)
{
    auto *gruppe = new QButtonGroup(eltern);
    // Adds eight buttons with group ids 0 to 7. A QButtonGroup is exclusive by default, so at most
    // one potential is checked.
    for (int i = 0; i <= 7; ++i) {
        auto *r = new QRadioButton(i == 0 ? QStringLiteral("0 ") : QString::number(i), eltern);
        r->setEnabled(bearbeitbar);
        gruppe->addButton(r, i);
        layout->addWidget(r);
    }
    return gruppe;
}

ErgaenzungsBlatt::ErgaenzungsBlatt(bool bearbeitbar, QWidget *parent) : QWidget(parent)
{
    setProperty("helpContext", 2000);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ueberschrift(QStringLiteral(" allgemeine Ergänzungen (Gesamtgewässer)"), this));
    m_allgemein = new QPlainTextEdit(this);
    m_allgemein->setObjectName(QStringLiteral("GewErgaenzAllg"));
    m_allgemein->setReadOnly(!bearbeitbar);
    layout->addWidget(m_allgemein, 1);
    layout->addWidget(ueberschrift(QStringLiteral(" Entwicklungspotential Gesamtgewässer"), this));
    auto *zeile = new QWidget(this);
    auto *zl = new QHBoxLayout(zeile);
    m_potential = potentialKnoepfe(zeile, zl, bearbeitbar);
    zl->addStretch(1);
    layout->addWidget(zeile);
    m_potentialText = new QPlainTextEdit(this);
    m_potentialText->setReadOnly(!bearbeitbar);
    layout->addWidget(m_potentialText, 1);
}

void ErgaenzungsBlatt::anzeigen(const typErgaenzung &e)
{
    // The two editors' signals are blocked while they are filled, so loading does not look like a
    // user edit. The button group's signals are not blocked.
    QSignalBlocker b1(m_allgemein), b2(m_potentialText);
    // button() returns null for an id outside 0 to 7, and in that case the previous choice stays
    // checked.
    if (QAbstractButton *r = m_potential->button(e.potential))
        r->setChecked(true);
    m_allgemein->setPlainText(e.allgemein);
    m_potentialText->setPlainText(e.potentialText);
}

typErgaenzung ErgaenzungsBlatt::ergaenzung() const
{
    // checkedId is -1 when no button is checked; std::max turns that into potential 0.
    return {m_allgemein->toPlainText(), m_potentialText->toPlainText(), std::max(0, m_potential->checkedId())};
}
