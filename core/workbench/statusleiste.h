#pragma once

#include <QStatusBar>
#include <QTimer>

class QLabel;

// The workbench's status bar: six panels — the water number, "angelegt" and
// who created it when, "bearbeitet" and who changed it last when, and the
// database (with the read-only mark first, so that a long name cannot hide it).
class StatusLeiste : public QStatusBar
{
    Q_OBJECT

public:
    StatusLeiste(const QString &datenbank, bool bearbeitbar, QWidget *parent = nullptr);

    void gewaesserZeigen(const QString &gewNr, const QString &angelegt, const QString &bearbeitet);
    // A passing note in the last panel for a while: the bar's own messages
    // would hide all six panels meanwhile.
    void meldung(const QString &text, int millisekunden);

private:
    QLabel *m_panels[6] = {};
    QString m_grundText;
    QTimer m_zeit;
};
