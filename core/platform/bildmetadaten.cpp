#include "core/platform/bildmetadaten.h"

#include "core/platform/inifile.h"

#include <QLocale>

#include <cmath>
#include <mutex>

// exiv2 0.27 hands its images out in std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {

// One element of a rational value as a double; nothing for a zero denominator
// (some writers leave unused fields as 0/0, which must not read as a value).
std::optional<double> rational(const Exiv2::Value &wert, long i)
{
    if (i >= wert.count())
        return std::nullopt;
    double zaehler = 0;
    double nenner = 0;
    if (const auto *u = dynamic_cast<const Exiv2::URationalValue *>(&wert)) {
        zaehler = u->value_.at(size_t(i)).first;
        nenner = u->value_.at(size_t(i)).second;
    } else if (const auto *s = dynamic_cast<const Exiv2::RationalValue *>(&wert)) {
        zaehler = s->value_.at(size_t(i)).first;
        nenner = s->value_.at(size_t(i)).second;
    } else {
        return std::nullopt;
    }
    if (nenner == 0)
        return std::nullopt;
    return zaehler / nenner;
}

const Exiv2::Exifdatum *finden(const Exiv2::ExifData &exif, const char *schluessel)
{
    const auto it = exif.findKey(Exiv2::ExifKey(schluessel));
    return it == exif.end() ? nullptr : &*it;
}

QString text(const Exiv2::ExifData &exif, const char *schluessel)
{
    const Exiv2::Exifdatum *d = finden(exif, schluessel);
    return d ? QString::fromStdString(d->toString()).trimmed() : QString();
}

QString grad(double wert)
{
    return QLocale().toString(wert, 'f', 5) + QStringLiteral("°");
}

struct Koordinate
{
    std::optional<double> wert;
    // Why a coordinate the photo has is unusable.
    QString problem;
    bool vorhanden = false;
};

// Degrees, minutes and seconds (the latter two optional) with the hemisphere
// letter that makes them negative.
Koordinate koordinate(const Exiv2::ExifData &exif, const char *schluessel, const char *refSchluessel, QChar positiv,
                      QChar negativ, double grenze, const QString &name)
{
    Koordinate k;
    const Exiv2::Exifdatum *d = finden(exif, schluessel);
    const QString ref = text(exif, refSchluessel).toUpper();
    k.vorhanden = d || !ref.isEmpty();
    if (!k.vorhanden)
        return k;
    if (!d || d->count() < 1) {
        k.problem = QStringLiteral("%1 fehlt").arg(name);
        return k;
    }
    if (ref.isEmpty() || (ref.at(0) != positiv && ref.at(0) != negativ)) {
        k.problem = QStringLiteral("Halbkugel der %1 fehlt (%2 oder %3)").arg(name, QString(positiv), QString(negativ));
        return k;
    }
    double wert = 0;
    const double teiler[] = {1, 60, 3600};
    for (long i = 0; i < std::min(d->count(), 3L); ++i) {
        const std::optional<double> teil = rational(d->value(), i);
        if (!teil || *teil < 0 || !std::isfinite(*teil)) {
            k.problem = QStringLiteral("%1 ist keine gültige Zahl").arg(name);
            return k;
        }
        wert += *teil / teiler[i];
    }
    if (!std::isfinite(wert)) {
        k.problem = QStringLiteral("%1 ist keine gültige Zahl").arg(name);
        return k;
    }
    if (wert > grenze) {
        k.problem = QStringLiteral("%1 %2 liegt außerhalb von 0 bis %3°").arg(name, grad(wert)).arg(grenze);
        return k;
    }
    k.wert = ref.at(0) == negativ ? -wert : wert;
    return k;
}

std::optional<QDate> datum(const Exiv2::ExifData &exif)
{
    // The moment of the shot first; the file's change time is the last resort.
    for (const char *schluessel : {"Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized", "Exif.Image.DateTime"}) {
        QString t = text(exif, schluessel).left(10);
        t.replace(QLatin1Char('-'), QLatin1Char(':'));
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy:MM:dd"));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

void auswerten(const Exiv2::ExifData &exif, BildMetadaten &m)
{
    m.exif = !exif.empty();
    m.datum = datum(exif);

    const Koordinate breite = koordinate(exif, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", QLatin1Char('N'),
                                         QLatin1Char('S'), 90, QStringLiteral("Breite"));
    const Koordinate laenge = koordinate(exif, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef",
                                         QLatin1Char('E'), QLatin1Char('W'), 180, QStringLiteral("Länge"));
    const QString nichtVerwendet = QStringLiteral("GPS-Position nicht verwendet: ");
    if (breite.vorhanden || laenge.vorhanden) {
        if (text(exif, "Exif.GPSInfo.GPSStatus").toUpper() == QLatin1String("V")) {
            // The receiver had no fix, the coordinates are stale.
            m.hinweise << nichtVerwendet + QStringLiteral("der Empfänger hatte keinen Empfang (GPS-Status V)");
        } else if (!breite.problem.isEmpty() || !laenge.problem.isEmpty()) {
            m.hinweise << nichtVerwendet + (breite.problem.isEmpty() ? laenge.problem : breite.problem);
        } else if (!breite.vorhanden || !laenge.vorhanden) {
            m.hinweise << nichtVerwendet + (breite.vorhanden ? QStringLiteral("Länge fehlt") : QStringLiteral("Breite fehlt"));
        } else if (*breite.wert == 0 && *laenge.wert == 0) {
            // What cameras without a fix write, not a place in the Gulf of Guinea.
            m.hinweise << nichtVerwendet + QStringLiteral("0° / 0° schreiben Kameras ohne Empfang");
        } else {
            m.breite = breite.wert;
            m.laenge = laenge.wert;
        }
    }

    if (const Exiv2::Exifdatum *d = finden(exif, "Exif.GPSInfo.GPSImgDirection")) {
        const std::optional<double> r = rational(d->value(), 0);
        if (r && *r >= 0 && *r <= 360) {
            m.blickrichtung = *r == 360 ? 0.0 : *r;
            m.blickrichtungMagnetisch = text(exif, "Exif.GPSInfo.GPSImgDirectionRef").toUpper() == QLatin1String("M");
        } else if (r && std::isfinite(*r)) {
            m.hinweise << QStringLiteral("Blickrichtung nicht verwendet: %1° liegt außerhalb von 0 bis 360°")
                              .arg(QLocale().toString(*r, 'f', 0));
        } else {
            m.hinweise << QStringLiteral("Blickrichtung nicht verwendet: keine gültige Zahl");
        }
    }
}

// exiv2 reports damaged parts of the data it skips only in its log: the
// messages of errors while this thread reads are counted.
thread_local int *t_fehlerZaehler = nullptr;

void protokoll(int stufe, const char *)
{
    if (stufe >= Exiv2::LogMsg::error && t_fehlerZaehler)
        ++*t_fehlerZaehler;
}

} // namespace

BildMetadaten BildMetadaten::ausInhalt(const QByteArray &inhalt)
{
    BildMetadaten m;
    static std::once_flag leise;
    std::call_once(leise, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::error);
        Exiv2::LogMsg::setHandler(protokoll);
    });
    const auto *bytes = reinterpret_cast<const Exiv2::byte *>(inhalt.constData());
    int typ = Exiv2::ImageType::none;
    try {
        // Some of exiv2's format probes throw on content of other formats (a PDF, say).
        if (!inhalt.isEmpty())
            typ = Exiv2::ImageFactory::getType(bytes, long(inhalt.size()));
    } catch (...) {
    }
    // Not a picture (sidecars and PostScript are documents): nothing to read, and nothing wrong.
    if (typ == Exiv2::ImageType::none || typ == Exiv2::ImageType::xmp || typ == Exiv2::ImageType::eps)
        return m;
    try {
        int beschaedigt = 0;
        t_fehlerZaehler = &beschaedigt;
        struct Ende
        {
            ~Ende() { t_fehlerZaehler = nullptr; }
        } ende;
        Exiv2::Image::AutoPtr bild = Exiv2::ImageFactory::open(bytes, long(inhalt.size()));
        bild->readMetadata();
        m.bild = true;
        auswerten(bild->exifData(), m);
        // What survived is still used; the note tells why more is missing.
        if (beschaedigt > 0)
            m.hinweise.prepend(QStringLiteral("Die Bilddaten sind beschädigt, ein Teil davon ist nicht lesbar"));
    } catch (...) {
        // exiv2's own texts are English and name its internals.
        m = BildMetadaten();
        m.fehler = QStringLiteral("Die Bilddaten sind nicht lesbar: die Datei ist beschädigt oder unvollständig.");
    }
    return m;
}

#pragma GCC diagnostic pop

BildMetadaten BildMetadaten::lesen(const QString &pfad, qint64 grenze)
{
    QByteArray inhalt;
    QString grund;
    switch (KleineDatei::lesen(pfad, inhalt, &grund, grenze)) {
    case KleineDatei::Ergebnis::Gelesen:
        return ausInhalt(inhalt);
    case KleineDatei::Ergebnis::Fehlt: {
        BildMetadaten m;
        m.fehler = QStringLiteral("Die Datei %1 gibt es nicht.").arg(pfad);
        return m;
    }
    case KleineDatei::Ergebnis::Abgelehnt:
        break;
    }
    BildMetadaten m;
    m.fehler = QStringLiteral("Die Datei %1 wird nicht nach Bilddaten durchsucht: %2").arg(pfad, grund);
    return m;
}
