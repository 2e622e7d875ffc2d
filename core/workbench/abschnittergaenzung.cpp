/*
 * Builds the supplement panel of a section: a bold heading, a notes editor and the potential
 * buttons made by potentialKnoepfe. The editor is read-only unless bearbeitbar, which is also
 * passed on to potentialKnoepfe. anzeigen fills the editor and checks the matching button, and
 * ergaenzung reads both back into a record whose first field is an empty string.
 */
#include "core/workbench/abschnittergaenzung.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

AbschnittErgaenzung::AbschnittErgaenzung(bool bearbeitbar, QWidget *parent) : QWidget(parent)
{
    setProperty("helpContext", 3030);
    auto *layout = new QVBoxLayout(this);
    m_kopf = new QLabel(this);
    m_kopf->setTextFormat(Qt::PlainText);
    // Bold in the window's own font (a style sheet would fall back to the system font).
    QFont f = m_kopf->font();
    f.setBold(true);
    m_kopf->setFont(f);
    layout->addWidget(m_kopf);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(!bearbeitbar);
    layout->addWidget(m_text, 1);
    auto *box = new QGroupBox(QStringLiteral("Potential Abschnitt"), this);
    m_potential = potentialKnoepfe(box, new QHBoxLayout(box), bearbeitbar);
    layout->addWidget(box);
}

void AbschnittErgaenzung::setKopf(const QString &text)
{
    m_kopf->setText(text);
}

void AbschnittErgaenzung::anzeigen(const typErgaenzung &e)
{
    // Only the editor's signals are blocked while its text is replaced, so loading a record does
    // not look like an edit.
    QSignalBlocker b(m_text);
    if (QAbstractButton *r = m_potential->button(e.potential))
        r->setChecked(true);
    m_text->setPlainText(e.potentialText);
}

typErgaenzung AbschnittErgaenzung::ergaenzung() const
{
    // With no button checked, checkedId is -1 and the potential is stored as 0.
    return {QString(), m_text->toPlainText(), std::max(0, m_potential->checkedId())};
}
