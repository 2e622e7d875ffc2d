#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>

// The command line of fluv's tools: an argument that starts with "--" is an
// option, every other one positional, so that a path or a water-body number
// beginning with a single "-" stays an argument. An option with a value takes
// the next argument whatever it looks like; "--name=value" and a bare "--"
// are options like any other, and unknown ones are refused. An option given
// twice keeps both values, the last one counts. (QCommandLineParser would
// read "-5" as a short option and "--" as the end of the options.)
class Optionen
{
public:
    // Refuses a value the command cannot use; called for every occurrence.
    using Pruefung = std::function<bool(const QString &wert)>;

    void schalter(const QString &name);
    void mitWert(const QString &name, Pruefung pruefung = {});
    // An integer at least kleinste ("12 " passes, "12x" does not), into ziel,
    // which must outlive lesen().
    void zahl(const QString &name, int &ziel, int kleinste = std::numeric_limits<int>::min());

    // False for an unknown option, a missing value or a refused value; the
    // login options must have been taken out already.
    bool lesen(const QStringList &args);

    const QStringList &positionale() const { return m_positionale; }
    bool gesetzt(const QString &name) const { return m_werte.contains(name); }
    // The last value given, empty when the option is absent.
    QString wert(const QString &name) const;
    QStringList werte(const QString &name) const { return m_werte.value(name); }

    // After lesen() failed on a refused value: the option and its value;
    // empty for an unknown option or a missing value.
    const QString &abgelehnt() const { return m_abgelehnt; }
    const QString &abgelehnterWert() const { return m_abgelehnterWert; }

private:
    struct Deklaration
    {
        bool mitWert = false;
        Pruefung pruefung;
    };
    QHash<QString, Deklaration> m_deklariert;
    QHash<QString, QStringList> m_werte;
    QStringList m_positionale;
    QString m_abgelehnt;
    QString m_abgelehnterWert;
};
