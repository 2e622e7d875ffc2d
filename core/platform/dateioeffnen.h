#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// Opens a file with the application the desktop associates with its type.
// Errors are shown as error boxes with the single button "Abbrechen":
//   "Die Datei <path> wurde nicht gefunden."
//   "Für <path> ist keine Anwendung definiert."
//   "Die Anwendung <executable> kann nicht gestartet werden."
// A file that would run by itself (execute permission, a program, a script,
// a desktop entry) is never started: it is treated as having no application.
// owner may be nullptr. True when the application was started.
bool DateiOeffnen(QWidget *owner, const QString &path);

// True when DateiOeffnen would find an application for the file (no message).
bool AnwendungZugeordnet(const QString &path);

// Extension of a stored file name with its dot ("C:\\fotos\\bild.JPG" gives
// ".JPG"); empty when there is none. Both separators count, as stored names
// may come from either platform.
QString DateiErweiterung(const QString &dateiname);

// Whether a stored object may be handed to an application: refused are
// programs, scripts, installer packages, archives a runtime executes, desktop
// entries and documents a browser runs scripts in (HTML, SVG), judged by the
// name and by the content, each on its own, so that a program renamed to
// ".jpg" is refused as well.
bool ObjektDarfGeoeffnetWerden(const QString &dateiname, const QByteArray &inhalt);

// DateiOeffnen for the copy of a stored object: a refused object gets the
// message for a file without application, "Für <path> ist keine Anwendung
// definiert.", and is not opened.
bool ObjektOeffnen(QWidget *owner, const QString &path);

// The session's own directory for copies of stored objects, inside the
// private temporary directory; made on first use (left-overs of ended
// processes are removed then). Empty when it cannot be made.
QString ObjektTempVerzeichnis();

// Removes the session's directory with every copy in it (session end).
void ObjektTempVerzeichnisEntfernen();

// Writes an object's stored content to "strgtempobjfile" + the extension of
// dateiname in the session's object directory, replacing the earlier copy.
// Returns the path, or an empty string with fehler set.
QString ObjektTempDateiSchreiben(const QByteArray &inhalt, const QString &dateiname, QString *fehler = nullptr);
