#pragma once

#include <QString>

class QDialog;
class QWidget;

// The program's help: German HTML pages, one per help context, installed in
// the folder "help" next to the core library.
namespace Hilfe {

// The installed help folder, with a trailing '/'.
QString verzeichnis();

// The page of a help context: "<kontext>.html" in the help folder, or the
// folder's "index.html" when the context has no page of its own; empty when
// neither exists.
QString seitePfad(int kontext);

// Shows the page of a help context in the help viewer. There is one viewer;
// a second call shows the new page in it. The viewer is not modal; when a
// modal dialog is active it becomes that dialog's child so that it takes
// input. Returns the viewer, or nullptr when no page exists (then an error
// box says so).
QDialog *zeigen(int kontext, QWidget *parent = nullptr);

// Closes the viewer (the session ends).
void schliessen();

// The help context of a control: the "helpContext" property of the control or
// of its nearest parent that has one, else vorgabe.
int kontextVon(const QWidget *control, int vorgabe);

// Help for a window: F1 opens the page of the focused control; Shift+F1 (or
// the caption's "?" where the window manager offers one) enters context-help
// mode, and the next click opens the page of the control clicked.
void einrichten(QWidget *fenster, int vorgabe);

} // namespace Hilfe
