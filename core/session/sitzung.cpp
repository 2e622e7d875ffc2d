#include "core/session/sitzung.h"

#include "core/platform/hilfe.h"
#include "core/platform/messageservice.h"
#include "core/platform/platformdirs.h"
#include "core/session/configlookup.h"
#include "core/session/ravologinform.h"
#include "core/session/usernames.h"
#include "core/store/ravodb_datamodule.h"

namespace {

LoginDialogFunktion g_login;

bool loginDialog(QString &benutzer, QString &passwort)
{
    if (g_login)
        return g_login(benutzer, passwort);
    return TLoginForm::Ausfuehren(benutzer, passwort);
}

} // namespace

Sitzung &sitzung()
{
    static Sitzung s;
    return s;
}

void setLoginDialogFunktion(LoginDialogFunktion f)
{
    g_login = std::move(f);
}

void SitzungSchliessen()
{
    Sitzung &s = sitzung();
    if (s.dataModule) {
        try {
            s.dataModule->Disconnect();
        } catch (...) {
        }
        s.dataModule.reset();
        // The help windows belong to the session that goes.
        Hilfe::schliessen();
    }
}

bool Verbinden(const QString &datenbank, QString &benutzer, QString &passwort)
{
    SitzungSchliessen();
    if (benutzer.trimmed().isEmpty() || passwort.trimmed().isEmpty()) {
        benutzer = PlatformDirs::logonName();
        passwort.clear();
        if (!loginDialog(benutzer, passwort))
            return false;
    }
    auto dm = std::make_unique<TRAVODB_DataModule>();
    dm->DatabaseName = datenbank;
    dm->UserName = benutzer;
    dm->Password = passwort;
    for (int versuch = 0; versuch < 3; ++versuch) {
        try {
            dm->Connect();
            break;
        } catch (const DbError &e) {
            const QString frage = QStringLiteral("Benutzer ") + benutzer + QLatin1Char('\r')
                                  + QStringLiteral("Fehler beim Verbindungsaufbau") + QLatin1Char('\r') + e.message()
                                  + QLatin1Char('\r') + QStringLiteral("erneut versuchen?");
            if (!Messages::errorQuestion(frage))
                break;
        }
    }
    if (!dm->Connected())
        return false;
    dm->SqlVorbereiten();
    Sitzung &s = sitzung();
    s.dataModule = std::move(dm);
    // A user without a row starts without rights, whoever was logged in before.
    s.rechte = Rechte();
    RechteLaden(*s.dataModule, benutzer, s.rechte);
    // The data module refuses writes on its own too, not only the window.
    s.dataModule->SchreibrechtBegrenzen(s.rechte.darfBearbeiten());
    return true;
}

bool SitzungStarten()
{
    Sitzung &s = sitzung();
    if (s.benutzer.isEmpty()) {
        // Batch and headless runs bring the credentials in Firebird's own variables.
        const QString envUser = qEnvironmentVariable("ISC_USER");
        const QString envPassword = qEnvironmentVariable("ISC_PASSWORD");
        if (!envUser.trimmed().isEmpty() && !envPassword.isEmpty()) {
            s.benutzer = BenutzernameNormalisieren(envUser.trimmed());
            s.passwort = envPassword;
        } else {
            s.benutzer = PlatformDirs::logonName();
        }
    }
    const QString coreDir = PlatformDirs::coreLibraryDirectory();
    const ConfigErgebnis config = KonfigurationSuchen(PlatformDirs::windowsDirectory(), coreDir);
    s.datenbank = DatenbankOrt(config.datenbank, coreDir);
    if (s.datenbank.isEmpty()) {
        Messages::error(QStringLiteral("Keine Datenbank angegeben."));
        return false;
    }
    if (!Verbinden(s.datenbank, s.benutzer, s.passwort)) {
        Messages::error(QStringLiteral("Login fehlgeschlagen."));
        return false;
    }
    return true;
}
