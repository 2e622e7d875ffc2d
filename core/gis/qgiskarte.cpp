/*
 * Produces the QGIS project and the PDF atlas of an exported GeoPackage by running fluvkarte.py
 * with a separate python as a child process, and moves the results into place only when it
 * succeeded. schreiben finds the script, checks each target folder with zielPruefen, lets the
 * script write to hidden names beside the targets, reads its page progress from standard output,
 * and on success renames each hidden file over its target; on cancel or failure it removes them.
 * qgisFehlt is a separate, slow check that QGIS's python API can be imported at all.
 */
#include "core/gis/qgiskarte.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QUuid>

namespace {

// Debian's python, which python3-qgis is built for; FLUV_PYTHON names
// another one.
QString python()
{
    // An empty FLUV_PYTHON counts as unset.
    const QString eigenes = qEnvironmentVariable("FLUV_PYTHON");
    return eigenes.isEmpty() ? QStringLiteral("/usr/bin/python3") : eigenes;
}

QString qgisFehltText()
{
    return QStringLiteral("QGIS ist nicht installiert. Für das QGIS-Projekt und die Karten als PDF bitte das "
                          "Paket python3-qgis installieren (sudo apt-get install qgis python3-qgis).");
}

// Beside the program in the build tree, in share/fluv of the installation
// (tools in bin/, the workbench in lib/<arch>/fluv/); FLUV_KARTE_SKRIPT names
// another copy.
QString skript()
{
    // The first existing candidate wins, in the order listed; an empty result makes schreiben fail
    // before anything is started.
    if (const QString eigenes = qEnvironmentVariable("FLUV_KARTE_SKRIPT"); !eigenes.isEmpty())
        return eigenes;
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString &kandidat : {dir + QStringLiteral("/fluvkarte.py"), dir + QStringLiteral("/../share/fluv/fluvkarte.py"),
                                    dir + QStringLiteral("/../../../share/fluv/fluvkarte.py"),
                                    QStringLiteral("/usr/share/fluv/fluvkarte.py")}) {
        if (QFileInfo::exists(kandidat))
            return QFileInfo(kandidat).absoluteFilePath();
    }
    return QString();
}

// A name in the target's folder (so that renaming replaces the target in one
// step and the project's relative paths hold) that keeps the suffix QGIS
// goes by.
QString daneben(const QString &ziel)
{
    // Example: /daten/karte.qgz becomes /daten/.karte.<first eight hex digits of a fresh
    // UUID>.qgz; the leading dot hides it and the random part keeps two runs apart.
    const QFileInfo f(ziel);
    return f.absoluteDir().filePath(QStringLiteral(".%1.%2.%3")
                                        .arg(f.completeBaseName(),
                                             QUuid::createUuid().toString(QUuid::Id128).left(8), f.suffix()));
}

bool ersetzen(const QString &neu, const QString &ziel)
{
    // QFile::rename does not overwrite an existing file, so the target is removed first.
    QFile::remove(ziel);
    return QFile::rename(neu, ziel);
}

} // namespace

QString QgisKarte::qgisFehlt()
{
    QProcess p;
    p.start(python(), {QStringLiteral("-c"), QStringLiteral("import qgis.core")});
    // A failure to start, a run longer than two minutes, a crash or a nonzero exit code all count
    // as QGIS missing.
    if (!p.waitForStarted() || !p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return qgisFehltText();
    return QString();
}

QString QgisKarte::zielPruefen(const QString &datei)
{
    const QFileInfo f(datei);
    if (!f.absoluteDir().exists())
        return QStringLiteral("Das Verzeichnis %1 gibt es nicht.").arg(f.absolutePath());
    // The hidden temporary file proves that a file can be created there; QTemporaryFile deletes it
    // when probe goes out of scope.
    QTemporaryFile probe(f.absoluteDir().filePath(QStringLiteral(".fluv-probe-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("Im Verzeichnis %1 kann nicht geschrieben werden (keine Rechte?).").arg(f.absolutePath());
    return QString();
}

KartenErgebnis QgisKarte::schreiben(const KartenOptionen &o, const KartenFortschritt &fortschritt)
{
    KartenErgebnis e;
    const QString datei = skript();
    if (datei.isEmpty()) {
        e.fehler = QStringLiteral("fluvkarte.py fehlt in der Installation von fluv.");
        return e;
    }
    // Both targets are checked before the script runs, so an unwritable folder fails with nothing
    // started.
    for (const QString &ziel : {o.projekt, o.pdf}) {
        if (ziel.isEmpty())
            continue;
        e.fehler = zielPruefen(ziel);
        if (!e.fehler.isEmpty())
            return e;
    }
    // The script gets absolute paths, and for project and PDF only the hidden names from daneben,
    // never the targets themselves.
    QStringList args{datei, QFileInfo(o.geoPaket).absoluteFilePath()};
    if (!o.netz.isEmpty())
        args << QStringLiteral("--netz") << QFileInfo(o.netz).absoluteFilePath();
    const QString neuesProjekt = o.projekt.isEmpty() ? QString() : daneben(o.projekt);
    const QString neuesPdf = o.pdf.isEmpty() ? QString() : daneben(o.pdf);
    if (!neuesProjekt.isEmpty())
        args << QStringLiteral("--projekt") << neuesProjekt;
    if (!neuesPdf.isEmpty())
        args << QStringLiteral("--pdf") << neuesPdf;
    const auto aufraeumen = [&] {
        for (const QString &neu : {neuesProjekt, neuesPdf})
            if (!neu.isEmpty())
                QFile::remove(neu);
    };

    QProcess p;
    // Standard output carries the progress lines, standard error the messages, which are read only
    // once the process has ended.
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(python(), args);
    if (!p.waitForStarted()) {
        e.fehler = qgisFehltText();
        return e;
    }
    QByteArray zeilen;
    bool abgebrochen = false;
    // waitForReadyRead returns after at most 100 ms, so the callback with seite 0 runs about ten
    // times a second even while the script prints nothing.
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        zeilen += p.readAllStandardOutput();
        int ende;
        // Output may arrive in pieces: only complete lines are parsed and the rest stays in zeilen
        // for the next round. A line "SEITE 3 12" sets seiten to 12 and reports page 3 of 12; any
        // other line is dropped.
        while ((ende = zeilen.indexOf('\n')) >= 0) {
            const QList<QByteArray> teile = zeilen.left(ende).trimmed().split(' ');
            zeilen.remove(0, ende + 1);
            if (teile.size() == 3 && teile[0] == "SEITE") {
                e.seiten = teile[2].toInt();
                if (fortschritt && !fortschritt(teile[1].toInt(), e.seiten))
                    abgebrochen = true;
            }
        }
        if (!abgebrochen && fortschritt && !fortschritt(0, e.seiten))
            abgebrochen = true;
        // A cancel kills the process and waits for it to end, so the hidden files can be removed
        // below.
        if (abgebrochen) {
            p.kill();
            p.waitForFinished();
            break;
        }
    }
    const QString meldung = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (abgebrochen) {
        aufraeumen();
        e.fehler = QStringLiteral("Abgebrochen; es wurde nichts geschrieben.");
        return e;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        aufraeumen();
        // Exit code 4 is taken as QGIS's python API missing; otherwise the last line of standard
        // error, or just the exit code, goes into the message.
        if (p.exitCode() == 4)
            e.fehler = qgisFehltText();
        else
            e.fehler = QStringLiteral("QGIS konnte die Karte nicht erstellen: %1")
                           .arg(meldung.isEmpty() ? QStringLiteral("Fehler %1").arg(p.exitCode()) : meldung.split(QLatin1Char('\n')).last());
        return e;
    }
    // The project is renamed before the PDF; the first failing rename stops there and the hidden
    // files still left are removed.
    if ((!neuesProjekt.isEmpty() && !ersetzen(neuesProjekt, o.projekt)) || (!neuesPdf.isEmpty() && !ersetzen(neuesPdf, o.pdf))) {
        aufraeumen();
        e.fehler = QStringLiteral("Die Datei %1 kann nicht ersetzt werden.").arg(o.projekt.isEmpty() ? o.pdf : o.projekt);
        return e;
    }
    e.ok = true;
    return e;
}
