#pragma once

#include <QString>

// Small services shared by the plug-in's exports and dialogs.

// The stored value of key in section, trimmed; the default when the file does
// not exist, the key is absent or its value is empty.
QString ReadIniValue(const QString &iniFile, const QString &section, const QString &key,
                     const QString &defaultValue);
// The "Windows directory" of this system, with a trailing separator.
QString WindowsDirectory();
// The system's shared-library directory, with a trailing separator; on
// failure the error is reported and "/usr/lib/" is returned.
QString SystemDirectory();
// The installation file "ravo32.ini" in the Windows directory; an existing
// file whose name differs only in case (as "RAVO32.INI") is taken instead.
QString InstallationIniPath();
// The text with a trailing separator; an empty text becomes the separator alone.
QString WithTrailingBackslash(const QString &path);
// Directory holding the plug-in library itself, with a trailing separator.
QString PluginDirectory();
// Installation directory: key "Path" of section "Configuration" in
// "ravo32.ini", by default the plug-in's own directory; trailing separator.
QString ProgramDirectory();

// Modal boxes with a single "OK" button and the given caption.
void WarnBox(const QString &caption, const QString &text);
void ErrorBox(const QString &caption, const QString &text);

// Opens a file with the application associated with its type. Returns a
// shell-style code: above 32 on success, otherwise the reason (2 the file does
// not exist, 31 no associated application), which is also reported.
int OpenWithShell(const QString &fileName);
