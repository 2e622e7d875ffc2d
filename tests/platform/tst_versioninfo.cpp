/*
 * Tests TVersionInfo and fileVersionText, which read a version record kept in a note of an ELF
 * file: a fixed four-part version, a list of translations and StringFileInfo-style items.
 * ElfWriter assembles ELF files byte by byte in either word size and byte order, with a note
 * section, a PT_NOTE segment or both. This lets the reader be tried on every layout and on damaged
 * headers, counts and sizes. Built files are written into the test object's temporary directory
 * and opened by path, while the test program and the probe shared object are checked for their own
 * note. Items are read by number, 0 being the language name of the selected translation, or by
 * full path.
 */
#include "core/platform/versioninfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds ELF files around a version note, so that the reader can be tried on
// both word sizes and byte orders and on damaged files.
class ElfWriter
{
public:
    // m_is64 picks 8-byte addresses and the 64-bit header sizes. m_bigEndian picks the byte order
    // of every number written.
    ElfWriter(bool is64, bool bigEndian) : m_is64(is64), m_bigEndian(bigEndian) {}

    QByteArray number(quint64 value, int bytes) const
    {
        QByteArray out(bytes, '\0');
        for (int i = 0; i < bytes; ++i)
            out[m_bigEndian ? bytes - 1 - i : i] = char((value >> (8 * i)) & 0xFF);
        return out;
    }

    static QByteArray padded(QByteArray bytes)
    {
        // Rounds up to a multiple of four bytes, the alignment of note names and descriptors: a
        // length of 5 becomes 8.
        while (bytes.size() % 4)
            bytes.append('\0');
        return bytes;
    }

    QByteArray note(const QByteArray &owner, quint32 type, const QByteArray &desc) const
    {
        QByteArray name = owner;
        name.append('\0');
        // The name size counts the terminating zero. Owner "FLUV" gives size 5, padded to 8, after
        // the three 4-byte words for name size, descriptor size and type.
        return number(name.size(), 4) + number(desc.size(), 4) + number(type, 4) + padded(name) + padded(desc);
    }

    struct Item
    {
        QByteArray path;
        QByteArray value;
    };

    QByteArray description(const quint16 (&fixed)[4], const QList<quint32> &translations,
                           const QList<Item> &items) const
    {
        // Writes layout word 1, then the four 16-bit version parts, then the 32-bit translation
        // count and the translations. The count therefore sits at bytes 12 to 15, which a
        // damaged-file row overwrites.
        QByteArray desc = number(1, 4);
        for (quint16 part : fixed)
            desc += number(part, 2);
        desc += number(quint64(translations.size()), 4);
        for (quint32 t : translations)
            desc += number(t, 4);
        for (const Item &item : items)
            desc += item.path + '\0' + item.value + '\0';
        desc += '\0';
        return desc;
    }

    // An ELF file with a note section (and a .shstrtab), and a PT_NOTE
    // segment over the same bytes.
    QByteArray file(const QByteArray &notes, bool sectionTable = true, bool segmentTable = true) const
    {
        // These are the ELF header, program header and section header sizes for 64-bit and 32-bit
        // files.
        const int headerSize = m_is64 ? 64 : 52;
        const int phSize = m_is64 ? 56 : 32;
        const int shSize = m_is64 ? 64 : 40;
        // The explicit length 30 keeps the embedded zeros. ".note.fluv.version" starts at offset 1
        // and ".shstrtab" at 20, the name indexes used by the section headers below.
        const QByteArray strtab("\0.note.fluv.version\0.shstrtab\0", 30);
        const quint64 phOffset = headerSize;
        const quint64 noteOffset = phOffset + phSize;
        const quint64 strOffset = noteOffset + notes.size();
        // File order: header, one program header, notes, string table, then section headers
        // aligned up to 8. For example, a 64-bit file with 44 note bytes gets strOffset 164 and
        // shOffset 200.
        const quint64 shOffset = (strOffset + strtab.size() + 7) / 8 * 8;

        QByteArray out("\x7f" "ELF", 4);
        // In e_ident, class 2 means 64-bit and data 2 big-endian; version 1 and nine zero bytes
        // fill it to 16 bytes.
        out.append(char(m_is64 ? 2 : 1));
        out.append(char(m_bigEndian ? 2 : 1));
        out.append(char(1));
        out.append(QByteArray(9, '\0'));
        out += number(3, 2);                      // e_type: shared object
        out += number(m_is64 ? 62 : 3, 2);        // e_machine
        out += number(1, 4);                      // e_version
        const int addr = m_is64 ? 8 : 4;
        out += number(0, addr);                   // e_entry
        // A stripped table gets offset 0 and count 0, so the reader can only use the other table.
        out += number(segmentTable ? phOffset : 0, addr);
        out += number(sectionTable ? shOffset : 0, addr);
        out += number(0, 4);                      // e_flags
        out += number(headerSize, 2);
        out += number(phSize, 2);
        out += number(segmentTable ? 1 : 0, 2);
        out += number(shSize, 2);
        out += number(sectionTable ? 3 : 0, 2);
        // There are three sections, with the string table at index 2 after the null section and
        // the note section.
        out += number(sectionTable ? 2 : 0, 2);  // e_shstrndx

        // PT_NOTE
        if (m_is64) {
            // Field order follows ELF for each word size: 64-bit puts the flags right after the
            // type, 32-bit after the memory size. Type 4 is PT_NOTE, and both sizes equal the note
            // bytes.
            out += number(4, 4) + number(4, 4) + number(noteOffset, 8) + number(0, 8) + number(0, 8)
                + number(notes.size(), 8) + number(notes.size(), 8) + number(4, 8);
        } else {
            out += number(4, 4) + number(noteOffset, 4) + number(0, 4) + number(0, 4)
                + number(notes.size(), 4) + number(notes.size(), 4) + number(4, 4) + number(4, 4);
        }
        out += notes;
        out += strtab;
        // Zero bytes fill up to the aligned section header offset.
        out.append(QByteArray(int(shOffset - out.size()), '\0'));
        // Writes the fields of one section header in ELF order; every entry has flags 2, and link
        // and info are 0.
        auto section = [&](quint32 name, quint32 type, quint64 offset, quint64 size, quint64 align) {
            if (m_is64)
                return number(name, 4) + number(type, 4) + number(2, 8) + number(0, 8) + number(offset, 8)
                    + number(size, 8) + number(0, 4) + number(0, 4) + number(align, 8) + number(0, 8);
            return number(name, 4) + number(type, 4) + number(2, 4) + number(0, 4) + number(offset, 4)
                + number(size, 4) + number(0, 4) + number(0, 4) + number(align, 4) + number(0, 4);
        };
        out += section(0, 0, 0, 0, 0);
        // Type 7 is SHT_NOTE over the notes, and type 3 SHT_STRTAB over the section names.
        out += section(1, 7, noteOffset, notes.size(), 4);
        out += section(20, 3, strOffset, strtab.size(), 1);
        return out;
    }

private:
    bool m_is64;
    bool m_bigEndian;
};

QByteArray item(const char *translation, const char *name)
{
    // Builds paths such as \StringFileInfo\040704e4\CompanyName. The hex gives the language first,
    // then the code page: the reverse word order of translation 0x04E40407.
    return QByteArray("\\StringFileInfo\\") + translation + '\\' + name;
}

} // namespace

class TestVersionInfo : public QObject
{
    Q_OBJECT

private:
    // Holds every built file for the life of the test object.
    QTemporaryDir m_dir;

    // Each call writes into the shared temporary directory, replacing an earlier file of the same
    // name. An empty QString means the write failed.
    QString store(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private Q_SLOTS:
    void ownItems_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("program carrying the note") << QCoreApplication::applicationFilePath();
        QTest::newRow("shared object carrying the note") << QStringLiteral(FLUV_PROBE_PATH);
    }

    void ownItems()
    {
        QFETCH(QString, file);
        const TVersionInfo info(file);
        QVERIFY(info.hasResource());
        // The version text is the three build macros followed by a fourth part 0.
        QCOMPARE(fileVersionText(file), QStringLiteral("%1.%2.%3.0").arg(FLUV_VERSION_MAJOR).arg(FLUV_VERSION_MINOR).arg(FLUV_VERSION_PATCH));
        QCOMPARE(info.translationCount(), 1);
        // The low word 0x0407 is the language and the high word 0x04E4 the code page, and
        // itemText(0) names that language.
        QCOMPARE(info.translation(0), quint32(0x04E40407));
        QCOMPARE(info.itemText(0), QStringLiteral("Deutsch (Deutschland)"));
        QCOMPARE(info.itemText(1), QStringLiteral("fluv"));
        QCOMPARE(info.itemText(2), QStringLiteral("fluv Kernbibliothek"));
        QCOMPARE(info.itemText(3), fileVersionText(file));
        QCOMPARE(info.itemText(4), QStringLiteral("fluvcore"));
        QCOMPARE(info.itemText(5), QStringLiteral("© fluv"));
        QCOMPARE(info.itemText(6), QString());
        QCOMPARE(info.itemText(7), QStringLiteral("libfluvcore.so"));
        QCOMPARE(info.itemText(8), QStringLiteral("fluv Strukturgütekartierung"));
        QCOMPARE(info.itemText(9), fileVersionText(file));
        // Items 10 to 12 are empty in this note. 13 and -1 lie outside the numbering and also give
        // an empty text.
        for (int number : {10, 11, 12, 13, -1})
            QCOMPARE(info.itemText(number), QString());
        // value takes a full item path, here written in lower case apart from the hex, and returns
        // that item's text.
        QCOMPARE(info.value(QStringLiteral("\\stringfileinfo\\040704E4\\companyname")), QStringLiteral("fluv"));
    }

    void elfLayouts_data()
    {
        QTest::addColumn<bool>("is64");
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<bool>("sections");
        QTest::addColumn<bool>("segments");
        QTest::newRow("64-bit little-endian") << true << false << true << true;
        QTest::newRow("32-bit little-endian") << false << false << true << true;
        QTest::newRow("64-bit big-endian") << true << true << true << true;
        QTest::newRow("32-bit big-endian") << false << true << true << true;
        QTest::newRow("section table only") << true << false << true << false;
        QTest::newRow("section table stripped") << false << false << false << true;
    }

    void elfLayouts()
    {
        QFETCH(bool, is64);
        QFETCH(bool, bigEndian);
        QFETCH(bool, sections);
        QFETCH(bool, segments);
        const ElfWriter elf(is64, bigEndian);
        // These parts come back as 5.1.2600.1105 in fileVersionText.
        const quint16 fixed[4] = {5, 1, 2600, 1105};
        const QByteArray desc = elf.description(fixed, {0x04E40407, 0x04B00409},
            {{item("040704e4", "CompanyName"), "Firma"},
             {item("040704e4", "Comments"), "x"},
             {item("040704e4", "PrivateBuild"), "xy"},
             {item("040904b0", "CompanyName"), "Company"}});
        // Another owner's note first: the reader must step over it.
        const QByteArray notes = elf.note("GNU", 3, QByteArray(20, '\x5a')) + elf.note("FLUV", 1, desc);
        // With sections off the reader must find the note through PT_NOTE, and with segments off
        // through the section table.
        const QString path = store(QStringLiteral("layout.so"), elf.file(notes, sections, segments));

        TVersionInfo info(path);
        QVERIFY(info.hasResource());
        QCOMPARE(fileVersionText(path), QStringLiteral("5.1.2600.1105"));
        QCOMPARE(info.translationCount(), 2);
        QCOMPARE(info.translation(1), quint32(0x04B00409));
        // A translation index past the count gives 0.
        QCOMPARE(info.translation(2), quint32(0));
        QCOMPARE(info.itemText(1), QStringLiteral("Firma"));
        QCOMPARE(info.itemText(10), QString()); // a single character counts as empty
        QCOMPARE(info.itemText(11), QStringLiteral("xy"));

        // Selecting translation 1 switches both item lookups and itemText(0) to 0x04B00409.
        // PrivateBuild exists only under 040704e4, so item 11 becomes empty.
        info.selectTranslation(1);
        QCOMPARE(info.currentTranslation(), quint32(0x04B00409));
        QCOMPARE(info.itemText(1), QStringLiteral("Company"));
        QCOMPARE(info.itemText(11), QString());
        QCOMPARE(info.itemText(0), TVersionInfo::languageName(0x0409));

        info.selectTranslation(2); // beyond the count: unchanged
        QCOMPARE(info.currentTranslation(), quint32(0x04B00409));
        // A negative index likewise leaves the selection unchanged.
        info.selectTranslation(-1);
        QCOMPARE(info.currentTranslation(), quint32(0x04B00409));
        info.selectTranslation(0);
        QCOMPARE(info.itemText(1), QStringLiteral("Firma"));
    }

    void filesWithoutResource_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("errorCode");

        // Gives a 64-bit little-endian writer; every damaged row starts from a note or file built
        // with it.
        const ElfWriter elf(true, false);
        const quint16 fixed[4] = {9, 9, 9, 9};
        const QByteArray good = elf.note("FLUV", 1, elf.description(fixed, {0x04E40407}, {}));
        const QByteArray whole = elf.file(good);
        // Every row except the missing file expects kNoVersionResource, and the missing file
        // reports ENOENT.
        const int none = TVersionInfo::kNoVersionResource;

        QTest::newRow("missing file") << "missing" << QByteArray() << ENOENT;
        QTest::newRow("directory") << "dir" << QByteArray() << none;
        QTest::newRow("empty file") << "file" << QByteArray() << none;
        QTest::newRow("text file") << "file" << QByteArray("[RAVO]\r\nSTRGSERVER=strg.fdb\r\n") << none;
        QTest::newRow("bare ELF magic") << "file" << QByteArray("\x7f" "ELF") << none;
        // The note begins at 64 + 56 = 120, so cutting at 150 ends the file 30 bytes into the
        // note.
        QTest::newRow("truncated in the note") << "file" << whole.left(64 + 56 + 30) << none;
        // Owner and type must match "FLUV" and 1 exactly, so a similar owner or type 2 is not
        // read.
        QTest::newRow("another owner") << "file" << elf.file(elf.note("FLUX", 1, QByteArray(16, '\0'))) << none;
        QTest::newRow("another note type") << "file" << elf.file(elf.note("FLUV", 2, QByteArray(16, '\0'))) << none;
        QByteArray layout2 = elf.description(fixed, {}, {});
        // Byte 0 is the low byte of the layout word in this little-endian file, so the layout
        // becomes 2.
        layout2[0] = 2;
        QTest::newRow("unknown note layout") << "file" << elf.file(elf.note("FLUV", 1, layout2)) << none;
        QByteArray manyTranslations = elf.description(fixed, {1}, {});
        // Bytes 12 and 13 are the low half of the translation count, raising it from 1 to 0xFFFF,
        // far more than the note holds.
        manyTranslations[12] = char(0xFF);
        manyTranslations[13] = char(0xFF);
        QTest::newRow("translation count beyond the note")
            << "file" << elf.file(elf.note("FLUV", 1, manyTranslations)) << none;
        QByteArray hugeName = elf.note("FLUV", 1, QByteArray(16, '\0'));
        // The name size word becomes 0x7F0000FF, well past the end of the file.
        hugeName[0] = char(0xFF);
        hugeName[3] = char(0x7F);
        QTest::newRow("note name size beyond the file") << "file" << elf.file(hugeName) << none;
        QByteArray badTable = whole;
        // In a 64-bit header e_phoff starts at byte 32 and e_shoff at 40, and byte 7 of each is
        // its top byte in little-endian order.
        badTable[40 + 7] = char(0x7F); // e_shoff far beyond the end
        badTable[32 + 7] = char(0x7F); // e_phoff as well
        QTest::newRow("header tables beyond the file") << "file" << badTable << none;
        QByteArray manySections = elf.file(good, true, false);
        // e_shnum sits at bytes 60 and 61 of the 64-bit header, so the count becomes 0xFFFF.
        // Without a program header table, the section table is the only way to the note.
        manySections[60] = char(0xFF);
        manySections[61] = char(0xFF);
        QTest::newRow("section count beyond the file") << "file" << manySections << none;
    }

    void filesWithoutResource()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(int, errorCode);
        // By default the path names a file that is never created, which gives the missing-file
        // case.
        QString path = m_dir.filePath(QStringLiteral("nothing-here"));
        if (kind == QLatin1String("dir"))
            path = m_dir.path();
        else if (kind == QLatin1String("file"))
            path = store(QStringLiteral("plain.bin"), content);
        const TVersionInfo info(path);
        QVERIFY(!info.hasResource());
        QCOMPARE(info.errorCode(), errorCode);
        // Every failure still carries a non-empty error text, and fileVersionText falls back to
        // 0.0.0.0.
        QVERIFY(!info.errorText().isEmpty());
        QCOMPARE(fileVersionText(path), QStringLiteral("0.0.0.0"));
        QCOMPARE(info.translationCount(), 0);
        // All item numbers from 0 to 12 read empty, the language name at 0 included.
        for (int number = 0; number <= 12; ++number)
            QCOMPARE(info.itemText(number), QString());
    }

    void languageName_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("German") << 0x0407 << QStringLiteral("Deutsch (Deutschland)");
        QTest::newRow("Austrian German") << 0x0C07 << QStringLiteral("Deutsch (Österreich)");
        QTest::newRow("English") << 0x0409 << QStringLiteral("Englisch (Vereinigte Staaten)");
        QTest::newRow("neutral") << 0x0000 << QStringLiteral("Sprachneutral");
        // An id missing from the table gives "Unbekannte Sprache" rather than an empty string.
        QTest::newRow("unknown") << 0x7FFF << QStringLiteral("Unbekannte Sprache");
    }

    void languageName()
    {
        QFETCH(int, id);
        QFETCH(QString, name);
        QCOMPARE(TVersionInfo::languageName(quint16(id)), name);
    }

    void itemNames()
    {
        // Named items run from 1 to 12. 0 and 13 give an empty name, with 0 being the language
        // entry in itemText.
        QCOMPARE(TVersionInfo::itemName(1), QStringLiteral("CompanyName"));
        QCOMPARE(TVersionInfo::itemName(7), QStringLiteral("OriginalFilename"));
        QCOMPARE(TVersionInfo::itemName(12), QStringLiteral("SpecialBuild"));
        QCOMPARE(TVersionInfo::itemName(0), QString());
        QCOMPARE(TVersionInfo::itemName(13), QString());
    }
};

QTEST_GUILESS_MAIN(TestVersionInfo)
#include "tst_versioninfo.moc"
