// The version items of the core library, embedded as an ELF note so that the
// version reader finds them in the file on disk, as it would a version resource.

#include "core/platform/versionresource.h"

#include <bit>
#include <cstddef>
#include <string_view>

// Two levels of macro expansion make the value of a version macro, not its name, into text, e.g. a
// major version of 2 becomes "2".
#define FLUV_TEXT2(x) #x
#define FLUV_TEXT(x) FLUV_TEXT2(x)
#define FLUV_VERSION_TEXT \
    FLUV_TEXT(FLUV_VERSION_MAJOR) "." FLUV_TEXT(FLUV_VERSION_MINOR) "." FLUV_TEXT(FLUV_VERSION_PATCH) ".0"
// The code page and language here match the single entry of kTranslations, so the reader's path
// built from that translation finds these items.
#define FLUV_ITEM(name) "\\StringFileInfo\\040704e4\\" name

namespace {

constexpr std::uint16_t kFixed[4] = {FLUV_VERSION_MAJOR, FLUV_VERSION_MINOR, FLUV_VERSION_PATCH, 0};
// German (Germany), Windows-1252.
constexpr std::uint32_t kTranslations[] = {0x04E40407u};

struct Item
{
    std::string_view path;
    std::string_view value;
};

constexpr Item kItems[] = {
    {FLUV_ITEM("CompanyName"), "fluv"},
    {FLUV_ITEM("FileDescription"), "fluv Kernbibliothek"},
    {FLUV_ITEM("FileVersion"), FLUV_VERSION_TEXT},
    {FLUV_ITEM("InternalName"), "fluvcore"},
    {FLUV_ITEM("LegalCopyright"), "\u00A9 fluv"},
    {FLUV_ITEM("LegalTrademarks"), ""},
    {FLUV_ITEM("OriginalFilename"), "libfluvcore.so"},
    {FLUV_ITEM("ProductName"), "fluv Strukturg\u00FCtekartierung"},
    {FLUV_ITEM("ProductVersion"), FLUV_VERSION_TEXT},
    {FLUV_ITEM("Comments"), ""},
    {FLUV_ITEM("PrivateBuild"), ""},
    {FLUV_ITEM("SpecialBuild"), ""},
};

// Must equal exactly what makeNote writes, because Writer checks no bounds: the layout word, four
// 2-byte parts, the count, the translations, each path and value with their NULs, and one final
// NUL for the empty path that ends the list.
constexpr std::size_t descriptionSize()
{
    std::size_t size = 4 + sizeof kFixed + 4 + sizeof kTranslations;
    for (const Item &item : kItems)
        size += item.path.size() + 1 + item.value.size() + 1;
    return size + 1;
}

constexpr std::size_t kDescSize = descriptionSize();

// Mirrors an ELF note record: the 12-byte header, the name padded to 8, and the description
// rounded up to a multiple of 4, e.g. 301 bytes take 304.
struct alignas(4) Note
{
    std::uint32_t nameSize;
    std::uint32_t descSize;
    std::uint32_t type;
    char name[8];
    unsigned char desc[(kDescSize + 3) & ~std::size_t(3)];
};

class Writer
{
public:
    constexpr explicit Writer(unsigned char *out) : m_out(out) {}

    // Writes in the byte order of the build, which the reader matches through the data encoding of
    // the resulting ELF file.
    constexpr void number(std::uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i) {
            const int shift = std::endian::native == std::endian::little ? 8 * i : 8 * (bytes - 1 - i);
            m_out[m_pos++] = static_cast<unsigned char>(value >> shift);
        }
    }

    constexpr void text(std::string_view s)
    {
        for (char c : s)
            m_out[m_pos++] = static_cast<unsigned char>(c);
        m_out[m_pos++] = 0;
    }

private:
    unsigned char *m_out;
    std::size_t m_pos = 0;
};

constexpr Note makeNote()
{
    // Value-initialising zeroes the name and description padding, so the bytes past what the
    // writer fills are zero.
    Note note{};
    note.nameSize = sizeof VersionNote::kOwner;
    note.descSize = kDescSize;
    note.type = VersionNote::kType;
    for (std::size_t i = 0; i < sizeof VersionNote::kOwner; ++i)
        note.name[i] = VersionNote::kOwner[i];
    Writer w(note.desc);
    w.number(VersionNote::kLayout, 4);
    for (std::uint16_t part : kFixed)
        w.number(part, 2);
    w.number(std::size(kTranslations), 4);
    for (std::uint32_t translation : kTranslations)
        w.number(translation, 4);
    for (const Item &item : kItems) {
        w.text(item.path);
        w.text(item.value);
    }
    w.text({});
    return note;
}

// The note sits in its own named section, and gnu::used keeps it in the object although no code
// reads it.
[[gnu::section(".note.fluv.version"), gnu::used, gnu::aligned(4)]] constexpr Note kVersionNote = makeNote();

} // namespace

// Its value is never read; naming this symbol at link time is what brings this object, and with it
// the note, into the library.
extern "C" const char fluvCoreVersionNote = 0;
