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

// Writes an object's stored content to "strgtempobjfile" + the extension of
// dateiname in the private temporary directory, replacing the earlier copy.
// Returns the path, or an empty string with fehler set.
QString ObjektTempDateiSchreiben(const QByteArray &inhalt, const QString &dateiname, QString *fehler = nullptr);
