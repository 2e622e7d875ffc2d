#pragma once

#include "core/workbench/ergaenzungsblatt.h"

#include <QWidget>

class QButtonGroup;
class QLabel;
class QPlainTextEdit;

// "Ergänzungen, Potential" of the current section: a heading naming the
// section, the notes on its potential and the potential. Exchanges a
// supplement record whose general notes stay empty.
class AbschnittErgaenzung : public QWidget
{
    Q_OBJECT

public:
    explicit AbschnittErgaenzung(bool bearbeitbar, QWidget *parent = nullptr);

    void setKopf(const QString &text);
    // A potential outside 0 … 7 leaves the buttons as they are.
    void anzeigen(const typErgaenzung &ergaenzung);
    typErgaenzung ergaenzung() const;

private:
    QLabel *m_kopf = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QButtonGroup *m_potential = nullptr;
};
