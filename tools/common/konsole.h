#pragma once

#include <QByteArray>
#include <QString>

// What a command-line tool writes to its terminal or log.
namespace Konsole {

// The text in the terminal's encoding with every line end (the program's
// messages separate lines with \r, as on Windows) as \n.
QByteArray text(const QString &text);

// A tool prints its own lines only: Qt's notes on the environment (a missing
// XDG_RUNTIME_DIR and the like) are left out; Qt's errors still go to
// stderr. Call before the application object is made.
void nurEigeneZeilen();

} // namespace Konsole
