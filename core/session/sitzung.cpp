#include "core/session/sitzung.h"

#include "core/platform/dateioeffnen.h"
#include "core/platform/hilfe.h"
#include "core/platform/messageservice.h"
#include "core/platform/platformdirs.h"
#include "core/platform/anmeldedaten.h"
#include "core/session/configlookup.h"
#include "core/session/ravologinform.h"
#include "core/session/rechte.h"
#include "core/session/usernames.h"
#include "core/store/datenbankzugang.h"
#include "core/store/lieferpaket.h"
#include "core/store/ravodb_datamodule.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The write end is all the handler touches: write() is async-signal-safe.
int g_signalPipe[2] = {-1, -1};
bool g_beendenAngefordert = false;

void signalNotieren(int signal)
{
    const int gesichert = errno;
    const char zeichen = char(signal);
    [[maybe_unused]] const ssize_t n = write(g_signalPipe[1], &zeichen, 1);
    errno = gesichert;
}

// After a termination signal nobody answers a box: each is answered as Esc
// would, and noted on stderr for the log of the session.
class StilleMeldungen : public MessageService
{
public:
    MsgButton show(const MessageRequest &request) override
    {
        std::fprintf(stderr, "fluv: nach Beendigungssignal nicht gezeigt: %s\n", qPrintable(request.text));
        return escapeAnswer(request.buttons);
    }
    std::optional<QString> input(const InputRequest &) override { return std::nullopt; }
};

void durchSignalBeenden()
{
    g_beendenAngefordert = true;
    // A second signal finds the default action: the user meant it.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    static StilleMeldungen still;
    MessageService::install(&still);
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    // QDialog::done() ends a dialog's loop without its reject(), which would
    // ask about unsaved entries. The innermost loops return first, then the
    // main window's exec() returns to the launcher, which stops the session.
    const QWidgetList fenster = QApplication::topLevelWidgets();
    for (QWidget *w : fenster) {
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
            dialog->done(QDialog::Rejected);
    }
    for (QWidget *w : fenster) {
        if (w->isVisible() && !qobject_cast<QDialog *>(w))
            w->close();
    }
    QCoreApplication::exit(0);
}

} // namespace

void BeendenBeiSignalEinrichten()
{
    if (g_signalPipe[0] >= 0 || !QCoreApplication::instance())
        return;
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_signalPipe[0] = g_signalPipe[1] = -1;
        return;
    }
    auto *melder = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(melder, &QSocketNotifier::activated, melder, [] {
        char puffer[16];
        while (read(g_signalPipe[0], puffer, sizeof puffer) > 0) {
        }
        if (!g_beendenAngefordert)
            durchSignalBeenden();
    });
    struct sigaction aktion = {};
    aktion.sa_handler = signalNotieren;
    sigemptyset(&aktion.sa_mask);
    aktion.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &aktion, nullptr);
    sigaction(SIGINT, &aktion, nullptr);
}

bool BeendenAngefordert()
{
    return g_beendenAngefordert;
}

Sitzung &sitzung()
{
    static Sitzung s;
    return s;
}

void SitzungSchliessen()
{
    // The copies of stored objects belong to the session that goes.
    ObjektTempVerzeichnisEntfernen();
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
        if (!TLoginForm::Ausfuehren(benutzer, passwort))
            return false;
    }
    // A package handed out to a firm is edited on its laptop without any
    // set-up; a server database never takes this path.
    if (!Anmeldedaten::istServerOrt(datenbank))
        Lieferpaket::paketBearbeitungEinrichten(datenbank, RechteName(benutzer));
    auto dm = std::make_unique<TRAVODB_DataModule>();
    dm->DatabaseName = datenbank;
    dm->UserName = benutzer;
    dm->Password = passwort;
    for (int versuch = 0; versuch < 3; ++versuch) {
        const Ergebnis<void> verbunden = dm->Connect();
        if (verbunden)
            break;
        const QString frage = QStringLiteral("Benutzer ") + benutzer + QLatin1Char('\r')
                              + QStringLiteral("Fehler beim Verbindungsaufbau") + QLatin1Char('\r') + verbunden.text()
                              + QLatin1Char('\r') + QStringLiteral("erneut versuchen?");
        if (!Messages::errorQuestion(frage))
            break;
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
        // Which files were looked at tells an administrator what to fix.
        Messages::error(QStringLiteral("Keine Datenbank angegeben.\n\n") + config.bericht.join(QLatin1Char('\n')));
        return false;
    }
    if (!Verbinden(s.datenbank, s.benutzer, s.passwort)) {
        Messages::error(QStringLiteral("Login fehlgeschlagen."));
        return false;
    }
    return true;
}
