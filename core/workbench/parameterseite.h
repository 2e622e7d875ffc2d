#pragma once

#include <QWidget>
#include <map>
#include <vector>

class AbschnittAuswertung;
class WertGrid;

// The page of one main parameter (1 … 6): a grid for each of its value
// lists, placed in columns from top to bottom on a scrollable area (a user
// layout may move them later), the bar with the main parameter's result and,
// for banks (5) and surroundings (6), the left and right results above it.
class ParameterSeite : public QWidget
{
    Q_OBJECT

public:
    ParameterSeite(int hp, const std::vector<int> &typen, AbschnittAuswertung &auswertung, QWidget *parent = nullptr);

    // The grids by type number.
    const std::map<int, WertGrid *> &grids() const { return m_grids; }

private:
    std::map<int, WertGrid *> m_grids;
};
