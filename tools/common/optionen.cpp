/*
 * Keeps each declared option in m_deklariert with whether it takes a value and its optional check;
 * lesen walks the arguments once, filling m_werte and m_positionale, and stops at the first
 * problem. Declarations must come before lesen; declaring a name again replaces it. zahl is
 * mitWert with an integer check that writes each value into the caller's variable as it is read.
 */
#include "tools/common/optionen.h"

void Optionen::schalter(const QString &name)
{
    m_deklariert.insert(name, Deklaration{});
}

void Optionen::mitWert(const QString &name, Pruefung pruefung)
{
    m_deklariert.insert(name, Deklaration{true, std::move(pruefung)});
}

void Optionen::zahl(const QString &name, int &ziel, int kleinste)
{
    mitWert(name, [&ziel, kleinste](const QString &wert) {
        bool ok = false;
        // ziel is written before the check, so a refused value is still left in it.
        ziel = wert.toInt(&ok);
        return ok && ziel >= kleinste;
    });
}

bool Optionen::lesen(const QStringList &args)
{
    // Everything from an earlier call is cleared, so each call starts from nothing.
    m_werte.clear();
    m_positionale.clear();
    m_abgelehnt.clear();
    m_abgelehnterWert.clear();
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (!arg.startsWith(QLatin1String("--"))) {
            m_positionale << arg;
            continue;
        }
        const auto d = m_deklariert.constFind(arg);
        if (d == m_deklariert.constEnd())
            return false;
        if (!d->mitWert) {
            // A switch records an empty value so that gesetzt() reports it.
            m_werte[arg] << QString();
            continue;
        }
        if (i + 1 >= args.size())
            return false;
        // The next argument is taken as the value even when it starts with "--".
        const QString &wert = args[++i];
        if (d->pruefung && !d->pruefung(wert)) {
            m_abgelehnt = arg;
            m_abgelehnterWert = wert;
            return false;
        }
        m_werte[arg] << wert;
    }
    return true;
}

QString Optionen::wert(const QString &name) const
{
    const QStringList werte = m_werte.value(name);
    return werte.isEmpty() ? QString() : werte.last();
}
