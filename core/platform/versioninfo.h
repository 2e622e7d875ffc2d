#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Reads the version items of a file: the version note a library of this
// program carries in its ELF file (see versionresource.h). Any file can be
// given; one without the note has no version resource, and then every item is
// empty and the version is 0.0.0.0.
class TVersionInfo
{
public:
    explicit TVersionInfo(const QString &fileName);

    bool hasResource() const { return m_hasResource; }
    // Why there is no version resource: an errno value, or
    // kNoVersionResource when the file was read but carries no note.
    int errorCode() const { return m_errorCode; }
    QString errorText() const { return m_errorText; }
    static constexpr int kNoVersionResource = 1813;

    // Fixed version part.
    int majorVersion() const { return m_fixed[0]; }
    int minorVersion() const { return m_fixed[1]; }
    int releaseNumber() const { return m_fixed[2]; }
    int buildNumber() const { return m_fixed[3]; }

    // Item by number: 0 the language name of the translation in use,
    // 1 "CompanyName" … 12 "SpecialBuild"; other numbers give an empty text.
    // A value of at most one character counts as empty.
    QString itemText(int number) const;
    // The item name of a number 1..12 ("CompanyName" …), else empty.
    static QString itemName(int number);

    // The raw value stored under a path such as
    // "\StringFileInfo\040704e4\CompanyName"; empty when absent.
    QString value(const QString &path) const;

    int translationCount() const { return int(m_translations.size()); }
    // Language identifier in the low 16 bits, code page in the high 16 bits.
    std::uint32_t translation(int index) const;
    std::uint32_t currentTranslation() const;
    // An index at or beyond the count keeps the current translation.
    void selectTranslation(int index);

    // The name of a language identifier as a German system gives it, e.g.
    // "Deutsch (Deutschland)".
    static QString languageName(std::uint16_t languageId);

private:
    bool parseNote(const QByteArray &desc, bool bigEndian);

    bool m_hasResource = false;
    int m_errorCode = 0;
    QString m_errorText;
    int m_fixed[4] = {0, 0, 0, 0};
    std::vector<std::uint32_t> m_translations;
    int m_current = 0;
    std::vector<std::pair<QByteArray, QByteArray>> m_values;
};

// "%d.%d.%d.%d" of the file's fixed version part; "0.0.0.0" without one.
QString fileVersionText(const QString &fileName);
