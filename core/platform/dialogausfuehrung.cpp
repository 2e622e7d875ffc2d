#include "core/platform/dialogausfuehrung.h"

#include <QList>

namespace {

// Innermost last. Dialogs run on the GUI thread only.
QList<DialogAntwortBasis *> &antworten()
{
    static QList<DialogAntwortBasis *> liste;
    return liste;
}

} // namespace

DialogAntwortBasis::DialogAntwortBasis(Antwort antwort) : m_antwort(std::move(antwort))
{
    antworten().append(this);
}

DialogAntwortBasis::~DialogAntwortBasis()
{
    // Not necessarily the innermost: a test may replace an answer it holds.
    antworten().removeOne(this);
}

int DialogAusfuehren(QDialog &dialog)
{
    // A copy: an answer may install or end answers of its own (a nested dialog).
    const QList<DialogAntwortBasis *> liste = antworten();
    for (auto it = liste.crbegin(); it != liste.crend(); ++it) {
        if (!antworten().contains(*it))
            continue;
        if (const std::optional<int> ergebnis = (*it)->m_antwort(dialog))
            return *ergebnis;
    }
    return dialog.exec();
}
