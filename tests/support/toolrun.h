#pragma once

#include <QString>
#include <QStringList>

// One of the project's command-line programs as a child process, as a script
// runs it.
namespace ToolRun {

struct Result
{
    int exitCode = -1;  // -1: did not start, did not end in time, or crashed
    QString ausgabe;    // standard output
    QStringList zeilen; // its non-empty lines
    QString fehler;     // standard error
};

// Runs program with the test's environment minus ISC_USER and ISC_PASSWORD,
// plus env (NAME=VALUE entries). timeoutMs -1 waits as long as it takes.
Result run(const QString &program, const QStringList &arguments, const QStringList &env = {}, int timeoutMs = -1);

// The fluvdb the build made ($FLUVDB_TOOL).
Result fluvdb(const QStringList &arguments, const QStringList &env = {}, int timeoutMs = -1);

// The env entries that log the program in (ISC_USER, ISC_PASSWORD).
QStringList anmeldung(const QString &user, const QString &password);

// Exit code, output lines and standard error, for a failure message.
QString beschreiben(const Result &r);

} // namespace ToolRun
