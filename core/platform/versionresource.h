#pragma once

#include <cstdint>

// Layout of the version note that a library carries in its ELF file (section
// ".note.fluv.version", note name "FLUV"). The note's description:
//   u32  layout (1)
//   u16  major, minor, release, build          the fixed version part
//   u32  translation count, then that many u32 (language | code page << 16)
//   then pairs of NUL-terminated UTF-8 texts: the item path as the version
//   functions name it ("\StringFileInfo\040704e4\CompanyName") and its value,
//   ended by an empty path.
// Numbers are in the byte order of the file.
//
// Only the core library carries the note: its link names fluvCoreVersionNote
// as undefined (-u), which takes the note's archive member into the library.
namespace VersionNote {
inline constexpr char kSectionName[] = ".note.fluv.version";
inline constexpr char kOwner[] = "FLUV";
inline constexpr std::uint32_t kType = 1;
inline constexpr std::uint32_t kLayout = 1;
}

extern "C" const char fluvCoreVersionNote;
