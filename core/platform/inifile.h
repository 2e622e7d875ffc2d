#pragma once

#include <QString>
#include <QStringList>

// Profile ("ini") file with Windows profile semantics: section and key names
// compare case-insensitively (ASCII), values are trimmed, the file is
// Windows-1252 with CRLF line ends. A missing or unreadable file reads as
// empty; damaged content (odd bytes, no sections, very long lines) never throws.
class IniFile
{
public:
    explicit IniFile(QString fileName);

    const QString &fileName() const { return m_fileName; }

    // Reads the file anew on every call, as the profile functions do.
    QString readString(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool hasKey(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Writes keep the order and the other content of the file; a missing file
    // or section is created. Returns false when the file cannot be written.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool eraseSection(const QString &section);

private:
    QString m_fileName;
};
