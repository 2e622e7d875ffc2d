/*
 * Reads back the first worksheet of an .xlsx file by unpacking three archive members with the
 * external `unzip` tool and parsing each with QXmlStreamReader. `laden` fetches the sheet, the
 * styles and the shared strings and passes them to `lesen`. `lesen` fills the shared-string list,
 * the style tables and the cell map, in that order. The accessors resolve a cell name through the
 * cell's style index to the font, fill or number-format tables. A missing shared-strings member is
 * tolerated; a missing sheet or styles member fails with `fehler()` set.
 */
#include "xlsxleser.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// Runs `unzip -p`, which writes one archive member to stdout, and returns those bytes. On timeout
// (60 s), crash or non-zero exit it sets fehler and returns an empty array. Callers must test
// fehler, not the result, because a member may legitimately be empty.
QByteArray entpacken(const QString &datei, const QString &teil, QString &fehler)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), datei, teil});
    if (!unzip.waitForFinished(60000) || unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0) {
        fehler = QStringLiteral("unzip -p %1 %2 failed: %3").arg(datei, teil, QString::fromLocal8Bit(unzip.readAllStandardError()));
        return {};
    }
    return unzip.readAllStandardOutput();
}

// Takes the row number from an A1-style reference: "C4" gives 4 and "AB12" gives 12. Lowercase
// letters, "$" references or an empty string give 0.
int zeilenNummer(const QString &zelle)
{
    static const QRegularExpression re(QStringLiteral("^[A-Z]+(\\d+)$"));
    const auto m = re.match(zelle);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

bool XlsxLeser::laden(const QString &datei)
{
    // Must be cleared first: entpacken only ever sets the error, and both checks below treat a
    // non-empty fehler as failure.
    m_fehler.clear();
    const QByteArray sheet = entpacken(datei, QStringLiteral("xl/worksheets/sheet1.xml"), m_fehler);
    if (!m_fehler.isEmpty())
        return false;
    const QByteArray styles = entpacken(datei, QStringLiteral("xl/styles.xml"), m_fehler);
    if (!m_fehler.isEmpty())
        return false;
    // A sheet without strings has no shared-string part.
    QString ohneStrings;
    // Failure lands in a throwaway string so m_fehler stays empty. The empty byte array then
    // yields no "si" elements and no shared strings.
    const QByteArray strings = entpacken(datei, QStringLiteral("xl/sharedStrings.xml"), ohneStrings);
    return lesen(sheet, styles, strings);
}

// Runs three passes in a fixed order: shared strings, then styles, then the sheet. It returns
// false only on an XML error in styles or sheet.
bool XlsxLeser::lesen(const QByteArray &sheet, const QByteArray &styles, const QByteArray &strings)
{
    {
        // Each "si" adds one entry in document order, and its index is what a type-"s" cell stores
        // in its value. All "t" children are joined, so rich-text runs such as
        // <r><t>Ab</t></r><r><t>c</t></r> become "Abc".
        QXmlStreamReader x(strings);
        QString text;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inSi = true;
                text.clear();
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && inSi) {
                text += x.readElementText();
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                m_sharedStrings << text;
                inSi = false;
            }
        }
    }
    {
        // Built-in formats the export uses.
        m_formate = {{0, QStringLiteral("General")}, {4, QStringLiteral("#,##0.00")}, {49, QStringLiteral("@")}};
        // bereich records which container is open, because "xf" occurs in both cellStyleXfs and
        // cellXfs. Only the cellXfs ones may become m_stile, so that a cell's "s" attribute
        // indexes them directly.
        QXmlStreamReader x(styles);
        QString bereich;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                const auto n = x.name();
                const auto a = x.attributes();
                // Each "font" appends false, and a "b" inside it flips that last entry, so list
                // index equals fontId. Each "fill" appends an empty colour that a later fgColor
                // overwrites with its last six hex digits, e.g. "FFFF0000" becomes "FF0000". A
                // numFmt adds to or replaces an entry of the built-in formats.
                if (n == QLatin1String("fonts") || n == QLatin1String("fills") || n == QLatin1String("cellXfs")
                    || n == QLatin1String("cellStyleXfs"))
                    bereich = n.toString();
                else if (n == QLatin1String("numFmt"))
                    m_formate[a.value(QLatin1String("numFmtId")).toInt()] = a.value(QLatin1String("formatCode")).toString();
                else if (n == QLatin1String("font") && bereich == QLatin1String("fonts"))
                    m_fontsFett << false;
                else if (n == QLatin1String("b") && bereich == QLatin1String("fonts") && !m_fontsFett.isEmpty())
                    m_fontsFett.last() = true;
                else if (n == QLatin1String("fill") && bereich == QLatin1String("fills"))
                    m_fills << QString();
                else if (n == QLatin1String("fgColor") && bereich == QLatin1String("fills") && !m_fills.isEmpty())
                    m_fills.last() = a.value(QLatin1String("rgb")).toString().right(6).toUpper();
                else if (n == QLatin1String("xf") && bereich == QLatin1String("cellXfs"))
                    m_stile << Stil{a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("fontId")).toInt(),
                                    a.value(QLatin1String("fillId")).toInt()};
            } else if (x.isEndElement()) {
                // Closing a container resets bereich, so font, fill or xf elements outside these
                // four lists are ignored.
                const auto n = x.name();
                if (n == QLatin1String("fonts") || n == QLatin1String("fills") || n == QLatin1String("cellXfs")
                    || n == QLatin1String("cellStyleXfs"))
                    bereich.clear();
            }
        }
        if (x.hasError()) {
            m_fehler = QStringLiteral("styles.xml: ") + x.errorString();
            return false;
        }
    }
    {
        // aktuelle names the open "c" element and is cleared at its end. A "v" is therefore stored
        // only on the cell it belongs to.
        QXmlStreamReader x(sheet);
        QString aktuelle;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("c")) {
                const auto a = x.attributes();
                aktuelle = a.value(QLatin1String("r")).toString();
                Zelle z;
                // With no "t" attribute the type stays empty, and it turns into "n" only once a
                // value is read. A styled but blank cell therefore reports "".
                z.typ = a.hasAttribute(QLatin1String("t")) ? a.value(QLatin1String("t")).toString() : QString();
                // A missing "s" attribute reads as 0, the default style.
                z.stil = a.value(QLatin1String("s")).toInt();
                m_zellen.insert(aktuelle, z);
                const int nr = zeilenNummer(aktuelle);
                // Rows keep cell names in sheet order. A reference without a parsable row number
                // goes to row 0.
                m_zeilen[nr] << aktuelle;
                m_letzteZeile = std::max(m_letzteZeile, nr);
            } else if (x.isStartElement() && x.name() == QLatin1String("v") && !aktuelle.isEmpty()) {
                Zelle &z = m_zellen[aktuelle];
                z.wert = x.readElementText();
                if (z.typ.isEmpty())
                    z.typ = QStringLiteral("n");
            } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                aktuelle.clear();
            }
        }
        if (x.hasError()) {
            m_fehler = QStringLiteral("sheet1.xml: ") + x.errorString();
            return false;
        }
    }
    return true;
}

// For type "s" the stored value is an index into the shared strings, e.g. "3" gives the fourth
// entry. An unknown cell or an index out of range yields an empty string.
QString XlsxLeser::wert(const QString &zelle) const
{
    const Zelle z = m_zellen.value(zelle);
    if (z.typ == QLatin1String("s"))
        return m_sharedStrings.value(z.wert.toInt());
    return z.wert;
}

QString XlsxLeser::typ(const QString &zelle) const
{
    return m_zellen.value(zelle).typ;
}

// Resolves the chain cell → style → fillId → colour. Each value() falls back to a default, so an
// unknown cell ends at style 0 and fill 0.
QString XlsxLeser::fuellung(const QString &zelle) const
{
    return m_fills.value(m_stile.value(m_zellen.value(zelle).stil).fillId);
}

// Number-format ids found neither among the built-ins nor in a numFmt element give an empty
// string.
QString XlsxLeser::zahlenformat(const QString &zelle) const
{
    return m_formate.value(m_stile.value(m_zellen.value(zelle).stil).numFmtId);
}

bool XlsxLeser::fett(const QString &zelle) const
{
    return m_fontsFett.value(m_stile.value(m_zellen.value(zelle).stil).fontId);
}

// An unknown row number gives an empty list.
QStringList XlsxLeser::zeile(int nummer) const
{
    return m_zeilen.value(nummer);
}
