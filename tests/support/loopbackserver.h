#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class Database;

// A Firebird server of the test's own on a free loopback port: its own
// configuration, lock directory and copy of the security database, so that
// a test may kill and restart it without disturbing anybody else's server.
class LoopbackServer
{
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    // Starts the server and waits until it accepts connections; false with
    // the reason in error().
    bool start();
    // Ends the server process the hard way, as a crash or a pulled plug would.
    void kill();
    // Stops the server process (SIGSTOP) and lets it go on (SIGCONT): a hung
    // server whose connections stay open. The kernel still accepts
    // connections and data for it, so answers() is true while it is paused.
    void pause();
    void resume();
    bool answers() const;
    const QString &error() const { return m_error; }
    int port() const { return m_port; }

    // "127.0.0.1/<port>:<dir>/<fileName>" for a database in the server's directory.
    QString location(const QString &fileName) const;
    QString filePath(const QString &fileName) const;
    // Copies one database file of the server's directory to another (replacing
    // it); the copy's location, or an empty string when the copy failed.
    QString copy(const QString &fromFile, const QString &toFile) const;

    // Gives the test's users the password in the server's security database
    // (a copy of the machine's, which may already know a user of the same name
    // with another password), creating those that are missing. db: any
    // database of this server, attached as user(). Throws DbError.
    static void benutzerSetzen(Database &db, const QStringList &namen, const QString &passwort);

    static QString user() { return QStringLiteral("SYSDBA"); }
    // The SYSDBA password of the installed server (its security database is copied).
    static QString password();

private:
    bool prepare();

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    bool m_prepared = false;
    QString m_error;
};
