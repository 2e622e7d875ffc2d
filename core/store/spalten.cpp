/*
 * Column lists and SQL fragments for the section tables, plus conversion between QDate and day
 * counts. ergebnisse pairs each result column with its member of typAbschnittErgebnisse, and
 * ergebnisListe and ergebnisZuweisungen build SQL text from it; abschnittListe drives the list
 * query. The date helpers count from one zero date, so datumAlsZahl and zahlAlsDatum invert each
 * other for every valid date except the zero date itself.
 */
#include "core/store/spalten.h"

#include "core/assessment/abschnittauswertung.h"

#include <cmath>

namespace Spalten {

namespace {

constexpr qint64 kNullDatumJulian = 2415019; // 30 December 1899

QString mitAlias(const QString &alias, const char *name)
{
    // An empty alias gives "HP1", and the alias "A" gives "A.HP1".
    return alias.isEmpty() ? QString::fromLatin1(name) : alias + QLatin1Char('.') + QString::fromLatin1(name);
}

} // namespace

const std::array<ErgebnisSpalte, 27> &ergebnisse()
{
    using E = typAbschnittErgebnisse;
    // Each entry ties a column name to the member of typAbschnittErgebnisse that holds its value;
    // every list built from it keeps this order.
    static const std::array<ErgebnisSpalte, 27> spalten{{
        {"HP1", &E::HP1}, {"HP2", &E::HP2}, {"HP3", &E::HP3}, {"HP4", &E::HP4}, {"HP5", &E::HP5},
        {"HP5L", &E::HP5L}, {"HP5R", &E::HP5R}, {"HP6", &E::HP6}, {"HP6L", &E::HP6L}, {"HP6R", &E::HP6R},
        {"UFERGESAMT", &E::UFERGESAMT}, {"LANDGESAMT", &E::LANDGESAMT}, {"GESAMT", &E::GESAMT},
        {"LAUFENTW", &E::LAUFENTW}, {"LAENGSPROFIL", &E::LAENGSPROFIL}, {"QUERPROFIL", &E::QUERPROFIL},
        {"SOHLE", &E::SOHLE}, {"SOHLEGESAMT", &E::SOHLEGESAMT}, {"UFERLINKS", &E::UFERLINKS},
        {"UFERRECHTS", &E::UFERRECHTS}, {"UMFELDLINKS", &E::UMFELDLINKS}, {"UMFELDRECHTS", &E::UMFELDRECHTS},
        {"MITTELWERT", &E::MITTELWERT}, {"MITTELWERTLINKS", &E::MITTELWERTLINKS},
        {"MITTELWERTRECHTS", &E::MITTELWERTRECHTS}, {"MITTELWERTUFER", &E::MITTELWERTUFER},
        {"MITTELWERTLAND", &E::MITTELWERTLAND},
    }};
    return spalten;
}

QString ergebnisListe(const QString &alias)
{
    QStringList namen;
    for (const ErgebnisSpalte &s : ergebnisse())
        namen << mitAlias(alias, s.name);
    return namen.join(QLatin1String(", "));
}

QString ergebnisZuweisungen()
{
    QStringList zuweisungen;
    for (const ErgebnisSpalte &s : ergebnisse())
        zuweisungen << QStringLiteral("%1 = :%1").arg(QLatin1String(s.name));
    return zuweisungen.join(QLatin1String(", "));
}

const std::array<ListenSpalte, 34> &abschnittListe()
{
    static const std::array<ListenSpalte, 34> spalten{{
        {"VONSTATION", ""}, {"BISSTATION", ""}, {"GEWNR", ""}, {"GESAMT", ""}, {"MITTELWERTLINKS", ""},
        {"MITTELWERTRECHTS", ""}, {"SOHLEGESAMT", ""}, {"UFERGESAMT", ""}, {"LANDGESAMT", ""},
        {"LU_L", "(HP5L+HP6L)/2"}, {"LU_R", "(HP5R+HP6R)/2"}, {"UFERLINKS", ""}, {"UFERRECHTS", ""},
        {"LAUFENTW", ""}, {"LAENGSPROFIL", ""}, {"SOHLENSTRUKTUR", "SOHLE"}, {"QUERPROFIL", ""}, {"HP5", ""},
        {"HP5L", ""}, {"HP5R", ""}, {"HP6", ""}, {"HP6L", ""}, {"HP6R", ""}, {"ID", ""}, {"LAGELINKS", ""},
        {"LAGERECHTS", ""}, {"NUTZUNG", ""}, {"GROESSENKL", ""}, {"GEWTYP", ""}, {"DATUMERHBG", ""},
        {"TKBLATTNR", ""}, {"RDL", ""}, {"ERGAENZPOT", ""}, {"POTENTIAL", ""},
    }};
    return spalten;
}

const QStringList &abschnittListeFelder()
{
    static const QStringList felder = [] {
        QStringList namen;
        for (const ListenSpalte &s : abschnittListe())
            namen << QString::fromLatin1(s.name);
        return namen;
    }();
    return felder;
}

QString abschnittListeAuswahl()
{
    QStringList auswahl;
    // An empty expression selects the column as it is; otherwise the expression is named, as in
    // "(HP5L+HP6L)/2 AS LU_L" or "SOHLE AS SOHLENSTRUKTUR".
    for (const ListenSpalte &s : abschnittListe())
        auswahl << (*s.ausdruck ? QStringLiteral("%1 AS %2").arg(QLatin1String(s.ausdruck), QLatin1String(s.name))
                                : QString::fromLatin1(s.name));
    // ROWVERSION follows the 34 listed columns, is 0 for rows that lack one, and is not among
    // abschnittListeFelder.
    auswahl << QStringLiteral("COALESCE(ROWVERSION, 0) AS ROWVERSION");
    return auswahl.join(QLatin1String(", "));
}

QString archivFilter(const QString &alias)
{
    const QString histKey = mitAlias(alias, "HISTKEY");
    // A parameter of 0 or more selects the rows with that HISTKEY; a negative one selects the rows
    // whose HISTKEY is null.
    return QStringLiteral("((%1 = :HISTKEYPARAM) OR (%1 IS NULL AND :HISTKEYPARAM < 0))").arg(histKey);
}

QString archivParameter()
{
    return QStringLiteral("HISTKEYPARAM");
}

QDate nullDatum()
{
    return QDate::fromJulianDay(kNullDatumJulian);
}

bool keinDatum(const QDate &datum)
{
    return !datum.isValid() || datum == nullDatum();
}

double datumAlsZahl(const QDate &datum)
{
    if (!datum.isValid())
        return 0;
    // Counts days since the zero date: nullDatum itself gives 0 and the next day gives 1; an
    // invalid date also gives 0.
    return static_cast<double>(datum.toJulianDay() - kNullDatumJulian);
}

QDate zahlAlsDatum(double tage)
{
    // 0 maps to an invalid date rather than the zero date, matching keinDatum. Fractions are
    // floored, so 1.75 gives the day after the zero date and -0.5 the day before it.
    if (tage == 0)
        return QDate();
    return QDate::fromJulianDay(kNullDatumJulian + static_cast<qint64>(std::floor(tage)));
}

QVariant datumParameter(const QDate &datum)
{
    // An invalid date is bound as an empty QVariant instead of a date.
    return datum.isValid() ? QVariant(datum) : QVariant();
}

} // namespace Spalten
