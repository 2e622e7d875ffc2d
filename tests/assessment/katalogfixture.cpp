/*
 * Test helpers that build catalogue and stored-value records. katalog makes one type catalogue in
 * memory from a list of options, and gespeichert makes one stored row. beispielKatalog reads the
 * sample catalogue from two CSV files, whose header line and empty lines are skipped and whose
 * fields are split by a small quote-aware parser. werteText turns a list's values into one short
 * string for compact comparisons.
 */
#include "katalogfixture.h"

#include "core/assessment/gsk_stddefs.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace katalogfixture {

// Options are numbered in the order given, so type 110 with three options gives IDs 1 to 3 and
// UNIQUEIDs 11001 to 11003. No option is marked GESPERRT, and the value fields are left at their
// defaults.
typGsgkTypKatalog katalog(int typId, int anz, int art, int lmr, int math, const std::vector<Option> &optionen,
                          const QString &kurzText, int abw)
{
    typGsgkTypKatalog k;
    k.typ.ID = typId;
    k.typ.KURZTEXT = kurzText;
    k.typ.ANZ = anz;
    k.typ.ART = art;
    k.typ.LMR = lmr;
    k.typ.MATH = math;
    k.typ.ABW = abw;
    int id = 0;
    for (const Option &o : optionen) {
        typGsgkKatalogZeile z;
        z.ID = ++id;
        z.TYPID = typId;
        z.UNIQUEID = typId * 100 + id;
        z.BESCHREIBUNG = o.beschreibung;
        z.VORGABE = o.vorgabe;
        z.GESPERRT = 0;
        k.zeilen.push_back(z);
    }
    return k;
}

typGsgkSulgGelesen gespeichert(int gewPartId, int typId, int templateId, Wert l, Wert m, Wert r, Wert keineDaten)
{
    typGsgkSulgGelesen s;
    s.GEWPARTID = gewPartId;
    s.TYPID = typId;
    s.TEMPLATEID = templateId;
    s.WERT_L = l;
    s.WERT_M = m;
    s.WERT_R = r;
    s.KEINEDATEN = keineDaten;
    return s;
}

namespace {

// One line of a comma-separated file with minimal quoting.
QStringList csvFelder(const QString &zeile)
{
    QStringList felder;
    QString feld;
    bool inQuotes = false;
    // Outside quotes a comma ends a field. Inside quotes a doubled quote adds one literal quote
    // and a single quote ends quoting. For example, a,"b,""c""", splits into the fields a, then
    // b,"c" and then an empty field.
    for (qsizetype i = 0; i < zeile.size(); ++i) {
        const QChar c = zeile[i];
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < zeile.size() && zeile[i + 1] == QLatin1Char('"')) {
                    feld += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                feld += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
        } else if (c == QLatin1Char(',')) {
            felder << feld;
            feld.clear();
        } else {
            feld += c;
        }
    }
    // The last field is appended after the loop, so a trailing comma yields an empty last field
    // and an empty line yields one empty field.
    felder << feld;
    return felder;
}

std::vector<QStringList> csvLesen(const QString &pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + pfad.toStdString());
    // Empty lines are dropped, and the first remaining line is taken as the header and skipped by
    // starting at index 1. Trimming removes the carriage return of CRLF endings along with any
    // surrounding blanks.
    const QStringList zeilen = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    std::vector<QStringList> result;
    for (qsizetype i = 1; i < zeilen.size(); ++i)
        result.push_back(csvFelder(zeilen[i].trimmed()));
    return result;
}

// An empty field means no value, not 0. Any other text goes through toInt, which gives 0 for text
// that is not a number.
std::optional<int> zahl(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text.toInt();
}

} // namespace

// The type file must be read first, because template rows are attached only to types already read.
// A row whose TYPID matches no type is dropped. The search does not stop at the first match, so a
// duplicated type ID would get the row twice, and rows keep the order of the file.
std::vector<typGsgkTypKatalog> beispielKatalog(const QString &dir)
{
    std::vector<typGsgkTypKatalog> kataloge;
    for (const QStringList &f : csvLesen(dir + QStringLiteral("/gskglobalid.csv"))) {
        typGsgkTypKatalog k;
        k.typ.ID = f.value(0).toInt();
        k.typ.KURZTEXT = f.value(1);
        k.typ.ANZ = f.value(2).toInt();
        k.typ.ART = f.value(3).toInt();
        k.typ.LMR = f.value(4).toInt();
        k.typ.MATH = f.value(5).toInt();
        k.typ.ABW = f.value(6).toInt();
        kataloge.push_back(k);
    }
    // ID,TYPID,UNIQUEID,BESCHREIBUNG,VORGABE,WERT_L,WERT_M,WERT_R,KEINEDATEN,GESPERRT
    for (const QStringList &f : csvLesen(dir + QStringLiteral("/gsktemplate.csv"))) {
        typGsgkKatalogZeile z;
        z.ID = f.value(0).toInt();
        z.TYPID = f.value(1).toInt();
        z.UNIQUEID = f.value(2).toInt();
        z.BESCHREIBUNG = f.value(3);
        z.VORGABE = f.value(4).toInt();
        z.WERT_L = zahl(f.value(5));
        z.WERT_M = zahl(f.value(6));
        z.WERT_R = zahl(f.value(7));
        z.KEINEDATEN = zahl(f.value(8));
        z.GESPERRT = zahl(f.value(9));
        for (typGsgkTypKatalog &k : kataloge) {
            if (k.typ.ID == z.TYPID)
                k.zeilen.push_back(z);
        }
    }
    return kataloge;
}

QString werteText(const clAbschnWertFooList &liste)
{
    // Only a missing value prints "-"; a stored 0 prints as "0".
    auto text = [](const std::optional<int> &v) { return v ? QString::number(*v) : QStringLiteral("-"); };
    QStringList zeilen;
    for (int row = 0; row < liste.zeilenAnzahl(); ++row) {
        const typGsgkKatalogZeile &z = liste.zeile(row);
        zeilen << text(z.WERT_L) + QLatin1Char('/') + text(z.WERT_M) + QLatin1Char('/') + text(z.WERT_R);
    }
    return zeilen.join(QLatin1Char(' '));
}

} // namespace katalogfixture
