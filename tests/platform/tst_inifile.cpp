/*
 * Checks IniFile, a reader and writer for sectioned key=value files, together with the KleineDatei
 * size-limited reader whose results IniFile reports. Each case writes raw bytes to test.ini in a
 * temporary directory, builds an IniFile on that path, and compares what it reads or the exact
 * bytes it writes back. The cases fix the format's rules: names ignore letter case, blanks are
 * trimmed, one pair of quotes is stripped, the first duplicate wins, any line end is accepted, and
 * text is Windows-1252 unless a UTF-8 byte-order mark opens the file. FIFOs, devices, directories,
 * oversized or unreadable files are refused.
 */
#include "core/platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <climits>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// When a check inside this helper fails, it returns only from the helper; the failure is still
// recorded, but the calling case keeps running.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The "<missing>" marker lets comparisons tell an absent file apart from an empty one; write_data
// uses the same marker.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private:
    // One temporary directory serves every case and is removed with the object, so anything other
    // than test.ini has to be cleaned up by the case that made it.
    QTemporaryDir m_dir;
    QString m_path;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("test.ini"));
        // Every case starts with no test.ini. QFile::remove does not remove a directory, which is
        // why refusedFiles cleans up its own leftovers.
        QFile::remove(m_path);
    }

    void readString_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // readString returns this marker only when the key is not found, and readString uses that
        // to derive the expected hasKey result.
        const QString dflt = QStringLiteral("<default>");
        QTest::newRow("plain") << QByteArray("[Configuration]\r\nDATAPATH=c:\\data\\\r\n")
                               << "Configuration" << "DATAPATH" << "c:\\data\\";
        QTest::newRow("names ignore letter case")
            << QByteArray("[configuration]\r\ndataPath=x\r\n") << "CONFIGURATION" << "DATAPATH" << "x";
        QTest::newRow("key and value trimmed, inner blanks kept")
            << QByteArray("[s]\r\n  key \t=  two  words \t \r\n") << "s" << "key" << "two  words";
        // Blanks are trimmed both outside and inside the header brackets.
        QTest::newRow("indented header") << QByteArray("  [ s ]  \r\nk=v\r\n") << "s" << "k" << "v";
        QTest::newRow("double quotes stripped") << QByteArray("[s]\r\nk=\"  a  \"\r\n") << "s" << "k" << "  a  ";
        QTest::newRow("single quotes stripped") << QByteArray("[s]\r\nk='b'\r\n") << "s" << "k" << "b";
        // Only the outermost matching pair is removed, so the inner quotes survive: ""x"" reads as
        // "x".
        QTest::newRow("only one pair stripped") << QByteArray("[s]\r\nk=\"\"x\"\"\r\n") << "s" << "k" << "\"x\"";
        QTest::newRow("unmatched quote kept") << QByteArray("[s]\r\nk=\"abc\r\n") << "s" << "k" << "\"abc";
        QTest::newRow("mixed quotes kept") << QByteArray("[s]\r\nk=\"abc'\r\n") << "s" << "k" << "\"abc'";
        // One quote character is both the first and the last character but not a pair, so it is
        // kept as the value.
        QTest::newRow("a lone quote is a value") << QByteArray("[s]\r\nk=\"\r\n") << "s" << "k" << "\"";
        // An empty value still counts as present: it reads as "" and hasKey is true.
        QTest::newRow("empty value is not the default") << QByteArray("[s]\r\nk=\r\n") << "s" << "k" << "";
        QTest::newRow("equals sign inside the value") << QByteArray("[s]\r\nk=a=b\r\n") << "s" << "k" << "a=b";
        QTest::newRow("missing key") << QByteArray("[s]\r\nk=1\r\n") << "s" << "other" << dflt;
        QTest::newRow("missing section") << QByteArray("[s]\r\nk=1\r\n") << "t" << "k" << dflt;
        // A section ends at the next header, so k in [a] cannot be seen from [b].
        QTest::newRow("key of the next section")
            << QByteArray("[a]\r\nk=1\r\n[b]\r\nj=2\r\n") << "b" << "k" << dflt;
        // Lines before the first header belong to no section.
        QTest::newRow("key before the first section")
            << QByteArray("k=1\r\n[s]\r\nj=2\r\n") << "s" << "k" << dflt;
        QTest::newRow("line without equals sign") << QByteArray("[s]\r\nk\r\n") << "s" << "k" << dflt;
        // Keys ignore letter case, so K=2 duplicates k and the first one is read.
        QTest::newRow("first of duplicate keys")
            << QByteArray("[s]\r\nk=1\r\nK=2\r\n") << "s" << "k" << "1";
        QTest::newRow("first of duplicate sections")
            << QByteArray("[s]\r\nk=1\r\n[S]\r\nk=2\r\n") << "s" << "k" << "1";
        // A later section with the same name is ignored entirely rather than merged into the
        // first.
        QTest::newRow("later duplicate section unseen")
            << QByteArray("[s]\r\nk=1\r\n[S]\r\nj=2\r\n") << "s" << "j" << dflt;
        QTest::newRow("LF line ends") << QByteArray("[s]\nk=1\nj=2\n") << "s" << "j" << "2";
        QTest::newRow("CR line ends") << QByteArray("[s]\rk=1\rj=2\r") << "s" << "j" << "2";
        QTest::newRow("no line end at file end") << QByteArray("[s]\r\nk=1") << "s" << "k" << "1";
        QTest::newRow("header without bracket is no section")
            << QByteArray("[s\r\nk=1\r\n") << "s" << "k" << dflt;
        // Text after the closing bracket is ignored.
        QTest::newRow("text after the header")
            << QByteArray("[s] ; note\r\nk=1\r\n") << "s" << "k" << "1";
        // Without a byte-order mark the bytes are read as Windows-1252, which turns 0xFC into ü
        // and 0x80 into €.
        QTest::newRow("Windows-1252 value")
            << QByteArray("[s]\r\nk=M\xFC" "ller \x80\r\n") << "s" << "k" << QStringLiteral("Müller €");
        QTest::newRow("Windows-1252 names")
            << QByteArray("[Gew\xE4sser]\r\nGr\xFC\xDF" "e=1\r\n") << QStringLiteral("Gewässer")
            << QStringLiteral("Grüße") << "1";
        // Letter case is ignored for names, but ä and Ä count as different here, so the folding
        // does not cover these umlauts.
        QTest::newRow("umlauts are not folded")
            << QByteArray("[\xE4]\r\nk=1\r\n") << QStringLiteral("Ä") << "k" << dflt;
        // The length is given explicitly because the literal contains a NUL byte, and construction
        // from a char pointer alone would stop there.
        QTest::newRow("value ends at a NUL byte")
            << QByteArray("[s]\r\nk=ab\0cd\r\n", 14) << "s" << "k" << "ab";
        // The 19-byte length keeps the NUL bytes and the lines after them.
        QTest::newRow("NUL bytes on other lines")
            << QByteArray("[s]\r\n\0\0junk\0\r\nk=1\r\n", 19) << "s" << "k" << "1";
        QTest::newRow("empty file") << QByteArray() << "s" << "k" << dflt;
        // An empty section name does not reach keys placed before the first header.
        QTest::newRow("no sections at all") << QByteArray("k=1\r\nj=2\r\n") << "" << "k" << dflt;
    }

    void readString()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        writeBytes(m_path, content);
        const IniFile ini(m_path);
        QCOMPARE(ini.readString(section, key, QStringLiteral("<default>")), expected);
        // hasKey must agree with readString: it is true exactly when the default was not returned.
        QCOMPARE(ini.hasKey(section, key), expected != QLatin1String("<default>"));
    }

    void readInteger_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");

        // A value reads as a leading decimal integer with an optional sign; any text after the
        // digits is ignored.
        QTest::newRow("number") << QByteArray("42") << 42;
        QTest::newRow("negative") << QByteArray("-13") << -13;
        QTest::newRow("plus sign") << QByteArray("+5") << 5;
        QTest::newRow("leading digits only") << QByteArray("12abc") << 12;
        QTest::newRow("stops at a blank") << QByteArray("3 4") << 3;
        QTest::newRow("quoted") << QByteArray("\"17\"") << 17;
        // "0x10" gives 0 because the leading '0' is the number and 'x' ends it; no hexadecimal
        // prefix is recognised.
        QTest::newRow("hex prefix is not read") << QByteArray("0x10") << 0;
        // Without any digits the caller's default, 7, is returned.
        QTest::newRow("no digits") << QByteArray("abc") << 7;
        QTest::newRow("sign only") << QByteArray("-") << 7;
        QTest::newRow("empty") << QByteArray("") << 7;
        // Out-of-range values clamp to INT_MAX or INT_MIN instead of wrapping.
        QTest::newRow("too large") << QByteArray("99999999999999999999") << INT_MAX;
        QTest::newRow("too small") << QByteArray("-99999999999999999999") << INT_MIN;
        // INT_MIN itself must parse exactly, with no overflow on the way.
        QTest::newRow("smallest int") << QByteArray("-2147483648") << INT_MIN;
    }

    void readInteger()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        // The value sits in a one-key file; asking for an absent key must return the default.
        writeBytes(m_path, "[s]\r\nk=" + value + "\r\n");
        const IniFile ini(m_path);
        QCOMPARE(ini.readInteger(QStringLiteral("s"), QStringLiteral("k"), 7), expected);
        QCOMPARE(ini.readInteger(QStringLiteral("s"), QStringLiteral("missing"), 7), 7);
    }

    void listsSectionsAndKeysOnce()
    {
        // The file holds a key before any header, a line without '=', X as a duplicate of x, an
        // empty [b], and [A] repeating [a].
        writeBytes(m_path, "top=0\r\n[a]\r\nx=1\r\nno value\r\nX=2\r\ny=3\r\n[b]\r\n[A]\r\nz=4\r\n");
        const IniFile ini(m_path);
        // Each section name is listed once, in its first spelling; the later [A] adds nothing.
        QCOMPARE(ini.sections(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        // X, the line without '=', and z from the repeated [A] are all left out, matching how
        // reads treat them.
        QCOMPARE(ini.keys(QStringLiteral("A")), QStringList({QStringLiteral("x"), QStringLiteral("y")}));
        // A header-only section and an unknown section both give an empty list.
        QCOMPARE(ini.keys(QStringLiteral("b")), QStringList());
        QCOMPARE(ini.keys(QStringLiteral("none")), QStringList());
    }

    void unreadableFilesReadAsEmpty_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << QStringLiteral("missing.ini");
        QTest::newRow("missing directory") << QStringLiteral("nodir/x.ini");
        QTest::newRow("a directory") << QStringLiteral("adir");
    }

    // Missing or unopenable paths behave like an empty file: defaults come back, lists are empty,
    // and nothing fails.
    void unreadableFilesReadAsEmpty()
    {
        QFETCH(QString, name);
        // adir is needed by the directory row; mkpath also succeeds when it already exists from an
        // earlier row.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("adir")));
        const IniFile ini(m_dir.filePath(name));
        QCOMPARE(ini.readString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(ini.readInteger(QStringLiteral("s"), QStringLiteral("k"), 5), 5);
        QVERIFY(!ini.hasKey(QStringLiteral("s"), QStringLiteral("k")));
        QVERIFY(ini.sections().isEmpty());
    }

    // Files that must not be read at all: a FIFO would block the start, a
    // device or a huge file would fill the memory. Each reads as empty, says
    // why, and is never replaced by a write.
    void refusedFiles_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("grund");
        QTest::newRow("FIFO") << "fifo" << "Pipe (FIFO)";
        QTest::newRow("link to a FIFO") << "link-fifo" << "Pipe (FIFO)";
        QTest::newRow("link to /dev/zero") << "link-zero" << "Gerät";
        QTest::newRow("a directory") << "dir" << "Verzeichnis";
        // The reason names kGrenze + 1 as 4194305 bytes, so the limit is expected to be 4 MiB,
        // that is 4194304 bytes.
        QTest::newRow("larger than the limit") << "huge" << "größer als 4 MiB (4194305 Bytes)";
        QTest::newRow("no read permission") << "unreadable" << "keine Leseberechtigung";
    }
    void refusedFiles()
    {
        QFETCH(QString, art);
        QFETCH(QString, grund);
        // POSIX calls need the path in the file-system encoding.
        const QByteArray pfad = QFile::encodeName(m_path);
        const QString fifo = m_dir.filePath(QStringLiteral("pipe"));
        // A pipe left over from an earlier row would make mkfifo fail.
        QFile::remove(fifo);
        if (art == QLatin1String("fifo")) {
            // The FIFO replaces test.ini itself.
            QCOMPARE(::mkfifo(pfad.constData(), 0600), 0);
        } else if (art == QLatin1String("link-fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            // test.ini becomes a symlink to the pipe, so the refusal has to follow the link.
            QVERIFY(QFile::link(fifo, m_path));
        } else if (art == QLatin1String("link-zero")) {
            // A device reached through a link must be refused as well.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_path));
        } else if (art == QLatin1String("dir")) {
            // The ini path itself becomes a directory.
            QVERIFY(QDir().mkpath(m_path));
        } else if (art == QLatin1String("huge")) {
            // Starts like a good file: the size alone refuses it.
            writeBytes(m_path, "[s]\r\nk=v\r\n");
            QFile file(m_path);
            // Growing the file fills it with zero bytes up to one byte past the limit.
            QVERIFY(file.resize(KleineDatei::kGrenze + 1));
        } else {
            writeBytes(m_path, "[s]\r\nk=v\r\n");
            // Only write permission is left, so reading must be refused.
            QVERIFY(QFile::setPermissions(m_path, QFile::WriteOwner));
            // An account that can read the file anyway, such as root, cannot exercise this row.
            if (::access(pfad.constData(), R_OK) == 0)
                QSKIP("this account reads files without read permission (root)");
        }
        const IniFile ini(m_path);
        QCOMPARE(ini.readString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
        // hasSection is false even for the oversized file, whose first bytes are a valid section,
        // so nothing at all was parsed.
        QVERIFY(!ini.hasSection(QStringLiteral("s")));
        QString erhalten;
        // lesbarkeit reports the refusal and fills in a reason that is matched against grund.
        QCOMPARE(ini.lesbarkeit(&erhalten), KleineDatei::Ergebnis::Abgelehnt);
        QVERIFY2(erhalten.contains(grund), qPrintable(erhalten));
        // A second IniFile shows that writes and erases fail too, so a refused file is never
        // replaced.
        IniFile schreiben(m_path);
        QVERIFY(!schreiben.writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("neu")));
        QVERIFY(!schreiben.eraseKey(QStringLiteral("s"), QStringLiteral("k")));
        // What was there is still there, of the same kind.
        const QFileInfo danach(m_path);
        // The oversized file keeps its exact size.
        if (art == QLatin1String("huge"))
            QCOMPARE(danach.size(), KleineDatei::kGrenze + 1);
        if (art.startsWith(QLatin1String("link")))
            QVERIFY(danach.isSymLink());
        if (art == QLatin1String("dir"))
            QVERIFY(danach.isDir());
        // Read permission is given back before the file is removed.
        if (art == QLatin1String("unreadable"))
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        // remove handles files, pipes and links, and rmdir handles the directory row; each call
        // fails harmlessly on the other kinds.
        QFile::remove(m_path);
        QDir().rmdir(m_path);
    }

    void smallFilesAreRead_data()
    {
        QTest::addColumn<qint64>("groesse");
        QTest::newRow("empty") << qint64(0);
        // The limit is inclusive: a file of exactly kGrenze bytes is still read.
        QTest::newRow("exactly the limit") << KleineDatei::kGrenze;
    }
    void smallFilesAreRead()
    {
        QFETCH(qint64, groesse);
        QByteArray inhalt(groesse, ' ');
        writeBytes(m_path, inhalt);
        // The buffer starts non-empty, so the size check shows that lesen replaces its contents
        // rather than appending to them.
        QByteArray gelesen("x");
        QCOMPARE(KleineDatei::lesen(m_path, gelesen), KleineDatei::Ergebnis::Gelesen);
        QCOMPARE(gelesen.size(), groesse);
        // A missing file reports Fehlt and leaves the buffer empty.
        QCOMPARE(KleineDatei::lesen(m_dir.filePath(QStringLiteral("fehlt.ini")), gelesen), KleineDatei::Ergebnis::Fehlt);
        QVERIFY(gelesen.isEmpty());
    }

    // Editors on other systems save with a byte-order mark; such a file is UTF-8.
    void byteOrderMark()
    {
        // After the mark, ü is stored as the UTF-8 bytes C3 BC.
        writeBytes(m_path, QByteArray("\xEF\xBB\xBF[RAVO]\r\nSTRGSERVER=/daten/strg.fdb\r\nNAME=M\xC3\xBCller\r\n"));
        IniFile ini(m_path);
        QCOMPARE(ini.readString(QStringLiteral("RAVO"), QStringLiteral("STRGSERVER")), QStringLiteral("/daten/strg.fdb"));
        // Names still ignore letter case in a UTF-8 file.
        QCOMPARE(ini.readString(QStringLiteral("ravo"), QStringLiteral("name")), QStringLiteral("Müller"));
        // The mark is not part of the first section's name.
        QCOMPARE(ini.sections(), QStringList{QStringLiteral("RAVO")});
        // Written back as UTF-8, the mark kept.
        QVERIFY(ini.writeString(QStringLiteral("RAVO"), QStringLiteral("ORT"), QStringLiteral("Lüneburg")));
        // The write keeps the mark and UTF-8, and it appends the new key after the section's last
        // entry.
        QCOMPARE(readBytes(m_path), QByteArray("\xEF\xBB\xBF[RAVO]\r\nSTRGSERVER=/daten/strg.fdb\r\nNAME=M\xC3\xBCller\r\n"
                                               "ORT=L\xC3\xBCneburg\r\n"));
        // A section added to a file holding the mark alone follows it.
        writeBytes(m_path, QByteArray("\xEF\xBB\xBF"));
        // The same object sees the file that was replaced on disk, so each call reads the file
        // again.
        QVERIFY(ini.writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("ä")));
        // The new section goes after the mark, not before it.
        QCOMPARE(readBytes(m_path), QByteArray("\xEF\xBB\xBF[s]\r\nk=\xC3\xA4\r\n"));
        // A second mark (two files pasted together) starts a name: listed, it is found again.
        writeBytes(m_path, QByteArray("\xEF\xBB\xBF[a]\r\nk=1\r\n\xEF\xBB\xBF[a]=\xEF\xBB\xBFzwei\r\n"));
        const QStringList keys = ini.keys(QStringLiteral("a"));
        QCOMPARE(keys, (QStringList{QStringLiteral("k"), QStringLiteral("\uFEFF[a]")}));
        QVERIFY(ini.hasKey(QStringLiteral("a"), keys.last()));
        // The value's own leading mark is kept as well.
        QCOMPARE(ini.readString(QStringLiteral("a"), keys.last()), QStringLiteral("\uFEFFzwei"));
    }

    void damagedContentStillReads()
    {
        // Random bytes without line breaks, then a sound section: the reader
        // must neither crash nor lose the section.
        QRandomGenerator random(20240611);
        QByteArray junk;
        // The 64 KiB of random bytes have CR and LF turned into NUL, so the junk forms one long
        // line with no breaks.
        for (int i = 0; i < 65536; ++i) {
            char c = char(random.bounded(256));
            junk.append(c == '\n' || c == '\r' ? '\0' : c);
        }
        // A 1 MiB value keeps the whole file well under the 4 MiB limit.
        const QByteArray longValue(1024 * 1024, 'x');
        writeBytes(m_path, junk + "\r\n[s]\r\nlong=" + longValue + "\r\nk=v\r\n" + junk);
        IniFile ini(m_path);
        QCOMPARE(ini.readString(QStringLiteral("s"), QStringLiteral("k")), QStringLiteral("v"));
        QCOMPARE(ini.readString(QStringLiteral("s"), QStringLiteral("long")).size(), longValue.size());
        // The write must rewrite only the k line and keep the surrounding junk.
        QVERIFY(ini.writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("w")));
        QCOMPARE(ini.readString(QStringLiteral("s"), QStringLiteral("k")), QStringLiteral("w"));
        // The leading junk must come back byte for byte.
        QCOMPARE(readBytes(m_path).left(junk.size()), junk);
    }

    void write_data()
    {
        QTest::addColumn<QByteArray>("before"); // "<missing>": no file
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        const QByteArray missing("<missing>");
        // Writing to a missing file creates it with the section header and the key.
        QTest::newRow("creates the file") << missing << "write" << "s" << "k" << "v"
                                          << QByteArray("[s]\r\nk=v\r\n");
        // The new key goes right after the section's last entry, before the blank line.
        QTest::newRow("new key after the last entry of its section")
            << QByteArray("[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n") << "write" << "a" << "k" << "v"
            << QByteArray("[a]\r\nx=1\r\nk=v\r\n\r\n[b]\r\ny=2\r\n");
        // The key keeps its spelling from the file, but the line is rewritten as key=value without
        // the blanks.
        QTest::newRow("value replaced in place, key spelling kept")
            << QByteArray("[A]\r\n  Key = old\r\nz=1\r\n") << "write" << "a" << "KEY" << "new"
            << QByteArray("[A]\r\nKey=new\r\nz=1\r\n");
        // A line end is added to the unterminated last line before the new section begins.
        QTest::newRow("new section appended after a last line without line end")
            << QByteArray("[a]\r\nx=1") << "write" << "b" << "k" << "v"
            << QByteArray("[a]\r\nx=1\r\n[b]\r\nk=v\r\n");
        QTest::newRow("new key in a header-only last section")
            << QByteArray("[s]") << "write" << "s" << "k" << "v" << QByteArray("[s]\r\nk=v\r\n");
        // Existing LF lines stay as they are, while the new line ends in CRLF.
        QTest::newRow("other line ends kept")
            << QByteArray("[a]\nx=1\n") << "write" << "a" << "y" << "2" << QByteArray("[a]\nx=1\ny=2\r\n");
        // Only the first of the duplicate sections is changed.
        QTest::newRow("first of duplicate sections written")
            << QByteArray("[s]\r\nk=1\r\n[s]\r\nk=2\r\n") << "write" << "s" << "k" << "9"
            << QByteArray("[s]\r\nk=9\r\n[s]\r\nk=2\r\n");
        QTest::newRow("text before the first section kept")
            << QByteArray("; note\r\n[a]\r\nx=1\r\n") << "write" << "a" << "x" << "2"
            << QByteArray("; note\r\n[a]\r\nx=2\r\n");
        QTest::newRow("Windows-1252 bytes written")
            << missing << "write" << QStringLiteral("Gewässer") << "k" << QStringLiteral("Müller €")
            << QByteArray("[Gew\xE4sser]\r\nk=M\xFCller \x80\r\n");
        // Ω has no byte in the code page and is written as '?'.
        QTest::newRow("unmappable character") << missing << "write" << "s" << "k" << QStringLiteral("\u03A9")
                                              << QByteArray("[s]\r\nk=?\r\n");
        // CR and LF are each replaced by a blank, so "a\r\nj=b" becomes "a  j=b" with two blanks
        // and cannot add a key.
        QTest::newRow("line break in a value cannot add a key")
            << missing << "write" << "s" << "k" << "a\r\nj=b" << QByteArray("[s]\r\nk=a  j=b\r\n");
        QTest::newRow("empty value") << missing << "write" << "s" << "k" << "" << QByteArray("[s]\r\nk=\r\n");
        // Every section matching the name, whatever its letter case, is removed along with its
        // keys.
        QTest::newRow("erase every section of the name")
            << QByteArray("[a]\r\nx=1\r\n[b]\r\ny=2\r\n[A]\r\nz=3\r\n") << "eraseSection" << "a" << "" << ""
            << QByteArray("[b]\r\ny=2\r\n");
        // Erasing a missing section still succeeds and leaves the file unchanged.
        QTest::newRow("erase a missing section")
            << QByteArray("[a]\r\nx=1\r\n") << "eraseSection" << "b" << "" << "" << QByteArray("[a]\r\nx=1\r\n");
        // Nor does it create a file.
        QTest::newRow("erase a section in a missing file") << missing << "eraseSection" << "a" << "" << ""
                                                           << missing;
        // Section and key are matched regardless of letter case.
        QTest::newRow("erase a key")
            << QByteArray("[a]\r\nx=1\r\ny=2\r\n") << "eraseKey" << "A" << "X" << "" << QByteArray("[a]\r\ny=2\r\n");
    }

    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, operation);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        if (before != "<missing>")
            writeBytes(m_path, before);
        IniFile ini(m_path);
        bool ok = false;
        if (operation == QLatin1String("write"))
            ok = ini.writeString(section, key, value);
        else if (operation == QLatin1String("eraseSection"))
            ok = ini.eraseSection(section);
        else
            ok = ini.eraseKey(section, key);
        // Every row expects the operation to report success.
        QVERIFY(ok);
        QCOMPARE(readBytes(m_path), after);
    }

    void writtenValuesReadBack_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("umlauts") << QStringLiteral("Müller-Lüdenscheid/Abt. 3") << QStringLiteral("Müller-Lüdenscheid/Abt. 3");
        QTest::newRow("euro and dashes") << QStringLiteral("€ – — … ß") << QStringLiteral("€ – — … ß");
        // A write keeps outer blanks, but a read trims them away.
        QTest::newRow("blanks are trimmed") << QStringLiteral("  x  ") << QStringLiteral("x");
        // The quotes are written as they are and stripped on read, so the blanks inside survive.
        QTest::newRow("quotes keep blanks") << QStringLiteral("\"  x  \"") << QStringLiteral("  x  ");
        QTest::newRow("path") << QStringLiteral("c:\\programme\\tamix\\ravo") << QStringLiteral("c:\\programme\\tamix\\ravo");
    }

    void writtenValuesReadBack()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // init removed the file, so the first write creates it.
        IniFile ini(m_path);
        QVERIFY(ini.writeString(QStringLiteral("Configuration"), QStringLiteral("Path"), value));
        QVERIFY(ini.writeInteger(QStringLiteral("Configuration"), QStringLiteral("Nr"), -12));
        QCOMPARE(ini.readString(QStringLiteral("configuration"), QStringLiteral("PATH")), expected);
        QCOMPARE(ini.readInteger(QStringLiteral("Configuration"), QStringLiteral("Nr"), 0), -12);
    }

    // A byte-order mark over text that ends in the middle of a character: a
    // write appends a line break, so the file must not count as UTF-8 before
    // it either, or the section found first is lost after the write.
    void cutOffCharacterAtTheEnd()
    {
        // The final 0xEF starts a multi-byte UTF-8 character that never ends, so the text after
        // the mark is not valid UTF-8.
        writeBytes(m_path, QByteArray("\xEF\xBB\xBF[Ax=]\xEF"));
        IniFile ini(m_path);
        const QStringList sections = ini.sections();
        // The case uses whatever section the reader found, or FUZZ if none, so it holds for either
        // encoding as long as reading and writing agree.
        const QString ziel = sections.isEmpty() ? QStringLiteral("FUZZ") : sections.front();
        QVERIFY(ini.writeString(ziel, QStringLiteral("neu"), QStringLiteral("wert 1")));
        QCOMPARE(ini.readString(ziel, QStringLiteral("neu")), QStringLiteral("wert 1"));
    }

    void writeThroughSymlinkKeepsTheLink()
    {
        const QString target = m_dir.filePath(QStringLiteral("real.ini"));
        QFile::remove(target);
        writeBytes(target, "[s]\r\nk=1\r\n");
        QVERIFY(QFile::link(target, m_path));
        IniFile ini(m_path);
        // The write has to go through the link to its target rather than replacing the link with a
        // file.
        QVERIFY(ini.writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("2")));
        QVERIFY(QFileInfo(m_path).isSymLink());
        QCOMPARE(readBytes(target), QByteArray("[s]\r\nk=2\r\n"));
    }

    void writeFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing directory") << QStringLiteral("nodir/x.ini");
        QTest::newRow("a directory") << QStringLiteral("adir");
        // An empty name must fail instead of being resolved somewhere.
        QTest::newRow("no name") << QString();
    }

    void writeFailures()
    {
        QFETCH(QString, name);
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("adir")));
        // An empty name is passed on unchanged rather than joined to the temporary directory.
        IniFile ini(name.isEmpty() ? QString() : m_dir.filePath(name));
        QVERIFY(!ini.writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v")));
        // A failed write must neither remove the existing directory nor create the missing one.
        QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("adir"))).isDir());
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("nodir"))));
    }

    void bareNameLivesInTheWindowsDirectory()
    {
        const QString windows = m_dir.filePath(QStringLiteral("windows"));
        // A bare file name with no directory part is placed in the directory named by FLUV_WINDIR.
        qputenv("FLUV_WINDIR", QFile::encodeName(windows));
        IniFile ini(QStringLiteral("RAVODBINI.CFX"));
        // The directory and the name are joined with '/'.
        QCOMPARE(ini.filePath(), windows + QStringLiteral("/RAVODBINI.CFX"));
        QVERIFY(ini.writeString(QStringLiteral("RAVO"), QStringLiteral("STRGSERVER"), QStringLiteral("strg.fdb")));
        QCOMPARE(readBytes(windows + QStringLiteral("/RAVODBINI.CFX")), QByteArray("[RAVO]\r\nSTRGSERVER=strg.fdb\r\n"));
        // Unsetting the variable keeps it from reaching other cases; a path that has a directory
        // is used exactly as given.
        qunsetenv("FLUV_WINDIR");
        QCOMPARE(IniFile(m_path).filePath(), m_path);
    }
};

// No widgets are used, so the run uses a core application without a GUI.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
