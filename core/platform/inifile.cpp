/*
 * Reads and edits Windows-style profile files while keeping every byte a change does not touch.
 * Each call reads the whole file through KleineDatei::lesen, which refuses anything that is not a
 * regular file or is over a size limit, and builds a Profile: the lines with their byte spans,
 * then the sections and key=value entries found in them. Lookups compare names
 * ASCII-case-insensitively and take the first section and the first key of a name; writes splice
 * new bytes into a copy of the original and replace the file through QSaveFile. Text is UTF-8 when
 * the file starts with a byte-order mark followed by valid UTF-8, else Windows-1252.
 */
#include "core/platform/inifile.h"

#include "core/platform/asciitext.h"
#include "core/platform/cp1252.h"
#include "core/platform/platformdirs.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Line breaks are not blanks: they end a line before trimming ever sees it.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// A half-open byte range [begin, end) into Profile::data.
struct Span
{
    qsizetype begin = 0;
    qsizetype end = 0;
};

// "  Farbe = rot " with the whole line as span gives the span of "Farbe = rot".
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

// next is content.end plus the length of the line end: 0 at the file end, 1 for CR or LF, 2 for CR
// LF.
struct Line
{
    Span content;       // without the line end
    qsizetype next = 0; // start of the following line
    bool hasLineEnd = false;
};

// key holds the trimmed bytes as written; value is a trimmed span, still with any quotes; line
// indexes Profile::lines.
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
    // Includes blank lines, so a new key can be placed before them and a section can be erased
    // through its last line.
    int lastLine = 0; // last line before the next header (or the file end)
    std::vector<Entry> entries;
};

// The parsed view of a profile file. Lines keep their byte positions, so that
// a write changes only the bytes it must.
const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");

// Only valid UTF-8 reads as UTF-8: other bytes would not come back the same
// when a name is looked up again, so such a file keeps the 8-bit reading.
// Stateless: a sequence cut off at the end is an error too (it becomes one as
// soon as a write appends a line break).
bool gueltigesUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

// All spans and line positions point into data, so data itself is never changed; every write edits
// a copy.
struct Profile
{
    QByteArray data;
    std::vector<Line> lines;
    std::vector<Section> sections;
    bool utf8 = false; // the file starts with a byte-order mark

    explicit Profile(QByteArray bytes)
        : data(std::move(bytes))
        , utf8(data.startsWith(kBom) && gueltigesUtf8(data.mid(kBom.size())))
    {
        splitLines();
        parse();
    }

    QByteArray encode(const QString &text) const
    {
        // Names are encoded the same way before lookup, because all comparisons are on bytes.
        QByteArray bytes = utf8 ? text.toUtf8() : Cp1252::fromUnicode(text);
        // A line break would split the entry into lines of its own.
        bytes.replace('\r', ' ');
        bytes.replace('\n', ' ');
        return bytes;
    }

    QString decode(const QByteArray &bytes) const
    {
        if (!utf8)
            return Cp1252::toUnicode(bytes);
        // fromUtf8 drops a leading byte-order mark: a name that starts with
        // those bytes (a second mark inside the file) would not be found again.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(bytes);
    }

    void splitLines()
    {
        const qsizetype n = data.size();
        // The byte-order mark is skipped, so it is not part of the first line's content.
        qsizetype pos = utf8 ? kBom.size() : 0;
        while (pos < n) {
            Line line;
            line.content.begin = pos;
            qsizetype i = pos;
            // CR, LF and CR LF all end a line: "a\r\nb" gives "a" with next 3, then "b" without a
            // line end.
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
                // The last ']' closes the name, so "[a]b]" names "a]b"; a line starting with '['
                // that has no ']' after it is read as an ordinary line.
                const qsizetype close = data.lastIndexOf(']', s.end - 1);
                if (close > s.begin) {
                    Section section;
                    // Blanks inside the brackets go: "[ Farben ]" names "Farben".
                    section.name = bytesOf(data, trimmed(data, {s.begin + 1, close}));
                    section.headerLine = index;
                    section.lastLine = index;
                    sections.push_back(std::move(section));
                    continue;
                }
            }
            // Lines before the first header are neither entries nor part of any section.
            if (sections.empty())
                continue; // lines before the first section belong to none
            Section &section = sections.back();
            // Every line up to the next header extends the section, with or without a value.
            section.lastLine = index;
            // The first '=' splits the line: "a=b=c" gives key "a" and value "b=c"; the search
            // runs on past the line, hence the check against s.end.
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
        // A matching pair of quotes is dropped: "'x'" gives x, while "\"x'" stays as it is.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        return v;
    }
};

// New lines always get CR LF, whatever line ends the file uses elsewhere.
QByteArray lineEnd()
{
    return QByteArrayLiteral("\r\n");
}

enum class ReadResult { Read, Missing, Failed };

ReadResult readBytes(const QString &path, QByteArray &bytes)
{
    switch (KleineDatei::lesen(path, bytes)) {
    case KleineDatei::Ergebnis::Gelesen:
        return ReadResult::Read;
    case KleineDatei::Ergebnis::Fehlt:
        return ReadResult::Missing;
    case KleineDatei::Ergebnis::Abgelehnt:
        break;
    }
    return ReadResult::Failed;
}

// A missing or refused file reads as an empty profile, so every lookup gives its default.
Profile load(const QString &path)
{
    QByteArray bytes;
    if (readBytes(path, bytes) != ReadResult::Read)
        bytes.clear();
    return Profile(std::move(bytes));
}

QString systemGrund(int fehler)
{
    switch (fehler) {
    case EACCES:
    case EPERM:
        return QStringLiteral("keine Leseberechtigung");
    case ELOOP:
        return QStringLiteral("zu viele symbolische Verweise");
    case EISDIR:
        return QStringLiteral("ein Verzeichnis, keine Datei");
    default:
        return QStringLiteral("Fehler beim Lesen (%1)").arg(QString::fromLocal8Bit(std::strerror(fehler)));
    }
}

// 1048576 gives "1 MiB", 2097152 gives "2 MiB", 1500000 gives "1500000 Bytes".
QString grenzeText(qint64 grenze)
{
    if (grenze >= 1024 * 1024 && grenze % (1024 * 1024) == 0)
        return QStringLiteral("%1 MiB").arg(grenze / (1024 * 1024));
    return QStringLiteral("%1 Bytes").arg(grenze);
}

// QSaveFile writes a temporary file and renames it over the target on commit; the fallback writes
// in place where no temporary file can be made there. A short write cancels, leaving the old file.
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
    // " -12abc" gives -12, "+7" gives 7, "abc" and "-" give defaultValue.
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
        // The magnitude stops growing just past INT_MAX, so long digit runs cannot overflow;
        // "99999999999" clamps to INT_MAX and "-2147483648" gives INT_MIN.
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

KleineDatei::Ergebnis KleineDatei::lesen(const QString &path, QByteArray &bytes, QString *grund, qint64 grenze)
{
    // Cleared first, so bytes is empty after any result other than Gelesen.
    bytes.clear();
    auto ablehnen = [&](const QString &text) {
        if (grund)
            *grund = text;
        return Ergebnis::Abgelehnt;
    };
    if (path.isEmpty())
        return Ergebnis::Fehlt;
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that opening a FIFO returns at once; the type check
    // below then refuses it.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int fehler = errno;
        // A missing file, or a path through something that is not a directory, counts as absent;
        // every other open error is a refusal with a reason.
        if (fehler == ENOENT || fehler == ENOTDIR)
            return Ergebnis::Fehlt;
        return ablehnen(systemGrund(fehler));
    }
    // Closes the descriptor on every return path below.
    struct FdSchliessen
    {
        int fd;
        ~FdSchliessen() { ::close(fd); }
    } schliessen{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return ablehnen(systemGrund(errno));
    if (S_ISDIR(st.st_mode))
        return ablehnen(systemGrund(EISDIR));
    if (!S_ISREG(st.st_mode))
        return ablehnen(S_ISFIFO(st.st_mode) ? QStringLiteral("keine gewöhnliche Datei, sondern eine Pipe (FIFO)")
                                             : QStringLiteral("keine gewöhnliche Datei, sondern ein Gerät oder Socket"));
    // Refuses before reading anything; st_size also sizes the buffer reserved below.
    if (st.st_size > grenze)
        return ablehnen(QStringLiteral("größer als %1 (%2 Bytes)").arg(grenzeText(grenze)).arg(qint64(st.st_size)));
    // The size may have changed since fstat: never read beyond the limit.
    QByteArray data;
    data.reserve(qsizetype(st.st_size));
    char buffer[16384];
    // EINTR retries the read; the limit is checked after each chunk, so at most one chunk past
    // grenze is ever held.
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ablehnen(systemGrund(errno));
        }
        if (n == 0)
            break;
        data.append(buffer, qsizetype(n));
        if (data.size() > grenze)
            return ablehnen(QStringLiteral("größer als %1").arg(grenzeText(grenze)));
    }
    bytes = std::move(data);
    return Ergebnis::Gelesen;
}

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
    const std::optional<QByteArray> value = profile.value(profile.encode(section), profile.encode(key));
    return value ? profile.decode(*value) : defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const Profile profile = load(filePath());
    const std::optional<QByteArray> value = profile.value(profile.encode(section), profile.encode(key));
    if (!value)
        return defaultValue;
    // A present value without leading digits, such as "ja", also gives defaultValue.
    return leadingInteger(*value, defaultValue);
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    const Profile profile = load(filePath());
    // A key with an empty value counts as present.
    return profile.value(profile.encode(section), profile.encode(key)).has_value();
}

bool IniFile::hasSection(const QString &section) const
{
    const Profile profile = load(filePath());
    return profile.findSection(profile.encode(section)) != nullptr;
}

KleineDatei::Ergebnis IniFile::lesbarkeit(QString *grund) const
{
    QByteArray bytes;
    // Reads the whole file only to report whether it could be read and why not.
    return KleineDatei::lesen(filePath(), bytes, grund);
}

QStringList IniFile::sections() const
{
    const Profile profile = load(filePath());
    QStringList names;
    std::vector<QByteArray> seen;
    // Sections whose names differ only in ASCII case are listed once, in the spelling of the
    // first.
    for (const Section &section : profile.sections) {
        bool known = false;
        for (const QByteArray &name : seen)
            known = known || asciiGleich(name, section.name);
        if (known)
            continue;
        seen.push_back(section.name);
        names.append(profile.decode(section.name));
    }
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    const Profile profile = load(filePath());
    QStringList names;
    // Keys come from the first matching section only, each name once in its first spelling.
    const Section *s = profile.findSection(profile.encode(section));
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
        names.append(profile.decode(entry.key));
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

    const QByteArray sectionName = profile.encode(section);
    const QByteArray keyName = profile.encode(key);
    const QByteArray valueBytes = profile.encode(value);

    const Section *s = profile.findSection(sectionName);
    if (!s) {
        // Without this, a file ending in "x=1" without a line end would get "[s]" glued onto that
        // line.
        if (!profile.lines.empty() && !profile.lines.back().hasLineEnd)
            data.append(lineEnd());
        data.append('[' + sectionName + ']' + lineEnd());
        data.append(keyName + '=' + valueBytes + lineEnd());
        return store(path, data);
    }

    // Only the line's content changes: "Name = alt" becomes "Name=neu" with the key's own spelling
    // and the old line end kept.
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
    // The chosen line is the file's last and has no line end, so one comes first.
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
    // A missing file, section or key counts as erased, with nothing written.
    if (read == ReadResult::Missing)
        return true;
    const Profile profile(std::move(bytes));
    const Section *s = profile.findSection(profile.encode(section));
    const Entry *e = s ? Profile::findEntry(*s, profile.encode(key)) : nullptr;
    if (!e)
        return true;
    const Line &line = profile.lines[e->line];
    QByteArray data = profile.data;
    // Removes the whole line including its line end; only the first entry of the key goes.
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
    const QByteArray name = profile.encode(section);
    // Every section of the name goes, so that no later duplicate shows through.
    QByteArray data;
    data.reserve(profile.data.size());
    qsizetype copied = 0;
    bool erased = false;
    for (const Section &s : profile.sections) {
        if (!asciiGleich(s.name, name))
            continue;
        // Each matching section is skipped from the start of its header line to the line after its
        // last line; the bytes in between are copied.
        const qsizetype from = profile.lines[s.headerLine].content.begin;
        data.append(profile.data.mid(copied, from - copied));
        copied = profile.lines[s.lastLine].next;
        erased = true;
    }
    // No section of that name: nothing is written.
    if (!erased)
        return true;
    // Copies everything after the last erased section.
    data.append(profile.data.mid(copied));
    return store(path, data);
}
