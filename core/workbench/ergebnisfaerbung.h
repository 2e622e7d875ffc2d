#pragma once

#include "core/assessment/evaluationobserver.h"

#include <QHash>

class QLabel;
class QWidget;

// Colours the window's result panels as the section evaluation shows a main
// parameter or the total. The panels are the result panels found below the
// window when it is built; a name the window lacks is passed over.
class ErgebnisFaerbung : public EvaluationObserver
{
public:
    explicit ErgebnisFaerbung(const QWidget &fenster);

    // A result panel by name ("Panel_1", "PanelBar1", …).
    QLabel *panel(const QString &name) const { return m_panels.value(name); }

    void mainParameterShown(const MainParameterDisplay &display) override;
    void overallShown(const OverallDisplay &display) override;

private:
    QHash<QString, QLabel *> m_panels;
};
