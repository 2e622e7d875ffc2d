#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the 8-bit text of ini files, the band file, the report and the
// exports. Characters without a Windows-1252 code become '?'.
namespace Cp1252 {
QByteArray fromUnicode(const QString &text);
QString toUnicode(const QByteArray &bytes);
}
