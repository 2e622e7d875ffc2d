#include "core/platform/inifile.h"

#include "core/platform/asciitext.h"
#include "core/platform/cp1252.h"
#include "core/platform/platformdirs.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <climits>
#include <optional>
#include <vector>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

struct Span
{
    qsizetype begin = 0;
    qsizetype end = 0;
};

Span trimmed(const QByteArray &data, Span s)
{
    while (s.begin < s.end && isBlank(data.at(s.begin)))
        ++s.begin;
    while (s.end > s.begin && isBlank(data.at(s.end - 1)))
        --s.end;
    return s;
}

QByteArray bytesOf(const QByteArray &data, Span s)
{
    return data.mid(s.begin, s.end - s.begin);
}

struct Line
{
    Span content;       // without the line end
    qsizetype next = 0; // start of the following line
    bool hasLineEnd = false;
};

struct Entry
{
    QByteArray key;
    Span value;
    int line = 0;
};

struct Section
{
    QByteArray name;
    int headerLine = 0;
    int lastLine = 0; // last line before the next header (or the file end)
    std::vector<Entry> entries;
};

// The parsed view of a profile file. Lines keep their byte positions, so that
// a write changes only the bytes it must.
struct Profile
{
    QByteArray data;
    std::vector<Line> lines;
    std::vector<Section> sections;

    explicit Profile(QByteArray bytes)
        : data(std::move(bytes))
    {
        splitLines();
        parse();
    }

    void splitLines()
    {
        const qsizetype n = data.size();
        qsizetype pos = 0;
        while (pos < n) {
            Line line;
            line.content.begin = pos;
            qsizetype i = pos;
            while (i < n && data.at(i) != '\n' && data.at(i) != '\r')
                ++i;
            line.content.end = i;
            if (i < n) {
                line.hasLineEnd = true;
                if (data.at(i) == '\r' && i + 1 < n && data.at(i + 1) == '\n')
                    ++i;
                ++i;
            }
            line.next = i;
            lines.push_back(line);
            pos = i;
        }
    }

    void parse()
    {
        for (int index = 0; index < int(lines.size()); ++index) {
            const Span s = trimmed(data, lines[index].content);
            if (s.begin < s.end && data.at(s.begin) == '[') {
                const qsizetype close = data.lastIndexOf(']', s.end - 1);
                if (close > s.begin) {
                    Section section;
                    section.name = bytesOf(data, trimmed(data, {s.begin + 1, close}));
                    section.headerLine = index;
                    section.lastLine = index;
                    sections.push_back(std::move(section));
                    continue;
                }
            }
            if (sections.empty())
                continue; // lines before the first section belong to none
            Section &section = sections.back();
            section.lastLine = index;
            const qsizetype eq = data.indexOf('=', s.begin);
            if (eq < 0 || eq >= s.end)
                continue; // a line without '=' carries no value
            Entry entry;
            entry.key = bytesOf(data, trimmed(data, {s.begin, eq}));
            entry.value = trimmed(data, {eq + 1, s.end});
            entry.line = index;
            section.entries.push_back(std::move(entry));
        }
    }

    // Windows looks at the first section and the first key of a name only.
    const Section *findSection(const QByteArray &name) const
    {
        for (const Section &section : sections) {
            if (asciiGleich(section.name, name))
                return &section;
        }
        return nullptr;
    }

    static const Entry *findEntry(const Section &section, const QByteArray &key)
    {
        for (const Entry &entry : section.entries) {
            if (asciiGleich(entry.key, key))
                return &entry;
        }
        return nullptr;
    }

    std::optional<QByteArray> value(const QByteArray &section, const QByteArray &key) const
    {
        const Section *s = findSection(section);
        if (!s)
            return std::nullopt;
        const Entry *e = findEntry(*s, key);
        if (!e)
            return std::nullopt;
        QByteArray v = bytesOf(data, e->value);
        const qsizetype nul = v.indexOf('\0');
        if (nul >= 0)
            v.truncate(nul); // the value ends where a C string would
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        return v;
    }
};

QByteArray encodeName(const QString &name)
{
    QByteArray bytes = Cp1252::fromUnicode(name);
    // A line break would split the entry into lines of its own.
    bytes.replace('\r', ' ');
    bytes.replace('\n', ' ');
    return bytes;
}

QByteArray lineEnd()
{
    return QByteArrayLiteral("\r\n");
}

enum class ReadResult { Read, Missing, Failed };

ReadResult readBytes(const QString &path, QByteArray &bytes)
{
    bytes.clear();
    if (path.isEmpty())
        return ReadResult::Missing;
    QFile file(path);
    if (!file.exists())
        return ReadResult::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::Failed;
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return ReadResult::Failed;
    return ReadResult::Read;
}

Profile load(const QString &path)
{
    QByteArray bytes;
    if (readBytes(path, bytes) != ReadResult::Read)
        bytes.clear();
    return Profile(std::move(bytes));
}

bool store(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Like the profile functions: the leading decimal integer, sign allowed.
int leadingInteger(const QByteArray &text, int defaultValue)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text.at(i)))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == '+' || text.at(i) == '-')) {
        negative = text.at(i) == '-';
        ++i;
    }
    const qsizetype firstDigit = i;
    long long magnitude = 0;
    while (i < text.size() && text.at(i) >= '0' && text.at(i) <= '9') {
        if (magnitude <= (long long)INT_MAX + 1)
            magnitude = magnitude * 10 + (text.at(i) - '0');
        ++i;
    }
    if (i == firstDigit)
        return defaultValue;
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT_MAX)
        return INT_MAX;
    if (signedValue < INT_MIN)
        return INT_MIN;
    return int(signedValue);
}

} // namespace

IniFile::IniFile(QString fileName)
    : m_fileName(std::move(fileName))
{
}

QString IniFile::filePath() const
{
    // As with the profile functions, a bare name lives in the Windows directory.
    if (!m_fileName.isEmpty() && PlatformDirs::isBareFileName(m_fileName))
        return PlatformDirs::windowsDirectory() + m_fileName;
    return m_fileName;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Profile profile = load(filePath());
    const std::optional<QByteArray> value = profile.value(encodeName(section), encodeName(key));
    return value ? Cp1252::toUnicode(*value) : defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const Profile profile = load(filePath());
    const std::optional<QByteArray> value = profile.value(encodeName(section), encodeName(key));
    if (!value)
        return defaultValue;
    return leadingInteger(*value, defaultValue);
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    const Profile profile = load(filePath());
    return profile.value(encodeName(section), encodeName(key)).has_value();
}

QStringList IniFile::sections() const
{
    const Profile profile = load(filePath());
    QStringList names;
    std::vector<QByteArray> seen;
    for (const Section &section : profile.sections) {
        bool known = false;
        for (const QByteArray &name : seen)
            known = known || asciiGleich(name, section.name);
        if (known)
            continue;
        seen.push_back(section.name);
        names.append(Cp1252::toUnicode(section.name));
    }
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    const Profile profile = load(filePath());
    QStringList names;
    const Section *s = profile.findSection(encodeName(section));
    if (!s)
        return names;
    std::vector<QByteArray> seen;
    for (const Entry &entry : s->entries) {
        bool known = false;
        for (const QByteArray &name : seen)
            known = known || asciiGleich(name, entry.key);
        if (known)
            continue;
        seen.push_back(entry.key);
        names.append(Cp1252::toUnicode(entry.key));
    }
    return names;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString path = filePath();
    QByteArray bytes;
    // Never replace a file whose content could not be read.
    if (readBytes(path, bytes) == ReadResult::Failed)
        return false;
    const Profile profile(std::move(bytes));
    QByteArray data = profile.data;

    const QByteArray sectionName = encodeName(section);
    const QByteArray keyName = encodeName(key);
    const QByteArray valueBytes = encodeName(value);

    const Section *s = profile.findSection(sectionName);
    if (!s) {
        if (!data.isEmpty() && !profile.lines.back().hasLineEnd)
            data.append(lineEnd());
        data.append('[' + sectionName + ']' + lineEnd());
        data.append(keyName + '=' + valueBytes + lineEnd());
        return store(path, data);
    }

    if (const Entry *e = Profile::findEntry(*s, keyName)) {
        const Line &line = profile.lines[e->line];
        data.replace(line.content.begin, line.content.end - line.content.begin,
                     e->key + '=' + valueBytes);
        return store(path, data);
    }

    // A new key goes after the last non-blank line of the section.
    int after = s->headerLine;
    for (int i = s->lastLine; i > s->headerLine; --i) {
        const Span t = trimmed(profile.data, profile.lines[i].content);
        if (t.begin < t.end) {
            after = i;
            break;
        }
    }
    const Line &line = profile.lines[after];
    QByteArray insert = keyName + '=' + valueBytes + lineEnd();
    if (!line.hasLineEnd)
        insert.prepend(lineEnd());
    data.insert(line.next, insert);
    return store(path, data);
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::eraseKey(const QString &section, const QString &key)
{
    const QString path = filePath();
    QByteArray bytes;
    const ReadResult read = readBytes(path, bytes);
    if (read == ReadResult::Failed)
        return false;
    if (read == ReadResult::Missing)
        return true;
    const Profile profile(std::move(bytes));
    const Section *s = profile.findSection(encodeName(section));
    const Entry *e = s ? Profile::findEntry(*s, encodeName(key)) : nullptr;
    if (!e)
        return true;
    const Line &line = profile.lines[e->line];
    QByteArray data = profile.data;
    data.remove(line.content.begin, line.next - line.content.begin);
    return store(path, data);
}

bool IniFile::eraseSection(const QString &section)
{
    const QString path = filePath();
    QByteArray bytes;
    const ReadResult read = readBytes(path, bytes);
    if (read == ReadResult::Failed)
        return false;
    if (read == ReadResult::Missing)
        return true;
    const Profile profile(std::move(bytes));
    const QByteArray name = encodeName(section);
    // Every section of the name goes, so that no later duplicate shows through.
    QByteArray data;
    data.reserve(profile.data.size());
    qsizetype copied = 0;
    bool erased = false;
    for (const Section &s : profile.sections) {
        if (!asciiGleich(s.name, name))
            continue;
        const qsizetype from = profile.lines[s.headerLine].content.begin;
        data.append(profile.data.mid(copied, from - copied));
        copied = profile.lines[s.lastLine].next;
        erased = true;
    }
    if (!erased)
        return true;
    data.append(profile.data.mid(copied));
    return store(path, data);
}
