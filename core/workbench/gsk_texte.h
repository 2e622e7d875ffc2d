#pragma once

#include <QStringList>

// Item texts of the header data, shared by the workbench and its editing dialog.
namespace GskTexte {
inline QStringList nutzungen()
{
    return {QStringLiteral("Schiffahrt"), QStringLiteral("Wasserkraft"), QStringLiteral("Hochwasserschutz"),
            QStringLiteral("Siedlung"), QStringLiteral("Landwirtschaft")};
}
inline QStringList lagen()
{
    return {QStringLiteral("Ortlage, Bebauung"), QStringLiteral("geringe Bebauung"), QStringLiteral("ohne Bebauung")};
}
inline QStringList groessenklassen()
{
    return {QStringLiteral("<1 m"), QStringLiteral("1-5 m"), QStringLiteral("5-10 m"), QStringLiteral(">10 m")};
}
inline QStringList gewaessertypen()
{
    return {QStringLiteral("Kerbtalgewässer (Bk)"), QStringLiteral("Sohlenkerbtalgewässer (Bs)"),
            QStringLiteral("Muldentalgewässer (Bm)"), QStringLiteral("Sohlen-Auentalgewässer (Ba)"),
            QStringLiteral("Kiesgeprägtes Fließgewässer (TK)"), QStringLiteral("Sandgeprägtes Fließgewässer (TS)"),
            QStringLiteral("organisch geprägtes Fließgew. (TO)"), QStringLiteral("Löß/Lehmgeprägtes Fließgew. (TL))"),
            QStringLiteral("Fließgew. d.gr. Feinmaterialauen (TF)"), QStringLiteral("Küstenmarschgewässer (Kü)")};
}
}

class QCheckBox;
class QTableView;

// Bit sets shown as rows of check boxes (box i stands for bit i; a box is
// ticked when its bit is set).
// A read-only list of records: whole rows selected, one at a time, rows of
// the given height without row headers, titles not highlighted (every title
// would turn bold for the selected row and be cut off).
void ListenGridEinrichten(QTableView *grid, int zeilenHoehe);

int Bitmenge(QCheckBox *const *boxen, int anzahl);
void BitmengeZeigen(QCheckBox *const *boxen, int anzahl, int bits);

// The hourglass for the length of a scope.
struct Sanduhr
{
    Sanduhr();
    ~Sanduhr();
    Sanduhr(const Sanduhr &) = delete;
    Sanduhr &operator=(const Sanduhr &) = delete;
};
