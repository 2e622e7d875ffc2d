#pragma once

#include <QString>
#include <QStringList>

// Reads a small configuration file without hanging or exhausting memory:
// only a regular file (a symbolic link counts by its target, so a FIFO or a
// device behind a link is refused too) of at most `grenze` bytes, opened
// without blocking.
namespace KleineDatei {
enum class Ergebnis { Gelesen, Fehlt, Abgelehnt };
constexpr qint64 kGrenze = 4 * 1024 * 1024;
// grund (German) says why a file was refused.
Ergebnis lesen(const QString &path, QByteArray &bytes, QString *grund = nullptr, qint64 grenze = kGrenze);
} // namespace KleineDatei

// Profile ("ini") file with Windows profile semantics: section and key names
// compare case-insensitively (ASCII), values are trimmed, the file is
// Windows-1252 with CRLF line ends. A missing or unreadable file reads as
// empty (as does one refused by KleineDatei); damaged content (odd bytes, no
// sections, very long lines) never throws. A file that starts with a UTF-8
// byte-order mark is read and written as UTF-8.
// As on Windows: the first of duplicate sections or keys counts, one pair of
// matching surrounding quotes (" or ') is removed from a value, a value ends
// at a NUL byte, and a line without '=' is no key.
class IniFile
{
public:
    explicit IniFile(QString fileName);

    const QString &fileName() const { return m_fileName; }
    // The file actually used: a bare name (no directory) lies in the Windows
    // directory, as with the profile functions.
    QString filePath() const;

    // Reads the file anew on every call, as the profile functions do.
    QString readString(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    // The leading decimal integer of the value (sign allowed, clamped to int);
    // the default when the key is missing or the value starts with no digit.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool hasKey(const QString &section, const QString &key) const;
    bool hasSection(const QString &section) const;
    // Whether the file could be read, and if not, why (for messages that
    // must say which file was used).
    KleineDatei::Ergebnis lesbarkeit(QString *grund = nullptr) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Writes keep the order and the other content of the file; a missing file
    // or section is created. Returns false when the file cannot be written.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool eraseKey(const QString &section, const QString &key);
    bool eraseSection(const QString &section);

private:
    QString m_fileName;
};
