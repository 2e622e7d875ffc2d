#pragma once

#include <QString>

// Where the platform services of the program live on this system.
namespace PlatformDirs {
// "Windows directory": $FLUV_WINDIR if set, else $XDG_CONFIG_HOME/fluv/
// (default ~/.config/fluv/); always with a trailing '/', created on demand.
QString windowsDirectory();
// Directory of the core library file (the one holding this code), with '/'.
QString coreLibraryDirectory();
// Directory of the running program's executable, with '/'; empty when unknown.
QString programDirectory();
// Full path of the core library file.
QString coreLibraryPath();
// Log-on name of the user; "-" when it cannot be read or is empty.
QString logonName();
// Host name of the computer; empty when unknown.
QString computerName();
// A private per-user temporary directory (created 0700), with trailing '/'.
QString privateTempDirectory();
// True when a location has no directory or server part (no '/', '\\' or ':').
bool isBareFileName(const QString &location);
}
