#include "core/session/rechte.h"

#include "core/session/usernames.h"
#include "core/store/ravodb_datamodule.h"

QString Rechte::spaltenName(int flag)
{
    static const char *const names[Anzahl] = {"V_KATASTER", "V_UNTHLTG", "W_KATASTER", "W_UNTHLTG", "W_GEWRECHTE",
                                              "W_GIS1", "W_GIS2", "W_GIS3", "W_SYSDATEN"};
    return flag >= 0 && flag < Anzahl ? QString::fromLatin1(names[flag]) : QString();
}

bool Rechte::gewaehrt(const QVariant &stored)
{
    const QString s = stored.toString();
    return s == QLatin1String("J") || s == QLatin1String("j");
}

void RechteLaden(TRAVODB_DataModule &dm, const QString &user, Rechte &rechte)
{
    DataSet row;
    try {
        dm.RAVORechteSelectQuery.setParam(QStringLiteral("NAME"), user);
        row = dm.RAVORechteSelectQuery.open();
    } catch (const DbError &) {
        // An unreadable table counts as a missing row.
    }
    if (row.isEmpty()) {
        try {
            ScopedTransaction t(dm.RAVODB_Database);
            dm.RAVORechteInsertQuery.setParam(QStringLiteral("NAME"), user);
            for (int f = 0; f < Rechte::Anzahl; ++f)
                dm.RAVORechteInsertQuery.setParam(Rechte::spaltenName(f),
                                                  rechte.flags[f] ? QStringLiteral("J") : QStringLiteral("N"));
            dm.RAVORechteInsertQuery.execute();
            t.commit();
        } catch (const DbError &) {
        }
        return;
    }
    for (int f = 0; f < Rechte::Anzahl; ++f)
        rechte.flags[f] = Rechte::gewaehrt(row.field(Rechte::spaltenName(f)));
}

QString RechteName(const QString &anmeldename)
{
    return BenutzernameNormalisieren(anmeldename.trimmed());
}

bool BearbeitungsrechtVergeben(TRAVODB_DataModule &dm, const QString &anmeldename, bool erteilen)
{
    return dm.BearbeitungsrechtSetzen(RechteName(anmeldename), erteilen);
}
