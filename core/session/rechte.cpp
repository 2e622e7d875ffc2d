#include "core/session/rechte.h"

#include "core/session/usernames.h"
#include "core/store/ravodb_datamodule.h"

QString Rechte::spaltenName(int flag)
{
    return flag >= 0 && flag < Anzahl ? TRAVODB_DataModule::rechteSpalten().value(flag) : QString();
}

bool Rechte::gewaehrt(const QVariant &stored)
{
    const QString s = stored.toString();
    return s == QLatin1String("J") || s == QLatin1String("j");
}

void RechteLaden(TRAVODB_DataModule &dm, const QString &user, Rechte &rechte)
{
    // An unreadable table counts as a missing row.
    QStringList werte;
    if (!dm.RechteLesen(user, werte))
        werte.clear();
    if (werte.isEmpty()) {
        for (int f = 0; f < Rechte::Anzahl; ++f)
            werte << (rechte.flags[f] ? QStringLiteral("J") : QStringLiteral("N"));
        dm.RechteAnlegen(user, werte);
        return;
    }
    for (int f = 0; f < Rechte::Anzahl; ++f)
        rechte.flags[f] = Rechte::gewaehrt(werte.value(f));
}

QString RechteName(const QString &anmeldename)
{
    return BenutzernameNormalisieren(anmeldename.trimmed());
}

bool BearbeitungsrechtVergeben(TRAVODB_DataModule &dm, const QString &anmeldename, bool erteilen)
{
    return dm.BearbeitungsrechtSetzen(RechteName(anmeldename), erteilen);
}
