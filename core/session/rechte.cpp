/*
 * Maps a user's rights row onto the nine flags of Rechte, creating the row from the current flags
 * when none can be read. It also sets a user's level through Zugriffsrechte. RechteName supplies
 * the key when a level is granted.
 */
#include "core/session/rechte.h"

#include "core/session/usernames.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/zugriffsrechte.h"

#include <algorithm>

QString Rechte::spaltenName(int flag)
{
    // A flag outside 0…Anzahl-1, or one with no listed column, gives an empty name.
    return flag >= 0 && flag < Anzahl ? TRAVODB_DataModule::rechteSpalten().value(flag) : QString();
}

bool Rechte::gewaehrt(const QVariant &stored)
{
    const QString s = stored.toString();
    // For example, "J" and "j" grant a right, while "Ja", "N" and an empty value do not.
    return s == QLatin1String("J") || s == QLatin1String("j");
}

void RechteLaden(TRAVODB_DataModule &dm, const QString &user, Rechte &rechte)
{
    // An unreadable table counts as a missing row.
    QStringList werte;
    if (!dm.RechteLesen(user, werte))
        werte.clear();
    if (werte.isEmpty()) {
        // When every flag is false, the database's own procedure is tried first and RechteAnlegen
        // is used only if it fails. With any flag set, RechteAnlegen is called directly.
        const bool ohneRechte = std::none_of(rechte.flags.begin(), rechte.flags.end(), [](bool f) { return f; });
        for (int f = 0; f < Rechte::Anzahl; ++f)
            werte << (rechte.flags[f] ? QStringLiteral("J") : QStringLiteral("N"));
        // A database older than the procedure still lets users insert their row.
        if (!ohneRechte || !dm.EigeneRechteAnlegen(user))
            dm.RechteAnlegen(user, werte);
        rechte.flags[Rechte::W_GEWRECHTE] = rechte.flags[Rechte::W_GEWRECHTE] && dm.ServerSchreibrecht();
        return;
    }
    for (int f = 0; f < Rechte::Anzahl; ++f)
        rechte.flags[f] = Rechte::gewaehrt(werte.value(f));
    // Editing needs the server's privilege as well as the row's flag.
    rechte.flags[Rechte::W_GEWRECHTE] = rechte.flags[Rechte::W_GEWRECHTE] && dm.ServerSchreibrecht();
}

QString RechteName(const QString &anmeldename)
{
    return BenutzernameNormalisieren(anmeldename.trimmed());
}

bool RechteStufeVergeben(TRAVODB_DataModule &dm, const QString &anmeldename, RechteStufe stufe, QString &fehler)
{
    const Ergebnis<void> gesetzt = Zugriffsrechte::stufeSetzen(dm, RechteName(anmeldename), stufe);
    // fehler is written only on failure and is left untouched on success.
    if (!gesetzt)
        fehler = gesetzt.text();
    return gesetzt.ok();
}
