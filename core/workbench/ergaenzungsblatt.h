#pragma once

#include <QString>
#include <QWidget>

class QBoxLayout;
class QButtonGroup;
class QPlainTextEdit;

// The supplement texts and the development potential (0 … 7) of a water
// body or of a section, as the supplement pages show and edit them.
struct typErgaenzung
{
    QString allgemein;     // general notes on the whole water body; a section has none
    QString potentialText; // notes on the potential
    int potential = 0;
    bool operator==(const typErgaenzung &) const = default;
};

// A row of radio buttons 0 … 7 added to layout; the button ids are the potentials.
QButtonGroup *potentialKnoepfe(QWidget *eltern, QBoxLayout *layout, bool bearbeitbar);

// "Ergänzungsblatt": the water body's general notes, its potential and the
// notes on it.
class ErgaenzungsBlatt : public QWidget
{
    Q_OBJECT

public:
    explicit ErgaenzungsBlatt(bool bearbeitbar, QWidget *parent = nullptr);

    // A potential outside 0 … 7 leaves the buttons as they are.
    void anzeigen(const typErgaenzung &ergaenzung);
    typErgaenzung ergaenzung() const;

private:
    QPlainTextEdit *m_allgemein = nullptr;
    QPlainTextEdit *m_potentialText = nullptr;
    QButtonGroup *m_potential = nullptr;
};
