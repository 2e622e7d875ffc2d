/*
 * Loads Qt's German qtbase translation into the running application once and installs it. A
 * QPointer remembers the translator, which the application object owns, so when that object is
 * destroyed the pointer clears and a later call loads the translation again.
 */
#include "core/platform/qtuebersetzung.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

bool QtUebersetzungLaden()
{
    static QPointer<QTranslator> geladen;
    if (geladen)
        return true;
    if (!QCoreApplication::instance())
        return false;
    // The program speaks German whatever the system's language is.
    const QLocale deutsch(QLocale::German, QLocale::Germany);
    const QString verzeichnis = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *uebersetzung = new QTranslator(QCoreApplication::instance());
    if (!uebersetzung->load(deutsch, QStringLiteral("qtbase"), QStringLiteral("_"), verzeichnis)) {
        delete uebersetzung;
        return false;
    }
    QCoreApplication::installTranslator(uebersetzung);
    geladen = uebersetzung;
    return true;
}
