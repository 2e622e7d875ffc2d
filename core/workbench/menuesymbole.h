#pragma once

#include <QIcon>

class QStyle;

// The window's image list: the icon of a menu entry by its image number.
// The desktop's icon theme is asked first, the widget style's own symbols
// stand in where a theme lacks the name (or there is no theme at all).
// Unknown numbers give a null icon.
QIcon MenueSymbol(int bildIndex, const QStyle *style);
