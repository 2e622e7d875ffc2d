#pragma once

#include <QIcon>

// The icon of every window of the core: a river running through the seven
// structure-quality classes, drawn in their screen colours.
QIcon Programmsymbol();
