#pragma once

#include "core/db/dberror.h"

#include <QString>
#include <QStringList>
#include <functional>

// Backup, restore and validation of a database through the services manager
// of the engine that holds it: the server named in "host:/path" or
// "host/port:/path", else the embedded engine in this process. The backup
// files are those of gbak; the backup runs online in a snapshot of its own,
// so other attachments may go on writing.
//
// Paths are those of the machine the engine runs on: for a server, the
// backup file is written and read by the server process.
class DatenbankSicherung
{
public:
    struct Options
    {
        // Seconds to wait for a server to answer a connect (0 = library default).
        int connectTimeoutSeconds = 10;
        // Ask the server for wire encryption where it offers it.
        bool wireEncryption = true;
    };

    // Called with each line the service reports; false leaves the service
    // (the call then returns false at once). Whatever it throws leaves it the
    // same way and is passed on. Firebird 3 has no call that stops a running
    // service: the engine drops its output and completes the action on its
    // own, so a cancelled backup file or restored database is not to be used.
    using Fortschritt = std::function<bool(const QString &zeile)>;

    struct Pruefergebnis
    {
        // The lines of the validation, in order.
        QStringList zeilen;
        // The lines that report a fault.
        QStringList befunde;
        bool abgebrochen = false;
        bool fehlerGefunden() const { return !befunde.isEmpty(); }
    };

    DatenbankSicherung(const QString &user, const QString &password);
    DatenbankSicherung(const QString &user, const QString &password, const Options &options);

    // Looks at a restored database before it is put in place (its location
    // is given); throws DbError to refuse it.
    using Abnahme = std::function<void(const QString &datenbank)>;

    // Writes a backup of database to file; false when the progress stopped it.
    // Where this machine sees the file (a local database, a server on
    // loopback), an existing file is refused unless ersetzen is given, and
    // the backup is written under a name of its own beside it and takes the
    // file's name only once it is complete; a failed one leaves nothing. A
    // server elsewhere writes the file as named.
    bool backup(const QString &datenbank, const QString &datei, const Fortschritt &fortschritt = {},
                bool ersetzen = false);
    // Creates database from a backup. An existing database is refused unless
    // ersetzen is given; then it is replaced (it must not be in use). The
    // backup is restored under a name of its own beside the target, any error
    // line of the engine or a missing last line counts as failure, the
    // result is validated and handed to abnahme; only then does it take the
    // target's place. A failure leaves the target as it was and no half
    // database behind.
    bool restore(const QString &datei, const QString &datenbank, const Fortschritt &fortschritt = {},
                 bool ersetzen = false, const Abnahme &abnahme = {});
    // Online validation: runs while others are attached, locking one table
    // at a time.
    Pruefergebnis validate(const QString &datenbank, const Fortschritt &fortschritt = {});
    // Whether the engine writes each changed page through to the disk at once
    // (forced writes, the engine's default) or leaves that to the operating
    // system; a bulk load runs several times faster without. Throws DbError.
    void schreibModusSetzen(const QString &datenbank, bool erzwungen);

    // The service manager to use for a database location and the path of the
    // database on that engine's machine.
    struct Dienst
    {
        QString dienst;
        QString pfad;
        bool eingebettet = false;
    };
    static Dienst dienstFuer(const QString &datenbank);
    // True for a validation line that reports a fault.
    static bool istBefund(const QString &zeile);
    // True for a line of a backup or restore that reports an error; the
    // engine may report one and still end the action as done.
    static bool istFehlerzeile(const QString &zeile);

private:
    // fehlerzeilen: error lines end the call with a DbError.
    bool ausfuehren(const QString &datenbank, const QByteArray &spb, const Fortschritt &fortschritt,
                    const QString &was, bool fehlerzeilen = false);
    // One restore of the backup quelle into ort; angelegt tells whether the
    // engine created the database (it is then the caller's to remove).
    bool einspielen(const QString &quelle, const QString &ort, bool ersetzen, const Fortschritt &fortschritt,
                    const QString &was, bool &angelegt);
    void abnehmen(const QString &ort, const Fortschritt &fortschritt, const Abnahme &abnahme);
    // Removes a database this object created; false when it could not.
    bool entfernen(const QString &ort) noexcept;

    QString m_user;
    QString m_password;
    Options m_options;
};
