/*
 * Exports data sets in two forms: an overview as an xlsx workbook written with libxlsxwriter, and
 * any query as a delimited Windows-1252 text file. In the workbook, floating-point columns get
 * number cells shaded by class colour, with the colours taken from a 56-entry palette.
 * UebersichtNachExcel writes the workbook into a reserved temporary file. When that write fails,
 * or AnwendungZugeordnet rejects the file, it writes the section list as a tab-separated file
 * instead. FeldText is the shared text form of a field value, and two scope guards handle the wait
 * cursor and the data set's freeze.
 */
#include "core/report/tabellenexport.h"

#include "core/assessment/gsk_scale.h"
#include "core/store/tabelle.h"
#include "core/platform/cp1252.h"
#include "core/platform/dateioeffnen.h"
#include "core/platform/messageservice.h"
#include "core/platform/platformdirs.h"
#include "core/store/abschnittfelder.h"

#include <QCursor>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

bool istGleitkomma(const QVariant &v)
{
    const int typ = v.typeId();
    return typ == QMetaType::Double || typ == QMetaType::Float;
}

bool istText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

// A field is floating-point by its declared type, or, where the set does
// not know it, when its values are.
std::vector<bool> gleitkommaSpalten(const DataSet &set)
{
    std::vector<bool> spalten(std::size_t(set.columnCount()), false);
    for (int c = 0; c < set.columnCount(); ++c) {
        const int typ = set.columnType(c);
        spalten[std::size_t(c)] = typ == QMetaType::Double || typ == QMetaType::Float;
    }
    for (const DataSet::Row &row : set.rows()) {
        for (std::size_t c = 0; c < row.size() && c < spalten.size(); ++c) {
            if (istGleitkomma(row[c]))
                spalten[c] = true;
        }
    }
    return spalten;
}

// Width in characters of a number under "#,##0.00".
int zahlBreite(double v)
{
    return int(QLocale(QLocale::English).toString(v, 'f', 2).size());
}

// Shows a wait cursor only when the application is a QGuiApplication; under a console application
// or none, both cursor calls are skipped. Copies are forbidden, so the restore runs exactly once.
class Sanduhr
{
public:
    Sanduhr() : m_aktiv(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_aktiv)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Sanduhr()
    {
        if (m_aktiv)
            QGuiApplication::restoreOverrideCursor();
    }
    Sanduhr(const Sanduhr &) = delete;
    Sanduhr &operator=(const Sanduhr &) = delete;

private:
    bool m_aktiv;
};

// freeze runs on construction and release on destruction, so the pair stays balanced even when the
// scope is left early.
class FrierenBisEnde
{
public:
    explicit FrierenBisEnde(DataSet &set) : m_set(set) { m_set.freeze(); }
    ~FrierenBisEnde() { m_set.release(); }
    FrierenBisEnde(const FrierenBisEnde &) = delete;
    FrierenBisEnde &operator=(const FrierenBisEnde &) = delete;

private:
    DataSet &m_set;
};

} // namespace

// The argument is a 1-based palette index, so 3 reads palette[2]. Values outside 1 to 56 give -1.
int ExcelPaletteFarbe(int colorIndex)
{
    static const int palette[56] = {
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, // 1-8
        0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, // 9-16
        0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, // 17-24
        0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF, // 25-32
        0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, // 33-40
        0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, // 41-48
        0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333, // 49-56
    };
    if (colorIndex < 1 || colorIndex > 56)
        return -1;
    return palette[colorIndex - 1];
}

QString FeldText(const QVariant &wert)
{
    // Invalid and null values both become an empty text.
    if (!wert.isValid() || wert.isNull())
        return QString();
    switch (wert.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Up to 15 significant digits, then the '.' becomes the locale's decimal point, so 2.5
        // under a comma locale gives "2,5".
        QString text = QString::number(wert.toDouble(), 'g', 15);
        const QString punkt = QLocale().decimalPoint();
        if (punkt != QLatin1String("."))
            text.replace(QLatin1Char('.'), punkt);
        return text;
    }
    case QMetaType::QDate:
        return wert.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return wert.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    case QMetaType::QByteArray:
        return Cp1252::toUnicode(wert.toByteArray());
    default:
        return wert.toString();
    }
}

// Writes the title in row 0, the column names in row 2 and the data from row 3 on, leaving row 1
// empty.
bool UebersichtArbeitsmappeSchreiben(const QString &datei, const QString &titel, DataSet &uebersicht, QString *fehler)
{
    lxw_workbook *mappe = workbook_new(QFile::encodeName(datei).constData());
    if (!mappe) {
        if (fehler)
            *fehler = QStringLiteral("Die Datei ") + datei + QStringLiteral(" kann nicht erstellt werden.");
        return false;
    }
    lxw_worksheet *blatt = workbook_add_worksheet(mappe, nullptr);

    lxw_format *fett = workbook_add_format(mappe);
    format_set_bold(fett);
    lxw_format *text = workbook_add_format(mappe);
    // The "@" format keeps every non-floating value as text in the sheet.
    format_set_num_format(text, "@");
    std::map<int, lxw_format *> zahlFormate; // by colour index
    // Creates one shaded number format per colour index on first use and caches it in the map, so
    // the workbook gets each colour only once.
    auto zahlFormat = [&](int colorIndex) {
        lxw_format *&f = zahlFormate[colorIndex];
        if (!f) {
            f = workbook_add_format(mappe);
            format_set_num_format(f, "#,##0.00");
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, lxw_color_t(ExcelPaletteFarbe(colorIndex)));
        }
        return f;
    };

    worksheet_write_string(blatt, 0, 0, titel.toUtf8().constData(), fett);

    const int spaltenAnzahl = uebersicht.columnCount();
    std::vector<int> breiten(std::size_t(spaltenAnzahl), 0);
    for (int c = 0; c < spaltenAnzahl; ++c) {
        const QString name = uebersicht.columns().at(c);
        worksheet_write_string(blatt, 2, lxw_col_t(c), name.toUtf8().constData(), fett);
        breiten[std::size_t(c)] = int(name.size());
    }

    const std::vector<bool> gleitkomma = gleitkommaSpalten(uebersicht);
    {
        FrierenBisEnde gefroren(uebersicht);
        lxw_row_t zeile = 3;
        for (uebersicht.first(); !uebersicht.eof(); uebersicht.next(), ++zeile) {
            const DataSet::Row &row = uebersicht.row(uebersicht.recNo());
            for (int c = 0; c < spaltenAnzahl; ++c) {
                const QVariant wert = std::size_t(c) < row.size() ? row[std::size_t(c)] : QVariant();
                int &breite = breiten[std::size_t(c)];
                if (gleitkomma[std::size_t(c)]) {
                    // A null value becomes an empty cell, but it is still shaded with the class
                    // colour of 0.
                    const double v = wert.isNull() ? 0.0 : wert.toDouble();
                    lxw_format *f = zahlFormat(KlassenExcelFarbe(v));
                    if (wert.isNull())
                        worksheet_write_blank(blatt, zeile, lxw_col_t(c), f);
                    else
                        worksheet_write_number(blatt, zeile, lxw_col_t(c), v, f);
                    breite = std::max(breite, zahlBreite(v));
                } else {
                    const QString t = FeldText(wert);
                    worksheet_write_string(blatt, zeile, lxw_col_t(c), t.toUtf8().constData(), text);
                    breite = std::max(breite, int(t.size()));
                }
            }
        }
        // Puts the cursor back on the first record before the freeze ends.
        uebersicht.first();
    }

    // No auto-fit in the file format: estimate from the longest text.
    for (int c = 0; c < spaltenAnzahl; ++c)
        worksheet_set_column(blatt, lxw_col_t(c), lxw_col_t(c), std::max(breiten[std::size_t(c)], 4) * 1.1 + 1.5, nullptr);

    // Closing writes the file and frees the workbook. A write error is reported only here, after
    // all cells were added.
    const lxw_error ergebnis = workbook_close(mappe);
    if (ergebnis != LXW_NO_ERROR) {
        if (fehler)
            *fehler = QStringLiteral("Die Datei ") + datei + QStringLiteral(" kann nicht geschrieben werden: ")
                + QString::fromUtf8(lxw_strerror(ergebnis));
        return false;
    }
    return true;
}

// An empty felder selects every column. Names that fieldIndex does not find are skipped without a
// message.
bool QueryAlsTextSpeichern(DataSet &query, const QString &datei, QChar trenner, bool oeffnen, QWidget *owner,
                           const QStringList &felder)
{
    std::vector<int> spalten;
    if (felder.isEmpty()) {
        for (int c = 0; c < query.columnCount(); ++c)
            spalten.push_back(c);
    } else {
        for (const QString &name : felder)
            if (const int c = query.fieldIndex(name); c >= 0)
                spalten.push_back(c);
    }
    QStringList namen;
    for (int c : spalten)
        namen << query.columns().at(c);

    {
        // The cursor guard is scoped, so the wait cursor is gone before the file is opened.
        Sanduhr sanduhr;
        // Text fields are quoted also when NULL: their column says they hold text.
        auto feld = [](const QVariant &wert, bool textSpalte) {
            // Each value is cut to 255 characters and loses its line breaks, so a record stays on
            // one line.
            QString t = FeldText(wert).left(255);
            t.remove(QLatin1Char('\r'));
            t.remove(QLatin1Char('\n'));
            if (textSpalte || istText(wert))
                t = QLatin1Char('"') + t + QLatin1Char('"');
            return t;
        };

        // The header line lists the column names unquoted, joined by the separator.
        QByteArray inhalt = Cp1252::fromUnicode(namen.join(trenner)) + "\r\n";
        for (query.first(); !query.eof(); query.next()) {
            const DataSet::Row &row = query.row(query.recNo());
            QStringList zeile;
            for (int c : spalten)
                zeile << feld(std::size_t(c) < row.size() ? row[std::size_t(c)] : QVariant(),
                              query.columnType(c) == QMetaType::QString);
            inhalt += Cp1252::fromUnicode(zeile.join(trenner)) + "\r\n";
        }

        QSaveFile file(datei);
        // On failure, the error goes to Messages::errorOk and nothing is opened. With oeffnen
        // false, success simply returns true.
        if (!file.open(QIODevice::WriteOnly) || file.write(inhalt) != inhalt.size() || !file.commit()) {
            Messages::errorOk(QStringLiteral("Die Datei ") + datei + QStringLiteral(" kann nicht geschrieben werden: ")
                              + file.errorString());
            return false;
        }
    }
    return oeffnen ? DateiOeffnen(owner, datei) : true;
}

bool UebersichtNachExcel(const QString &gewNr, const QString &gewName, DataSet &uebersicht, DataSet &abschnitte,
                         QWidget *owner)
{
    const QString verzeichnis = PlatformDirs::privateTempDirectory();
    QString mappe;
    {
        // Reserves a unique file name. With auto-remove off, the empty file stays after closing
        // and the workbook writer then overwrites it by name.
        QTemporaryFile reserviert(verzeichnis + QStringLiteral("Strukturguete-Uebersicht-XXXXXX.xlsx"));
        reserviert.setAutoRemove(false);
        if (reserviert.open())
            mappe = reserviert.fileName();
    }
    bool geschrieben = false;
    if (!mappe.isEmpty())
        geschrieben = UebersichtArbeitsmappeSchreiben(mappe, gewNr + QLatin1Char(' ') + gewName, uebersicht);
    // A failed reservation leaves mappe empty and also takes this path. The rejected workbook is
    // deleted, and the section list goes to a fixed "queryexport.csv" in the same directory,
    // tab-separated and limited to the fields from AbschnittListeFelder.
    if (!geschrieben || !AnwendungZugeordnet(mappe)) {
        if (!mappe.isEmpty())
            QFile::remove(mappe);
        return QueryAlsTextSpeichern(abschnitte, verzeichnis + QStringLiteral("queryexport.csv"), QLatin1Char('\t'), true,
                                     owner, AbschnittListeFelder());
    }
    return DateiOeffnen(owner, mappe);
}
