/*
 * A group box of radio buttons whose button ids equal their entry index, so checkedId is the
 * stored value. setCurrentIndex with an unknown index clears the choice. currentIndexChanged fires
 * only for the button that becomes checked.
 */
#include "core/workbench/auswahlgruppe.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

AuswahlGruppe::AuswahlGruppe(const QString &titel, const QStringList &eintraege, int spalten, QWidget *parent)
    : QGroupBox(titel, parent), m_gruppe(new QButtonGroup(this))
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setVerticalSpacing(0);
    // A column count of zero or less is taken as one.
    spalten = std::max(1, spalten);
    // The division rounds up: 7 entries in 3 columns give 3 rows, so entry 4 lands in row 1,
    // column 1. An empty list gives 0 rows, and the loop below never runs to divide by it.
    const int zeilen = (int(eintraege.size()) + spalten - 1) / spalten;
    // Filled column by column, as a radio group of the original lays out its items.
    for (int i = 0; i < eintraege.size(); ++i) {
        auto *knopf = new QRadioButton(eintraege.at(i), this);
        m_gruppe->addButton(knopf, i);
        layout->addWidget(knopf, i % zeilen, i / zeilen);
    }
    // idToggled fires for both the button that turns off and the one that turns on; only the id of
    // the one turning on is passed on.
    connect(m_gruppe, &QButtonGroup::idToggled, this, [this](int id, bool an) {
        if (an)
            Q_EMIT currentIndexChanged(id);
    });
}

int AuswahlGruppe::currentIndex() const
{
    return m_gruppe->checkedId();
}

void AuswahlGruppe::setCurrentIndex(int index)
{
    if (QAbstractButton *knopf = m_gruppe->button(index)) {
        knopf->setChecked(true);
        return;
    }
    // An exclusive group cannot uncheck its last button.
    if (QAbstractButton *gewaehlt = m_gruppe->checkedButton()) {
        m_gruppe->setExclusive(false);
        gewaehlt->setChecked(false);
        m_gruppe->setExclusive(true);
    }
}

QString AuswahlGruppe::currentText() const
{
    const QAbstractButton *knopf = m_gruppe->checkedButton();
    return knopf ? knopf->text() : QString();
}

int AuswahlGruppe::count() const
{
    return int(m_gruppe->buttons().size());
}

QRadioButton *AuswahlGruppe::knopf(int index) const
{
    return qobject_cast<QRadioButton *>(m_gruppe->button(index));
}
