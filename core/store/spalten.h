#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

struct typAbschnittErgebnisse;

// The schema as the statements use it, described once: the result columns of
// a section (tied to the results record), the section list's columns, the
// archive condition and the date numbers of the header record.
namespace Spalten {

// One result column of GSKGEWPARTS and the field of the results record it holds.
struct ErgebnisSpalte
{
    const char *name;
    double typAbschnittErgebnisse::*feld;
};
// The 27 result columns in the order of the results record.
const std::array<ErgebnisSpalte, 27> &ergebnisse();
// "HP1, HP2, …" with an optional table alias before each name.
QString ergebnisListe(const QString &alias = QString());
// "HP1 = :HP1, HP2 = :HP2, …" for an update of all results.
QString ergebnisZuweisungen();

// The columns of the section list (gskSelectGewPartsQuery) in its order: the
// names the list shows and what each is read from. The row version follows
// them for the saves' check; it is no field of the list.
struct ListenSpalte
{
    const char *name;
    const char *ausdruck; // empty: the column of the same name
};
const std::array<ListenSpalte, 34> &abschnittListe();
// The names of the section list's fields, in its order.
const QStringList &abschnittListeFelder();
// The select list of the section list, row version included.
QString abschnittListeAuswahl();

// The condition that selects one version's sections: the archive key
// :HISTKEYPARAM, or the current data (no key) for a negative one. alias: the
// table alias of GSKGEWPARTS, if the statement gives it one.
QString archivFilter(const QString &alias = QString());
// The parameter the archive condition reads.
QString archivParameter();

// The day a stored date of 0 stands for (30 December 1899): older data marks
// "no date" with it.
QDate nullDatum();
// Whether a stored date means "none": empty or the null date.
bool keinDatum(const QDate &datum);
// The header record's date number (days since the null date, 0 = none) and
// calendar dates.
double datumAlsZahl(const QDate &datum);
QDate zahlAlsDatum(double tage);
// A date as a statement parameter: NULL when it is none.
QVariant datumParameter(const QDate &datum);

} // namespace Spalten
