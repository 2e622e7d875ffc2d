// Station fields and Windows-1252 text: whatever is typed or read, the
// result is a whole number within range, and conversions round-trip.
#include "core/platform/cp1252.h"
#include "core/workbench/gsk_form_gew_abschnitt.h"

#include <QLocale>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void pruefen(bool bedingung, const char *was, const QString &eingabe = QString())
{
    if (!bedingung) {
        std::fprintf(stderr, "violated: %s (%s)\n", was, eingabe.toUtf8().constData());
        std::abort();
    }
}

void stationPruefen(const QString &text, const QLocale &locale)
{
    const QString normal = StationNormalisieren(text, locale);
    bool ok = false;
    const long long wert = normal.toLongLong(&ok);
    pruefen(ok && wert >= -INT_MAX && wert <= INT_MAX, "a station is a whole number in range", text);
    pruefen(QString::number(wert) == normal, "the station text is plain", text);
    pruefen(StationNormalisieren(normal, locale) == normal, "normalising twice changes nothing", text);
    pruefen(StationLesen(text, locale) == static_cast<int>(wert), "reading matches the normal text", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    static const QLocale deutsch(QLocale::German, QLocale::Germany);
    static const QLocale englisch(QLocale::English, QLocale::UnitedStates);
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    // Every byte has a character and comes back as itself.
    const QString text = Cp1252::toUnicode(bytes);
    pruefen(text.size() == bytes.size(), "one character per byte");
    pruefen(Cp1252::fromUnicode(text) == bytes, "bytes round-trip", text);
    // Any Unicode text becomes one byte per character, stable from then on.
    const QString utf = QString::fromUtf8(bytes);
    const QByteArray kodiert = Cp1252::fromUnicode(utf);
    pruefen(kodiert.size() == utf.toUcs4().size(), "one byte per character", utf);
    pruefen(Cp1252::fromUnicode(Cp1252::toUnicode(kodiert)) == kodiert, "encoding is stable", utf);

    stationPruefen(text, deutsch);
    stationPruefen(utf, deutsch);
    stationPruefen(utf, englisch);

    // A number as the user's locale writes it reads as that number.
    if (size >= 4) {
        int32_t zahl;
        std::memcpy(&zahl, data, sizeof zahl);
        if (zahl != INT_MIN) {
            for (const QLocale *locale : {&deutsch, &englisch}) {
                pruefen(StationLesen(locale->toString(zahl), *locale) == zahl, "a locale integer reads back",
                        locale->toString(zahl));
                const double mitBruch = zahl + (zahl < 0 ? -0.25 : 0.25);
                pruefen(StationLesen(locale->toString(mitBruch, 'f', 2), *locale) == zahl,
                        "a fraction below one half rounds down", locale->toString(mitBruch, 'f', 2));
            }
        }
    }
    return 0;
}
