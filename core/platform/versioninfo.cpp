/*
 * Reads the version note that a library carries in its ELF file and serves its fixed version
 * numbers, translation list and text items. ElfFile checks the identification bytes, then searches
 * the section headers of note type and, if none yields the note, the program headers of note type,
 * walking each note record until owner and type match. The note's description and the file's byte
 * order go to parseNote, which fills the four fixed parts, the translations and the path/value
 * pairs. itemText then builds a "\StringFileInfo\<language><code page>\<name>" path from the
 * current translation and looks it up. Any failure leaves every item empty and sets an error code
 * and text.
 */
#include "core/platform/versioninfo.h"

#include "core/platform/asciitext.h"
#include "core/platform/versionresource.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// Upper bounds that keep a damaged file from asking for absurd reads.
constexpr std::uint64_t kMaxNoteBytes = 16u * 1024 * 1024;
// Caps how many entries of a section or program header table are read, so one table read stays at
// most this many entries long whatever count the header claims.
constexpr std::uint64_t kMaxHeaders = 65536;

// Matched against the type word at offset 4 of each section header; only sections of this type are
// walked as notes.
constexpr std::uint32_t kSectionNote = 7; // SHT_NOTE
// Matched against the type word at offset 0 of each program header.
constexpr std::uint32_t kSegmentNote = 4; // PT_NOTE

// Reads ELF structures through pread on a descriptor it does not own; the caller closes it.
// readHeader must succeed before findNote or bigEndian, because it sets the class, byte order and
// stored header that every later lookup uses.
class ElfFile
{
public:
    explicit ElfFile(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}

    bool readHeader()
    {
        // At most 64 bytes come back; 52 is the size of a 32-bit ELF header, and the 64-bit
        // minimum is checked once the class is known.
        const QByteArray ident = read(0, 64);
        if (ident.size() < 52 || !ident.startsWith("\x7f" "ELF"))
            return false;
        // Byte 4 is the ELF class (1 for 32-bit, 2 for 64-bit); m_is64 is set before the check,
        // but any other value returns false just below.
        m_is64 = ident.at(4) == 2;
        if (ident.at(4) != 1 && ident.at(4) != 2)
            return false;
        // Byte 5 is the data encoding: 1 for little-endian, 2 for big-endian.
        if (ident.at(5) != 1 && ident.at(5) != 2)
            return false;
        m_bigEndian = ident.at(5) == 2;
        if (m_is64 && ident.size() < 64)
            return false;
        // Kept so that word() and half() can read header fields without going back to the file.
        m_header = ident;
        return true;
    }

    bool bigEndian() const { return m_bigEndian; }

    std::optional<QByteArray> findNote()
    {
        if (auto note = findInSections())
            return note;
        return findInSegments(); // a file whose section table was stripped
    }

    // Assembles an unsigned integer of the given width in the file's byte order; a field that does
    // not lie wholly inside data gives 0, which callers read as absent. Example: bytes 01 02 in a
    // little-endian file read index 1 first, then index 0, giving 0x0201.
    std::uint64_t number(const QByteArray &data, qsizetype offset, int bytes) const
    {
        if (offset < 0 || offset + bytes > data.size())
            return 0;
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            const auto byte = static_cast<unsigned char>(data.at(offset + (m_bigEndian ? i : bytes - 1 - i)));
            value = (value << 8) | byte;
        }
        return value;
    }

private:
    // Clamps the length to the file end and loops because pread may return fewer bytes than asked;
    // EINTR is retried, while an error or end of file stops the loop and the result is truncated
    // to what was read, so callers may get a shorter array than requested.
    QByteArray read(std::uint64_t offset, std::uint64_t length) const
    {
        if (offset >= m_size)
            return QByteArray();
        length = std::min(length, m_size - offset);
        QByteArray data(qsizetype(length), Qt::Uninitialized);
        qsizetype done = 0;
        while (done < data.size()) {
            const ssize_t n = pread(m_fd, data.data() + done, std::size_t(data.size() - done), off_t(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        data.truncate(done);
        return data;
    }

    // Reads an address-sized header field, which sits at a different offset and has a different
    // width in the 32-bit and 64-bit layouts.
    std::uint64_t word(qsizetype offset32, qsizetype offset64) const
    {
        return m_is64 ? number(m_header, offset64, 8) : number(m_header, offset32, 4);
    }

    // Reads a two-byte header field at the offset for the file's class.
    std::uint64_t half(qsizetype offset32, qsizetype offset64) const
    {
        return number(m_header, m_is64 ? offset64 : offset32, 2);
    }

    // Walks the note records of one section or segment: a 12-byte header of name size, description
    // size and type, then the name and the description, each padded to the step. The first record
    // with the expected owner and type gives its unpadded description; a record that would run
    // past the data ends the search with nothing.
    std::optional<QByteArray> notesIn(std::uint64_t offset, std::uint64_t size, std::uint64_t align) const
    {
        if (size == 0 || size > kMaxNoteBytes)
            return std::nullopt;
        const QByteArray data = read(offset, size);
        // Only an alignment of 8 gives an 8-byte step; every other value, 0 included, gives 4.
        const std::uint64_t step = align == 8 ? 8 : 4;
        // Rounds up to a multiple of the step, e.g. a name size of 5 with step 4 becomes 8, so the
        // description starts at pos + 12 + 8.
        auto padded = [step](std::uint64_t n) { return (n + step - 1) / step * step; };
        std::uint64_t pos = 0;
        const auto total = std::uint64_t(data.size());
        while (pos + 12 <= total) {
            const std::uint64_t nameSize = number(data, qsizetype(pos), 4);
            const std::uint64_t descSize = number(data, qsizetype(pos + 4), 4);
            const std::uint64_t type = number(data, qsizetype(pos + 8), 4);
            const std::uint64_t nameAt = pos + 12;
            const std::uint64_t descAt = nameAt + padded(nameSize);
            // Both sizes are first bounded by the data size (at most kMaxNoteBytes), so descAt +
            // descSize cannot overflow before it is compared.
            if (nameSize > total || descSize > total || descAt + descSize > total)
                return std::nullopt;
            const QByteArray owner = data.mid(qsizetype(nameAt), qsizetype(nameSize));
            // sizeof kOwner counts the terminating NUL, so the stored name must include its NUL to
            // match.
            if (type == VersionNote::kType && owner == QByteArray(VersionNote::kOwner, sizeof VersionNote::kOwner))
                return data.mid(qsizetype(descAt), qsizetype(descSize));
            pos = descAt + padded(descSize);
        }
        return std::nullopt;
    }

    std::optional<QByteArray> findInSections() const
    {
        // Section header table offset, entry size and entry count from the ELF header, at their
        // 32-bit and 64-bit offsets.
        const std::uint64_t tableAt = word(32, 40);
        const std::uint64_t entrySize = half(46, 58);
        std::uint64_t count = half(48, 60);
        const std::uint64_t needed = m_is64 ? 64 : 40;
        // An entry must be large enough for the alignment field read below (ending at byte 56 or
        // 36).
        if (tableAt == 0 || entrySize < needed)
            return std::nullopt;
        if (count == 0) {
            // More sections than the header can count: section 0 holds the number.
            const QByteArray first = read(tableAt, entrySize);
            // The size field of section header 0.
            count = m_is64 ? number(first, 32, 8) : number(first, 20, 4);
        }
        count = std::min(count, kMaxHeaders);
        // Dividing instead of multiplying keeps the check from overflowing; e.g. a file of 10000
        // bytes with the table at 9000 and 64-byte entries allows at most 15 entries.
        if (count == 0 || tableAt >= m_size || count > (m_size - tableAt) / entrySize)
            return std::nullopt;
        const QByteArray table = read(tableAt, count * entrySize);
        for (std::uint64_t i = 0; i < count; ++i) {
            const auto at = qsizetype(i * entrySize);
            if (number(table, at + 4, 4) != kSectionNote)
                continue;
            const std::uint64_t offset = m_is64 ? number(table, at + 24, 8) : number(table, at + 16, 4);
            const std::uint64_t size = m_is64 ? number(table, at + 32, 8) : number(table, at + 20, 4);
            const std::uint64_t align = m_is64 ? number(table, at + 48, 8) : number(table, at + 32, 4);
            if (auto note = notesIn(offset, size, align))
                return note;
        }
        return std::nullopt;
    }

    std::optional<QByteArray> findInSegments() const
    {
        // Program header table offset, entry size and entry count, at their 32-bit and 64-bit
        // offsets.
        const std::uint64_t tableAt = word(28, 32);
        const std::uint64_t entrySize = half(42, 54);
        const std::uint64_t count = std::min<std::uint64_t>(half(44, 56), kMaxHeaders);
        const std::uint64_t needed = m_is64 ? 56 : 32;
        if (tableAt == 0 || entrySize < needed || count == 0 || tableAt >= m_size
            || count > (m_size - tableAt) / entrySize)
            return std::nullopt;
        const QByteArray table = read(tableAt, count * entrySize);
        for (std::uint64_t i = 0; i < count; ++i) {
            const auto at = qsizetype(i * entrySize);
            if (number(table, at, 4) != kSegmentNote)
                continue;
            // Offset, file size and alignment of the segment; the 32-bit and 64-bit program
            // headers order these fields differently.
            const std::uint64_t offset = m_is64 ? number(table, at + 8, 8) : number(table, at + 4, 4);
            const std::uint64_t size = m_is64 ? number(table, at + 32, 8) : number(table, at + 16, 4);
            const std::uint64_t align = m_is64 ? number(table, at + 48, 8) : number(table, at + 28, 4);
            if (auto note = notesIn(offset, size, align))
                return note;
        }
        return std::nullopt;
    }

    int m_fd;
    std::uint64_t m_size;
    bool m_is64 = false;
    bool m_bigEndian = false;
    QByteArray m_header;
};

// Formats the low 16 bits as four lowercase hex digits, e.g. 0x0407 gives "0407"; itemText calls
// it once for the language and once for the code page.
QString hex4(std::uint32_t value)
{
    return QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0'));
}

struct LanguageEntry
{
    std::uint16_t id;
    const char *name;
};

// Names of Windows language identifiers as a German system gives them, for
// the languages a version resource is likely to carry.
constexpr LanguageEntry kLanguages[] = {
    {0x0401, "Arabisch (Saudi-Arabien)"},   {0x0404, "Chinesisch (Taiwan)"},
    {0x0405, "Tschechisch (Tschechien)"},   {0x0406, "Dänisch (Dänemark)"},
    {0x0407, "Deutsch (Deutschland)"},      {0x0408, "Griechisch (Griechenland)"},
    {0x0409, "Englisch (Vereinigte Staaten)"}, {0x040A, "Spanisch (Spanien, traditionelle Sortierung)"},
    {0x040B, "Finnisch (Finnland)"},        {0x040C, "Französisch (Frankreich)"},
    {0x040D, "Hebräisch (Israel)"},         {0x040E, "Ungarisch (Ungarn)"},
    {0x0410, "Italienisch (Italien)"},      {0x0411, "Japanisch (Japan)"},
    {0x0412, "Koreanisch (Korea)"},         {0x0413, "Niederländisch (Niederlande)"},
    {0x0414, "Norwegisch, Bokmål (Norwegen)"}, {0x0415, "Polnisch (Polen)"},
    {0x0416, "Portugiesisch (Brasilien)"},  {0x0418, "Rumänisch (Rumänien)"},
    {0x0419, "Russisch (Russland)"},        {0x041A, "Kroatisch (Kroatien)"},
    {0x041B, "Slowakisch (Slowakei)"},      {0x041D, "Schwedisch (Schweden)"},
    {0x041F, "Türkisch (Türkei)"},          {0x0424, "Slowenisch (Slowenien)"},
    {0x0804, "Chinesisch (Volksrepublik China)"}, {0x0807, "Deutsch (Schweiz)"},
    {0x0809, "Englisch (Vereinigtes Königreich)"}, {0x080C, "Französisch (Belgien)"},
    {0x0810, "Italienisch (Schweiz)"},      {0x0813, "Niederländisch (Belgien)"},
    {0x0816, "Portugiesisch (Portugal)"},   {0x0C07, "Deutsch (Österreich)"},
    {0x0C09, "Englisch (Australien)"},      {0x0C0A, "Spanisch (Spanien)"},
    {0x0C0C, "Französisch (Kanada)"},       {0x1007, "Deutsch (Luxemburg)"},
    {0x1009, "Englisch (Kanada)"},          {0x100C, "Französisch (Schweiz)"},
    {0x1407, "Deutsch (Liechtenstein)"},
};

} // namespace

// Open, stat and parse failures never throw: an open failure keeps its errno, while a file that is
// not a regular file, not ELF or without the note ends as kNoVersionResource.
TVersionInfo::TVersionInfo(const QString &fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    // An empty encoded name is reported as ENOENT without calling open.
    const int fd = path.isEmpty() ? -1 : ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // errno is taken straight after open, before any other call can change it.
        m_errorCode = path.isEmpty() ? ENOENT : errno;
        m_errorText = QString::fromLocal8Bit(std::strerror(m_errorCode));
        return;
    }
    struct stat st;
    std::optional<QByteArray> desc;
    bool bigEndian = false;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        ElfFile elf(fd, std::uint64_t(st.st_size));
        if (elf.readHeader()) {
            desc = elf.findNote();
            bigEndian = elf.bigEndian();
        }
    }
    ::close(fd);
    if (!desc || !parseNote(*desc, bigEndian)) {
        std::fill(std::begin(m_fixed), std::end(m_fixed), 0);
        m_translations.clear();
        m_values.clear();
        m_errorCode = kNoVersionResource;
        m_errorText = QStringLiteral("Die Datei enthält keine Versionsinformationen.");
        return;
    }
    m_hasResource = true;
}

// The local reader does no bounds checks; the size test below covers the first 16 bytes and the
// count test covers the translations, while the text pairs are read only through indexOf and mid.
bool TVersionInfo::parseNote(const QByteArray &desc, bool bigEndian)
{
    auto number = [&](qsizetype offset, int bytes) -> std::uint32_t {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            const auto byte = static_cast<unsigned char>(desc.at(offset + (bigEndian ? i : bytes - 1 - i)));
            value = (value << 8) | byte;
        }
        return value;
    };
    if (desc.size() < 16 || number(0, 4) != VersionNote::kLayout)
        return false;
    for (int i = 0; i < 4; ++i)
        m_fixed[i] = int(number(4 + 2 * i, 2));
    const std::uint32_t count = number(12, 4);
    // Rejects a count that would read past the data; e.g. a 28-byte description holds at most (28
    // - 16) / 4 = 3 translations.
    if (count > std::uint32_t((desc.size() - 16) / 4))
        return false;
    qsizetype pos = 16;
    for (std::uint32_t i = 0; i < count; ++i, pos += 4)
        m_translations.push_back(number(pos, 4));

    // Returns the text from pos up to the next NUL, or to the end if none, and moves pos past that
    // NUL.
    auto text = [&]() {
        qsizetype end = desc.indexOf('\0', pos);
        if (end < 0)
            end = desc.size();
        const QByteArray s = desc.mid(pos, end - pos);
        pos = end + 1;
        return s;
    };
    while (pos < desc.size()) {
        QByteArray path = text();
        // An empty path ends the list, as the writer's terminating empty text marks it.
        if (path.isEmpty())
            break;
        // A path at the very end of the data gets an empty value.
        QByteArray value = pos < desc.size() ? text() : QByteArray();
        m_values.emplace_back(std::move(path), std::move(value));
    }
    // Each successful parse starts with the first translation selected.
    m_current = 0;
    return true;
}

// A linear scan comparing keys with asciiGleich; the first matching pair wins, and a missing path
// gives a null QString.
QString TVersionInfo::value(const QString &path) const
{
    const QByteArray key = path.toUtf8();
    for (const auto &[k, v] : m_values) {
        if (asciiGleich(k, key))
            return QString::fromUtf8(v);
    }
    return QString();
}

QString TVersionInfo::itemName(int number)
{
    static const char *const names[] = {
        "CompanyName", "FileDescription", "FileVersion", "InternalName",
        "LegalCopyright", "LegalTrademarks", "OriginalFilename", "ProductName",
        "ProductVersion", "Comments", "PrivateBuild", "SpecialBuild",
    };
    // Numbers are 1-based: 1 gives "CompanyName", while 0 or 13 give an empty text.
    if (number < 1 || number > int(std::size(names)))
        return QString();
    return QString::fromLatin1(names[number - 1]);
}

QString TVersionInfo::itemText(int number) const
{
    if (!m_hasResource)
        return QString();
    // With no translations this is 0, so item 0 reads as the language-neutral name and paths use
    // "00000000".
    const std::uint32_t translation = currentTranslation();
    if (number == 0)
        return languageName(std::uint16_t(translation & 0xFFFF));
    const QString name = itemName(number);
    if (name.isEmpty())
        return QString();
    // Language then code page, e.g. translation 0x04E40407 and item 1 give
    // "\StringFileInfo\040704e4\CompanyName".
    const QString text = value(QStringLiteral("\\StringFileInfo\\") + hex4(translation) + hex4(translation >> 16)
                               + QLatin1Char('\\') + name);
    return text.size() <= 1 ? QString() : text;
}

std::uint32_t TVersionInfo::translation(int index) const
{
    // Any index outside 0..count-1 gives 0 instead of failing.
    if (index < 0 || index >= translationCount())
        return 0;
    return m_translations[std::size_t(index)];
}

std::uint32_t TVersionInfo::currentTranslation() const
{
    return translation(m_current);
}

void TVersionInfo::selectTranslation(int index)
{
    // A negative index is ignored just like one past the end.
    if (index >= 0 && index < translationCount())
        m_current = index;
}

QString TVersionInfo::languageName(std::uint16_t languageId)
{
    if (languageId == 0)
        return QStringLiteral("Sprachneutral");
    for (const LanguageEntry &entry : kLanguages) {
        if (entry.id == languageId)
            return QString::fromUtf8(entry.name).left(100);
    }
    return QStringLiteral("Unbekannte Sprache");
}

QString fileVersionText(const QString &fileName)
{
    const TVersionInfo info(fileName);
    return QStringLiteral("%1.%2.%3.%4")
        .arg(info.majorVersion())
        .arg(info.minorVersion())
        .arg(info.releaseNumber())
        .arg(info.buildNumber());
}
