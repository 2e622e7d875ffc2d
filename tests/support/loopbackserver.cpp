/*
 * Runs a private Firebird 3 server for tests. prepare() builds a tree inside a temporary directory
 * once: links to the installation's shared files, its own two configuration files, a copy of the
 * security database, and a free port. start() launches the server with FIREBIRD and FIREBIRD_LOCK
 * pointing into that tree, then polls the port until it answers. Databases live in the db
 * subdirectory and are addressed through location(). The destructor kills the process, and the
 * temporary directory goes with the object.
 */
#include "tests/support/loopbackserver.h"

#include "core/db/database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <csignal>

namespace {

// Fixed paths of the installed server binary and its security database; prepare() fails if either
// is missing.
const char *const kServer = "/usr/sbin/firebird";
const char *const kSecurityDatabase = "/var/lib/firebird/3.0/system/security3.fdb";

// The installation's root directory (messages, plug-ins, character sets).
QString installRoot()
{
    // Takes the first directory under /usr/lib whose firebird/3.0 contains firebird.msg; an empty
    // result means no installation was found.
    const QStringList candidates = QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*")}, QDir::Dirs);
    for (const QString &dir : candidates) {
        const QString root = QStringLiteral("/usr/lib/%1/firebird/3.0").arg(dir);
        if (QFile::exists(root + QStringLiteral("/firebird.msg")))
            return root;
    }
    return QString();
}

int freePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose one. The probe socket closes when it goes out of scope, and 0
    // is returned on failure, which prepare() treats as an error.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

LoopbackServer::LoopbackServer() = default;

LoopbackServer::~LoopbackServer()
{
    kill();
}

QString LoopbackServer::password()
{
    QFile f(QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // Captures the ISC_PASSWORD value, with or without quotes, up to a quote or line end; an
    // unreadable file or no match gives an empty string.
    const QRegularExpression re(QStringLiteral("ISC_PASSWORD=\"?([^\"\\n]*)\"?"));
    const auto m = re.match(QString::fromUtf8(f.readAll()));
    return m.hasMatch() ? m.captured(1) : QString();
}

QString LoopbackServer::filePath(const QString &fileName) const
{
    return m_dir.filePath(QStringLiteral("db/") + fileName);
}

QString LoopbackServer::location(const QString &fileName) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(filePath(fileName));
}

QString LoopbackServer::copy(const QString &fromFile, const QString &toFile) const
{
    // The server runs as the test's own user, so a copy of the file is its file.
    QFile::remove(filePath(toFile));
    if (!QFile::copy(filePath(fromFile), filePath(toFile)))
        return QString();
    return location(toFile);
}

bool LoopbackServer::prepare()
{
    // A failed attempt leaves m_prepared false, so a later start() tries again.
    if (m_prepared)
        return true;
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary directory");
        return false;
    }
    const QString root = installRoot();
    if (root.isEmpty() || !QFile::exists(QString::fromLatin1(kServer))) {
        m_error = QStringLiteral("the Firebird 3 server is not installed");
        return false;
    }
    QDir dir(m_dir.path());
    dir.mkpath(QStringLiteral("root"));
    dir.mkpath(QStringLiteral("lock"));
    dir.mkpath(QStringLiteral("db"));
    // Everything except the two configuration files is linked, so the server finds its messages
    // and plug-ins but reads the configuration written below.
    const QStringList shared = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &name : shared) {
        if (name == QLatin1String("firebird.conf") || name == QLatin1String("databases.conf"))
            continue;
        QFile::link(root + QLatin1Char('/') + name, dir.filePath(QStringLiteral("root/") + name));
    }
    const QString security = dir.filePath(QStringLiteral("security3.fdb"));
    if (!QFile::copy(QString::fromLatin1(kSecurityDatabase), security)) {
        m_error = QStringLiteral("cannot copy %1").arg(QString::fromLatin1(kSecurityDatabase));
        return false;
    }
    // Owner-only access to the copied security database.
    QFile::setPermissions(security, QFile::ReadOwner | QFile::WriteOwner);
    m_port = freePort();
    QFile conf(dir.filePath(QStringLiteral("root/firebird.conf")));
    QFile aliases(dir.filePath(QStringLiteral("root/databases.conf")));
    if (m_port == 0 || !conf.open(QIODevice::WriteOnly) || !aliases.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write the server configuration");
        return false;
    }
    // Listens only on loopback at the chosen port, and uses the private security database.
    conf.write(QStringLiteral("RemoteServicePort = %1\n"
                              "RemoteBindAddress = 127.0.0.1\n"
                              "ServerMode = Super\n"
                              "UdfAccess = None\n"
                              "WireCrypt = Enabled\n"
                              "SecurityDatabase = %2\n")
                   .arg(m_port)
                   .arg(security)
                   .toUtf8());
    // The security.db alias points to the same copy.
    aliases.write(QStringLiteral("security.db = %1\n").arg(security).toUtf8());
    m_prepared = true;
    return true;
}

bool LoopbackServer::answers() const
{
    // Before prepare() has chosen a port, there is nothing to probe.
    if (m_port == 0)
        return false;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(m_port));
    // True once the port accepts a TCP connection within 500 ms; a database attach is not tried.
    return socket.waitForConnected(500);
}

bool LoopbackServer::start()
{
    if (!prepare())
        return false;
    // A server that is already starting or running is left as it is.
    if (m_process.state() != QProcess::NotRunning)
        return true;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_dir.filePath(QStringLiteral("root")));
    env.insert(QStringLiteral("FIREBIRD_LOCK"), m_dir.filePath(QStringLiteral("lock")));
    m_process.setProcessEnvironment(env);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(QString::fromLatin1(kServer), {});
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("the server did not start: ") + m_process.errorString();
        return false;
    }
    QElapsedTimer t;
    t.start();
    // Polls every 100 ms for up to 20 s. A server that exits meanwhile is reported with its exit
    // code; one that never answers is killed so that no process is left behind.
    while (t.elapsed() < 20000) {
        if (m_process.state() == QProcess::NotRunning) {
            m_error = QStringLiteral("the server ended at once (exit code %1)").arg(m_process.exitCode());
            return false;
        }
        if (answers())
            return true;
        QThread::msleep(100);
    }
    m_error = QStringLiteral("the server does not answer on port %1").arg(m_port);
    kill();
    return false;
}

void LoopbackServer::benutzerSetzen(Database &db, const QStringList &namen, const QString &passwort)
{
    // User names and passwords are no parameters in these statements; the
    // test's own plain names and passwords only.
    static const QRegularExpression schlicht(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    // Names and passwords are spliced into the SQL text, so each must be a letter followed by up
    // to 30 letters, digits or underscores. The password is checked before any user is touched; a
    // bad name throws after earlier names were already set.
    if (!schlicht.match(passwort).hasMatch())
        throw DbError(QStringLiteral("test password must be plain"));
    for (const QString &name : namen) {
        if (!schlicht.match(name).hasMatch())
            throw DbError(QStringLiteral("test user name must be plain: %1").arg(name));
        // CREATE OR ALTER creates missing users and resets the password of existing ones.
        db.executeImmediate(QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2'").arg(name, passwort));
    }
}

void LoopbackServer::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Sends SIGKILL and waits up to 10 s for the process to end.
    m_process.kill();
    m_process.waitForFinished(10000);
}

void LoopbackServer::pause()
{
    // Only a running process is signalled; SIGSTOP cannot be caught or ignored.
    if (m_process.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(m_process.processId()), SIGSTOP);
}

void LoopbackServer::resume()
{
    if (m_process.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(m_process.processId()), SIGCONT);
}
