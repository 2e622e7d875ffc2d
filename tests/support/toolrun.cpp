/*
 * Runs a program as a child process and gathers its exit code, output and error text into a
 * Result. run starts from the caller's environment, removes the ISC_USER and ISC_PASSWORD
 * credentials, adds the given NAME=VALUE entries, waits up to the timeout and only then reads both
 * streams. fluvdb runs the program named in FLUVDB_TOOL, anmeldung builds the credential entries
 * and beschreiben formats a Result for failure messages.
 */
#include "tests/support/toolrun.h"

#include <QProcess>

namespace ToolRun {

Result run(const QString &program, const QStringList &arguments, const QStringList &env, int timeoutMs)
{
    // Credentials only where the case gives them: a developer's own must not
    // let a refused login pass.
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.remove(QStringLiteral("ISC_USER"));
    umgebung.remove(QStringLiteral("ISC_PASSWORD"));
    for (const QString &e : env)
        umgebung.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    QProcess process;
    process.setProcessEnvironment(umgebung);
    process.start(program, arguments);
    Result r;
    // If the program fails to start or to finish in time, the Result is returned with exitCode -1
    // and empty texts.
    if (!process.waitForFinished(timeoutMs))
        return r;
    r.ausgabe = QString::fromUtf8(process.readAllStandardOutput());
    // Empty lines are dropped, so a trailing newline adds no entry; a carriage return would stay
    // inside its line.
    r.zeilen = r.ausgabe.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    r.fehler = QString::fromUtf8(process.readAllStandardError());
    // After a crash exitCode stays -1, which tests cannot mistake for any code the program returns
    // itself.
    if (process.exitStatus() == QProcess::NormalExit)
        r.exitCode = process.exitCode();
    return r;
}

Result fluvdb(const QStringList &arguments, const QStringList &env, int timeoutMs)
{
    return run(qEnvironmentVariable("FLUVDB_TOOL"), arguments, env, timeoutMs);
}

QStringList anmeldung(const QString &user, const QString &password)
{
    return {QStringLiteral("ISC_USER=") + user, QStringLiteral("ISC_PASSWORD=") + password};
}

QString beschreiben(const Result &r)
{
    // For example exit 2, then the output lines, then standard error, each part starting on a line
    // of its own.
    return QStringLiteral("exit %1\n%2\n%3").arg(r.exitCode).arg(r.zeilen.join(QLatin1Char('\n')), r.fehler);
}

} // namespace ToolRun
