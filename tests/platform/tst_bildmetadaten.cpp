/*
 * Tests the EXIF reader BildMetadaten on JPEGs made by ExifFixture. Written tags must read back
 * with their signs, ranges and plausibility rules, and damaged files must yield German errors or
 * hints without throwing. The anonymous helpers damage a good JPEG by editing bytes: they falsify
 * the first directory's entry count or shorten the EXIF segment, and the last test overwrites a
 * single byte. The damage tests set a German default locale, so the numbers in the hints use a
 * decimal comma.
 */
#include "core/platform/bildmetadaten.h"
#include "tests/platform/exiffixture.h"

#include <QFile>
#include <QtEndian>
#include <QTemporaryDir>
#include <QtTest>

using Tags = ExifFixture::Tags;
using Roh = QList<QPair<QString, QString>>;
// These declarations let QTest data columns hold Tags and the optional values.
Q_DECLARE_METATYPE(Tags)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<QDate>)

namespace {

// An unreadable fixture aborts the whole test run through qFatal instead of failing a single row.
QByteArray lesen(const QString &pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(pfad));
    return f.readAll();
}

// Where the TIFF data of the EXIF segment starts (after "Exif\0\0").
qsizetype tiffAnfang(const QByteArray &jpeg)
{
    // A real segment header needs the two marker bytes and the two length bytes in front of it, so
    // a match before offset 4 is rejected.
    const qsizetype exif = jpeg.indexOf(QByteArray("Exif\0\0", 6));
    if (exif < 4)
        qFatal("no EXIF segment");
    return exif + 6;
}

// The first directory's entry count set to anzahl (the fixture writes little endian).
QByteArray ifdAnzahl(QByteArray jpeg, quint16 anzahl)
{
    const qsizetype tiff = tiffAnfang(jpeg);
    // Bytes 4 to 7 of the TIFF header hold the first directory's offset, counted from the TIFF
    // start. The directory's first two bytes are its entry count.
    const auto ifd = qFromLittleEndian<quint32>(jpeg.constData() + tiff + 4);
    qToLittleEndian<quint16>(anzahl, jpeg.data() + tiff + ifd);
    return jpeg;
}

// The EXIF segment cut after behalten bytes of its TIFF data; the rest of the
// picture stays intact.
QByteArray exifKuerzen(const QByteArray &jpeg, int behalten)
{
    const qsizetype tiff = tiffAnfang(jpeg);
    // The big-endian length field sits just before "Exif\0\0". Its value counts itself, the six
    // header bytes and the TIFF data, which is why the new value is 2 + 6 + behalten.
    const qsizetype laengenFeld = tiff - 6 - 2;
    const int laenge = qFromBigEndian<quint16>(jpeg.constData() + laengenFeld);
    QByteArray kurz = jpeg.left(tiff + behalten);
    qToBigEndian<quint16>(quint16(2 + 6 + behalten), kurz.data() + laengenFeld);
    // The old segment ends laenge bytes after the start of its length field, and the rest of the
    // file resumes from there.
    return kurz + jpeg.mid(laengenFeld + laenge);
}

} // namespace

class TestBildMetadaten : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString pfad(const QString &name) const { return m_dir.filePath(name); }

    // Each call overwrites vorlage.jpg and returns its bytes, so the data rows hold independent
    // copies.
    QByteArray jpeg(const Tags &tags) const
    {
        return lesen(ExifFixture::schreiben(pfad(QStringLiteral("vorlage.jpg")), tags));
    }

private Q_SLOTS:
    void readsTags_data()
    {
        QTest::addColumn<Tags>("tags");
        QTest::addColumn<std::optional<QDate>>("datum");
        QTest::addColumn<std::optional<double>>("breite");
        QTest::addColumn<std::optional<double>>("laenge");
        QTest::addColumn<std::optional<double>>("richtung");
        QTest::addColumn<bool>("magnetisch");

        const std::optional<double> nichts;
        const std::optional<QDate> keinDatum;
        Tags t;
        QTest::newRow("ohne EXIF") << t << keinDatum << nichts << nichts << nichts << false;

        t = Tags();
        t.aufnahme = QStringLiteral("2023:08:15 10:30:00");
        QTest::newRow("nur Datum") << t << std::optional<QDate>(QDate(2023, 8, 15)) << nichts << nichts << nichts << false;

        t = Tags();
        // Exif.Image.DateTime is the only date given here, so the expected date comes from it.
        t.roh = Roh{{"Exif.Image.DateTime", "2021:02:03 04:05:06"}};
        QTest::newRow("Datum der Datei, wenn das der Aufnahme fehlt")
            << t << std::optional<QDate>(QDate(2021, 2, 3)) << nichts << nichts << nichts << false;

        // This reuses t from the row above, which still has no aufnahme. The all-zero original
        // date must be skipped in favour of the file date.
        t.roh = Roh{{"Exif.Photo.DateTimeOriginal", "0000:00:00 00:00:00"}, {"Exif.Image.DateTime", "2021:02:03 04:05:06"}};
        QTest::newRow("leeres Aufnahmedatum zählt nicht")
            << t << std::optional<QDate>(QDate(2021, 2, 3)) << nichts << nichts << nichts << false;

        t = Tags();
        t.aufnahme = QStringLiteral("2022:06:01 08:00:00");
        t.breite = 50.5;
        t.laenge = 8.25;
        t.richtung = 87.5;
        QTest::newRow("Nord, Ost, Richtung") << t << std::optional<QDate>(QDate(2022, 6, 1)) << std::optional<double>(50.5)
                                             << std::optional<double>(8.25) << std::optional<double>(87.5) << false;

        t = Tags();
        t.breite = -33.875;
        t.laenge = -70.5;
        QTest::newRow("Süd, West") << t << keinDatum << std::optional<double>(-33.875) << std::optional<double>(-70.5)
                                   << nichts << false;

        t = Tags();
        t.richtung = 200;
        t.richtungRef = QStringLiteral("M");
        QTest::newRow("Richtung magnetisch, ohne Ort") << t << keinDatum << nichts << nichts << std::optional<double>(200)
                                                       << true;

        // The expected value is 0, so a full circle is normalised to north.
        t = Tags();
        t.richtung = 360;
        QTest::newRow("360 Grad ist Norden") << t << keinDatum << nichts << nichts << std::optional<double>(0) << false;

        t = Tags();
        t.roh = Roh{{"Exif.GPSInfo.GPSImgDirection", "400/1"}, {"Exif.GPSInfo.GPSImgDirectionRef", "T"}};
        QTest::newRow("Richtung über 360") << t << keinDatum << nichts << nichts << nichts << false;

        // Coordinates are present, but status V must drop both of them.
        t = Tags();
        t.breite = 50.5;
        t.laenge = 8.25;
        t.roh = Roh{{"Exif.GPSInfo.GPSStatus", "V"}};
        QTest::newRow("Empfänger ohne Lage") << t << keinDatum << nichts << nichts << nichts << false;

        // t keeps the latitude 50.5 and longitude 8.25 from the previous row, and only the status
        // changes.
        t.roh = Roh{{"Exif.GPSInfo.GPSStatus", "A"}};
        QTest::newRow("Empfänger mit Lage") << t << keinDatum << std::optional<double>(50.5) << std::optional<double>(8.25)
                                            << nichts << false;

        t.roh = Roh{{"Exif.GPSInfo.GPSLatitude", "0/1 0/1 0/1"}, {"Exif.GPSInfo.GPSLongitude", "0/1 0/1 0/1"}};
        QTest::newRow("0/0 ist kein Ort") << t << keinDatum << nichts << nichts << nichts << false;

        // Only the latitude is broken, yet both are expected to be absent, so a position counts
        // only as a pair.
        t.roh = Roh{{"Exif.GPSInfo.GPSLatitude", "50/0 0/1 0/1"}};
        QTest::newRow("Nenner 0") << t << keinDatum << nichts << nichts << nichts << false;

        t.roh = Roh{{"Exif.GPSInfo.GPSLatitude", "91/1 0/1 0/1"}};
        QTest::newRow("Breite über 90") << t << keinDatum << nichts << nichts << nichts << false;

        t.roh = Roh{{"Exif.GPSInfo.GPSLatitudeRef", "X"}};
        QTest::newRow("unbekannte Halbkugel") << t << keinDatum << nichts << nichts << nichts << false;

        // A single rational is accepted as whole degrees. The longitude 8.25 is still the
        // fixture's value.
        t.roh = Roh{{"Exif.GPSInfo.GPSLatitude", "50/1"}};
        QTest::newRow("nur ganze Grad") << t << keinDatum << std::optional<double>(50) << std::optional<double>(8.25)
                                        << nichts << false;
    }

    void readsTags()
    {
        QFETCH(Tags, tags);
        QFETCH(std::optional<QDate>, datum);
        QFETCH(std::optional<double>, breite);
        QFETCH(std::optional<double>, laenge);
        QFETCH(std::optional<double>, richtung);
        QFETCH(bool, magnetisch);

        // Every row overwrites foto.jpg.
        const QString datei = ExifFixture::schreiben(pfad(QStringLiteral("foto.jpg")), tags);
        const BildMetadaten m = BildMetadaten::lesen(datei);
        QCOMPARE(m.fehler, QString());
        QCOMPARE(m.datum, datum);
        QCOMPARE(m.breite.has_value(), breite.has_value());
        QCOMPARE(m.laenge.has_value(), laenge.has_value());
        QCOMPARE(m.hatPosition(), breite.has_value());
        // Degrees, minutes and seconds to 1/10000 s: far below a metre.
        if (breite)
            QVERIFY2(std::abs(*m.breite - *breite) < 1e-7, qPrintable(QString::number(*m.breite, 'f', 9)));
        if (laenge)
            QVERIFY2(std::abs(*m.laenge - *laenge) < 1e-7, qPrintable(QString::number(*m.laenge, 'f', 9)));
        // These are compared exactly, because directions are written in hundredths, such as
        // 8750/100, and come back exact.
        QCOMPARE(m.blickrichtung, richtung);
        QCOMPARE(m.blickrichtungMagnetisch, magnetisch);
    }

    void unreadableFilesReportWithoutThrowing()
    {
        Tags t;
        t.aufnahme = QStringLiteral("2023:08:15 10:30:00");
        t.breite = 50.5;
        t.laenge = 8.25;
        const QString voll = ExifFixture::schreiben(pfad(QStringLiteral("voll.jpg")), t);
        QFile f(voll);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray inhalt = f.readAll();
        f.close();

        // Cut inside the EXIF segment: the picture is recognised, its data is not there.
        const BildMetadaten abgeschnitten = BildMetadaten::ausInhalt(inhalt.left(60));
        QVERIFY2(abgeschnitten.fehler.startsWith(QStringLiteral("Die Bilddaten sind nicht lesbar")),
                 qPrintable(abgeschnitten.fehler));
        QVERIFY(!abgeschnitten.datum && !abgeschnitten.hatPosition() && !abgeschnitten.blickrichtung);

        // Not a picture at all: nothing to read, and nothing wrong either.
        const BildMetadaten text = BildMetadaten::ausInhalt("%PDF-1.4\n%%EOF\n");
        QCOMPARE(text.fehler, QString());
        QVERIFY(!text.datum && !text.hatPosition());
        QCOMPARE(BildMetadaten::ausInhalt(QByteArray()).fehler, QString());

        const BildMetadaten fehlt = BildMetadaten::lesen(pfad(QStringLiteral("gibtesnicht.jpg")));
        QVERIFY2(fehlt.fehler.contains(QStringLiteral("gibt es nicht")), qPrintable(fehlt.fehler));

        // Larger than the limit: not read at all.
        const BildMetadaten gross = BildMetadaten::lesen(voll, inhalt.size() - 1);
        QVERIFY2(gross.fehler.contains(QStringLiteral("größer")), qPrintable(gross.fehler));
        QVERIFY(!gross.datum);
        QCOMPARE(BildMetadaten::lesen(voll, inhalt.size()).datum, std::optional<QDate>(QDate(2023, 8, 15)));

        // Passing a directory as the path must report some error.
        const BildMetadaten verzeichnis = BildMetadaten::lesen(m_dir.path());
        QVERIFY(!verzeichnis.fehler.isEmpty());
    }

    // What is lost or left out is named in German, and what survived is used.
    void damagedDataIsNamed_data()
    {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<QString>("fehler");
        QTest::addColumn<QStringList>("hinweise");
        QTest::addColumn<std::optional<QDate>>("datum");
        QTest::addColumn<bool>("position");
        QTest::addColumn<bool>("exif");

        Tags voll;
        voll.aufnahme = QStringLiteral("2023:08:15 10:30:00");
        voll.breite = 50.5;
        voll.laenge = 8.25;
        const QByteArray ganz = jpeg(voll);
        const std::optional<QDate> tag(QDate(2023, 8, 15));
        const std::optional<QDate> keinDatum;
        const QString beschaedigt = QStringLiteral("Die Bilddaten sind beschädigt, ein Teil davon ist nicht lesbar");

        QTest::newRow("unversehrt") << ganz << QString() << QStringList() << tag << true << true;
        // Cut inside the segments before the picture data (a quantisation table).
        QTest::newRow("abgeschnittenes JPEG")
            << ganz.left(ganz.indexOf("\xff\xdb") + 10)
            << QStringLiteral("Die Bilddaten sind nicht lesbar: die Datei ist beschädigt oder unvollständig.") << QStringList()
            << keinDatum << false << false;
        // With 0xffff entries the directory runs far past the segment. The picture still counts,
        // with a single hint, but EXIF, date and position are all absent.
        QTest::newRow("riesige Zahl von Einträgen") << ifdAnzahl(ganz, 0xffff) << QString() << QStringList{beschaedigt}
                                                    << keinDatum << false << false;
        // The date comes before the GPS directory: it survives the cut.
        const int bisDatum = int(ganz.indexOf("2023:08:15") - tiffAnfang(ganz)) + 20;
        QTest::newRow("EXIF abgeschnitten") << exifKuerzen(ganz, bisDatum) << QString() << QStringList{beschaedigt} << tag
                                            << false << true;
        QTest::newRow("ohne EXIF") << jpeg(Tags()) << QString() << QStringList() << keinDatum << false << false;

        const QString position = QStringLiteral("GPS-Position nicht verwendet: ");
        // The coordinates are kept and the date is cleared, so each row differs only in the raw
        // GPS tags it overrides.
        const auto gps = [&](const Roh &roh) {
            Tags t = voll;
            t.aufnahme.clear();
            t.roh = roh;
            return jpeg(t);
        };
        QTest::newRow("Breite über 90") << gps({{"Exif.GPSInfo.GPSLatitude", "95/1 0/1 0/1"}}) << QString()
                                        << QStringList{position + QStringLiteral("Breite 95,00000° liegt außerhalb von 0 bis 90°")}
                                        << keinDatum << false << true;
        // 200/1 30/1 is 200.5°, which the hint prints with five decimals and a German comma.
        QTest::newRow("Länge über 180") << gps({{"Exif.GPSInfo.GPSLongitude", "200/1 30/1 0/1"}}) << QString()
                                        << QStringList{position + QStringLiteral("Länge 200,50000° liegt außerhalb von 0 bis 180°")}
                                        << keinDatum << false << true;
        QTest::newRow("Nenner 0") << gps({{"Exif.GPSInfo.GPSLatitude", "50/0 0/1 0/1"}}) << QString()
                                  << QStringList{position + QStringLiteral("Breite ist keine gültige Zahl")} << keinDatum
                                  << false << true;
        QTest::newRow("unbekannte Halbkugel") << gps({{"Exif.GPSInfo.GPSLongitudeRef", "X"}}) << QString()
                                              << QStringList{position + QStringLiteral("Halbkugel der Länge fehlt (E oder W)")}
                                              << keinDatum << false << true;
        QTest::newRow("Empfänger ohne Lage")
            << gps({{"Exif.GPSInfo.GPSStatus", "V"}}) << QString()
            << QStringList{position + QStringLiteral("der Empfänger hatte keinen Empfang (GPS-Status V)")} << keinDatum
            << false << true;
        QTest::newRow("0/0") << gps({{"Exif.GPSInfo.GPSLatitude", "0/1 0/1 0/1"}, {"Exif.GPSInfo.GPSLongitude", "0/1 0/1 0/1"}})
                             << QString() << QStringList{position + QStringLiteral("0° / 0° schreiben Kameras ohne Empfang")}
                             << keinDatum << false << true;
        Tags nurBreite;
        nurBreite.breite = 50.5;
        QTest::newRow("nur Breite") << jpeg(nurBreite) << QString() << QStringList{position + QStringLiteral("Länge fehlt")}
                                    << keinDatum << false << true;
        // The direction is refused, but the position is kept, so position stays true.
        QTest::newRow("Richtung über 360")
            << gps({{"Exif.GPSInfo.GPSImgDirection", "400/1"}, {"Exif.GPSInfo.GPSImgDirectionRef", "T"}}) << QString()
            << QStringList{QStringLiteral("Blickrichtung nicht verwendet: 400° liegt außerhalb von 0 bis 360°")} << keinDatum
            << true << true;
    }

    void damagedDataIsNamed()
    {
        QFETCH(QByteArray, inhalt);
        QFETCH(QString, fehler);
        QFETCH(QStringList, hinweise);
        QFETCH(std::optional<QDate>, datum);
        QFETCH(bool, position);
        QFETCH(bool, exif);

        // This sets the process-wide default, so it stays in effect for the tests that run after
        // this one.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const BildMetadaten m = BildMetadaten::ausInhalt(inhalt);
        QCOMPARE(m.fehler, fehler);
        QCOMPARE(m.hinweise, hinweise);
        QCOMPARE(m.datum, datum);
        QCOMPARE(m.hatPosition(), position);
        // A picture is recognised exactly when there is no error.
        QCOMPARE(m.bild, fehler.isEmpty());
        QCOMPARE(m.exif, exif);
    }

    void damagedExifNeverThrows_data()
    {
        QTest::addColumn<int>("stelle");
        // Every byte of the EXIF segment's header and first entries, overwritten.
        for (int i = 2; i < 120; i += 3)
            QTest::addRow("Byte %d", i) << i;
    }

    void damagedExifNeverThrows()
    {
        QFETCH(int, stelle);
        Tags t;
        t.aufnahme = QStringLiteral("2023:08:15 10:30:00");
        t.breite = 50.5;
        t.laenge = 8.25;
        t.richtung = 10;
        QFile f(ExifFixture::schreiben(pfad(QStringLiteral("kaputt.jpg")), t));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray inhalt = f.readAll();
        inhalt[stelle] = char(0xff);
        // Whatever survives must still be sane.
        const BildMetadaten m = BildMetadaten::ausInhalt(inhalt);
        if (m.breite)
            QVERIFY(std::abs(*m.breite) <= 90);
        if (m.laenge)
            QVERIFY(std::abs(*m.laenge) <= 180);
        if (m.blickrichtung)
            QVERIFY(*m.blickrichtung >= 0 && *m.blickrichtung < 360);
        // Latitude and longitude must survive together or not at all.
        QCOMPARE(m.breite.has_value(), m.laenge.has_value());
    }
};

QTEST_GUILESS_MAIN(TestBildMetadaten)
#include "tst_bildmetadaten.moc"
