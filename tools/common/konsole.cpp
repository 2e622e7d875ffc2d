/*
 * Converts tool output to the terminal's local encoding with uniform \n line ends, and lets
 * through only Qt's critical and fatal messages.
 */
#include "tools/common/konsole.h"

#include <QtGlobal>

namespace Konsole {

QByteArray text(const QString &text)
{
    QString zeilen = text;
    // \r\n first, so that pair becomes one \n and not two.
    zeilen.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    zeilen.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return zeilen.toLocal8Bit();
}

namespace {

QtMessageHandler g_qt = nullptr;

void meldung(QtMsgType typ, const QMessageLogContext &kontext, const QString &text)
{
    if (typ == QtCriticalMsg || typ == QtFatalMsg)
        g_qt(typ, kontext, text);
}

} // namespace

void nurEigeneZeilen()
{
    g_qt = qInstallMessageHandler(meldung);
}

} // namespace Konsole
