#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;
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

// Why a stored object must not be handed to an application, as it ends
// "… wird nicht geöffnet, weil es <Grund> ist": "ein Programm", "ein Skript",
// "ein Installationspaket" or "ein Desktop-Eintrag"; empty when it may be
// opened. Judged by the name and by the content, each on its own, so that a
// program renamed to ".jpg" is refused as well. Documents a browser shows
// (HTML, SVG) run nothing of ours and may be opened.
QString ObjektSperrgrund(const QString &dateiname, const QByteArray &inhalt);
bool ObjektDarfGeoeffnetWerden(const QString &dateiname, const QByteArray &inhalt);

// DateiOeffnen for the copy of a stored object: a refused object gets the
// message "<path> wird nicht geöffnet, weil es <Grund> ist." and is not opened.
bool ObjektOeffnen(QWidget *owner, const QString &path);

// The session's own directory for copies of stored objects, inside the
// private temporary directory; made on first use (left-overs of ended
// processes are removed then). Empty when it cannot be made.
QString ObjektTempVerzeichnis();

// Removes the session's directory with every copy in it (session end).
void ObjektTempVerzeichnisEntfernen();

// The copy of entry id: "strgtempobjfile-<id>" + the extension of dateiname
// in the session's object directory, so that each entry has a file of its
// own. Empty when the directory cannot be made.
QString ObjektTempDateiName(const QString &dateiname, qint64 id);

// Writes an entry's stored content to its copy, replacing an earlier copy of
// the same entry. Returns the path, or an empty string with fehler set.
QString ObjektTempDateiSchreiben(const QByteArray &inhalt, const QString &dateiname, qint64 id, QString *fehler = nullptr);
// The same with the content written by schreiben, which sets fehler and
// returns false on failure (the copy is then left as it was).
QString ObjektTempDateiSchreiben(const std::function<bool(QIODevice &ziel)> &schreiben, const QString &dateiname,
                                 qint64 id, QString *fehler = nullptr);
