// The acceptance check, the comparison of two versions and the scenario
// copy on fixture rivers in real embedded databases.
#include "pruefdaten.h"
#include "tests/report/xlsxleser.h"
#include "tests/support/testdatabase.h"

#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/pruefung/pruefexport.h"
#include "core/pruefung/pruefung.h"
#include "core/pruefung/szenario.h"
#include "core/pruefung/vergleich.h"
#include "core/store/ravodb_datamodule.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// One line per finding, made of section key, kind text, type and main parameter, so lists of
// findings compare as strings and a failing QCOMPARE shows the finding that differs.
QString beschreiben(const Befund &b)
{
    return QStringLiteral("%1 %2 typ%3 hp%4").arg(b.abschnittId).arg(befundArtText(b.art)).arg(b.typId).arg(b.hauptparameter);
}

QStringList beschreiben(const std::vector<Befund> &befunde)
{
    QStringList l;
    for (const Befund &b : befunde)
        l << beschreiben(b);
    return l;
}

// Builds the text of an expected finding. Without hp the main parameter is typ / 100, e.g. type
// 510 gives 5 and type 0 gives 0.
QString erwartet(int id, BefundArt art, int typ = 0, int hp = -1)
{
    Befund b;
    b.abschnittId = id;
    b.art = art;
    b.typId = typ;
    b.hauptparameter = hp >= 0 ? hp : typ / 100;
    return beschreiben(b);
}

// Returns the first column of the first row, or an invalid QVariant when there are no rows. :P is
// bound only for a valid p, so queries without :P work too.
QVariant wert(Database &db, const QString &sql, const QVariant &p = QVariant())
{
    SqlQuery q(db, sql);
    if (p.isValid())
        q.setParam(QStringLiteral("P"), p);
    const DataSet r = q.open();
    return r.isEmpty() ? QVariant() : r.value(0, 0);
}

// The single values of a version of a water body as comparable text: per
// section (in station order) its stations and sorted values.
QStringList werteText(Database &db, const QString &gewNr, int histKey)
{
    // A NULL HISTKEY is compared as -1, so histKey -1 selects the current data. The LEFT JOIN
    // keeps a section without single values as one row with dashes. Keys are not selected, so a
    // copy under new keys gives the same text, while GESAMT and DATUMERHBG are, so results and
    // dates are compared as well.
    SqlQuery q(db, QStringLiteral("SELECT P.VONSTATION, P.BISSTATION, S.TYPID, S.TEMPLATEID, S.WERT_L, S.WERT_M, S.WERT_R, "
                                  "S.KEINEDATEN, P.GESAMT, P.DATUMERHBG FROM GSKGEWPARTS P LEFT JOIN GSKDATENSULG S ON S.GEWPARTID = P.ID "
                                  "WHERE P.GEWNR = :NR AND COALESCE(P.HISTKEY, -1) = :HIST "
                                  "ORDER BY P.VONSTATION, P.BISSTATION, S.TYPID, S.TEMPLATEID"));
    q.setParam(QStringLiteral("NR"), gewNr);
    q.setParam(QStringLiteral("HIST"), histKey);
    QStringList l;
    const DataSet zeilen = q.open();
    for (const DataSet::Row &r : zeilen.rows()) {
        QStringList t;
        for (const QVariant &v : r)
            t << (v.isNull() ? QStringLiteral("-") : v.toString());
        l << t.join(QLatin1Char('/'));
    }
    return l;
}

} // namespace

class TestPruefung : public QObject
{
    Q_OBJECT

    QString m_vorlage;
    PruefDaten::Pruefgewaesser m_p;
    PruefDaten::Vergleichsgewaesser m_v;
    std::map<int, int> m_klassen; // stored overall class by section key

    // Copies the template to a randomly named file so each test gets its own database and
    // m_vorlage stays untouched; returns an empty path if the copy fails.
    QString kopie()
    {
        const QString pfad = TestDatabase::workDirectory() + QStringLiteral("kopie%1.fdb").arg(QRandomGenerator::global()->generate());
        if (!QFile::copy(m_vorlage, pfad))
            return QString();
        QFile::setPermissions(pfad, QFile::ReadOwner | QFile::WriteOwner);
        return pfad;
    }

    // Attaches the data module's own connection and returns it, so Pruefung, Vergleich and
    // Szenario, all built on dm, work on the same database the test queries.
    Database &oeffnen(TRAVODB_DataModule &dm, const QString &pfad)
    {
        dm.datenbank().attach(pfad, TestDatabase::user(), TestDatabase::password());
        return dm.datenbank();
    }

private Q_SLOTS:
    // Writes the fixtures into the template once and records the classes of the twelve VERGLEICH
    // sections while the connection is open; later tests open the template or a copy of it.
    void initTestCase()
    {
        m_vorlage = TestDatabase::freshCopy();
        TRAVODB_DataModule dm;
        Database &db = oeffnen(dm, m_vorlage);
        PruefDaten::Schreiber s(db);
        m_p = PruefDaten::pruefgewaesserSchreiben(s);
        m_v = PruefDaten::vergleichsgewaesserSchreiben(s);
        for (int id : {m_v.a1, m_v.a2, m_v.a3, m_v.a4, m_v.a5, m_v.a6, m_v.b1, m_v.b2, m_v.b3, m_v.b4, m_v.b5, m_v.b6})
            m_klassen[id] = s.klasse(id);
        db.detach();
    }

    // The fixture's levels give their classes; the comparison below relies on it.
    void fixtureKlassen()
    {
        // a6 and b6 are left out as they have no partner; for every other section the class equals
        // the level it was written with.
        const std::pair<int, int> erwartet[] = {{m_v.a1, 2}, {m_v.a2, 2}, {m_v.a3, 4}, {m_v.a4, 5}, {m_v.a5, 5},
                                                {m_v.b1, 5}, {m_v.b2, 2}, {m_v.b3, 1}, {m_v.b4, 4}, {m_v.b5, 2}};
        for (const auto &[id, klasse] : erwartet)
            QCOMPARE(m_klassen[id], klasse);
    }

    // Checks MAENGEL with missing photos reported and compares the findings in order. Within a
    // section the order is the checker's own, with c's main parameters in the display order 1, 2,
    // 4, 3, 5, 6 and its overall result as parameter 7. The set of kinds then shows that every
    // finding kind occurs at least once in the fixture.
    void befundeJederArt()
    {
        TRAVODB_DataModule dm;
        Database &db = oeffnen(dm, m_vorlage);
        PruefOptionen o;
        o.gewNr = QStringLiteral("MAENGEL");
        o.ohneFotosMelden = true;
        const PruefErgebnis e = Pruefung(dm).pruefen(o).wert();
        QCOMPARE(e.gewaesser, 1);
        QCOMPARE(e.abschnitte, 12);

        QStringList soll;
        soll << erwartet(m_p.a, BefundArt::EinzelparameterOhneEintrag, 110);
        for (int typ : {210, 220, 230, 240, 250, 260})
            soll << erwartet(m_p.b, BefundArt::EinzelparameterOhneEintrag, typ);
        soll << erwartet(m_p.b, BefundArt::HauptparameterOhneErgebnis, 0, 2);
        for (int hp : {1, 2, 4, 3, 5, 6})
            soll << erwartet(m_p.c, BefundArt::HauptparameterOhneErgebnis, 0, hp);
        soll << erwartet(m_p.c, BefundArt::GesamtOhneErgebnis, 0, 7);
        soll << erwartet(m_p.d, BefundArt::ProzentUnter100, 510);
        soll << erwartet(m_p.d, BefundArt::OhneFotos);
        soll << erwartet(m_p.e, BefundArt::ProzentUeber100, 610);
        soll << erwartet(m_p.f, BefundArt::AnzahlUeberGrenze, 110);
        soll << erwartet(m_p.g, BefundArt::Ueberlappung);
        soll << erwartet(m_p.h, BefundArt::Luecke);
        soll << erwartet(m_p.h, BefundArt::ErgebnisVeraltet);
        soll << erwartet(m_p.i, BefundArt::Rueckwaerts);
        soll << erwartet(m_p.j, BefundArt::OhneErhebungsdatum);
        soll << erwartet(m_p.k, BefundArt::GleicheStationen);
        soll << erwartet(m_p.l, BefundArt::AusserhalbGewaesser);
        QCOMPARE(beschreiben(e.befunde), soll);

        std::set<BefundArt> arten;
        for (const Befund &b : e.befunde)
            arten.insert(b.art);
        QCOMPARE(int(arten.size()), kBefundArten);
    }

    // Fixes the parameter label and the start of the text of the first finding of each kind, run
    // without the photo check. The gap lies between g's end at 680 and h's start at 700, and i
    // runs from 850 back to 800; the stale-result text goes on after "gespeichert", so only its
    // start is given.
    void befundTexte_data()
    {
        QTest::addColumn<int>("art");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("text");
        QTest::newRow("kein Eintrag") << int(BefundArt::EinzelparameterOhneEintrag) << QStringLiteral("1,10 Laufkrümmung")
                                      << QStringLiteral("kein Eintrag und nicht als „nicht bewerten“ markiert");
        QTest::newRow("unter 100") << int(BefundArt::ProzentUnter100) << QStringLiteral("5,10 Ufer- u. Böschungsbewuchs")
                                   << QStringLiteral("links zusammen 60 %, erreicht nicht 100 %");
        QTest::newRow("über 100") << int(BefundArt::ProzentUeber100)
                                  << QStringLiteral("6,10 Flächennutzung") << QStringLiteral("rechts zusammen 120 %, mehr als 100 %");
        QTest::newRow("Anzahl") << int(BefundArt::AnzahlUeberGrenze) << QStringLiteral("1,10 Laufkrümmung")
                                << QStringLiteral("2 Einträge (Mitte), höchstens 1 erlaubt");
        QTest::newRow("Gesamt") << int(BefundArt::GesamtOhneErgebnis) << QStringLiteral("Gesamtbewertung")
                                << QStringLiteral("kein Ergebnis");
        QTest::newRow("Lücke") << int(BefundArt::Luecke) << QString() << QStringLiteral("Lücke zwischen Station 680 und 700");
        QTest::newRow("rückwärts") << int(BefundArt::Rueckwaerts) << QString()
                                   << QStringLiteral("läuft rückwärts: Von-Station 850 liegt hinter der Bis-Station 800");
        QTest::newRow("außerhalb") << int(BefundArt::AusserhalbGewaesser) << QString()
                                   << QStringLiteral("liegt außerhalb des Gewässers (Station 0 bis 1000)");
        QTest::newRow("veraltet") << int(BefundArt::ErgebnisVeraltet) << QString()
                                  << QStringLiteral("gespeicherte Ergebnisse weichen von der Neuberechnung ab: GESAMT gespeichert ");
    }

    void befundTexte()
    {
        QFETCH(int, art);
        QFETCH(QString, parameter);
        QFETCH(QString, text);
        TRAVODB_DataModule dm;
        Database &db = oeffnen(dm, m_vorlage);
        PruefOptionen o;
        o.gewNr = QStringLiteral("MAENGEL");
        const PruefErgebnis e = Pruefung(dm).pruefen(o).wert();
        // find_if takes the first finding of the kind; startsWith lets its text go on after the
        // expected part.
        const auto it = std::find_if(e.befunde.begin(), e.befunde.end(), [art](const Befund &b) { return int(b.art) == art; });
        QVERIFY(it != e.befunde.end());
        QCOMPARE(it->parameter, parameter);
        const QString soll = text.contains(QLatin1String("%1")) ? text.arg(m_p.g) : text;
        QVERIFY2(it->text.startsWith(soll), qPrintable(it->text));
    }

    // The surveyor knows sections by their stations, not by their keys.
    void befundeNennenKeineSchluessel()
    {
        TRAVODB_DataModule dm;
        Database &db = oeffnen(dm, m_vorlage);
        PruefOptionen o;
        o.gewNr = QStringLiteral("MAENGEL");
        o.ohneFotosMelden = true;
        const PruefErgebnis e = Pruefung(dm).pruefen(o).wert();
        QVERIFY(!e.befunde.empty());
        // A digit after "Abschnitt" would mean a key in the text, so the overlap must name the
        // other section by its stations instead.
        const QRegularExpression schluessel(QStringLiteral("Abschnitt \\d"));
        for (const Befund &b : e.befunde)
            QVERIFY2(!schluessel.match(b.text).hasMatch(), qPrintable(b.text));
        const auto ueberlappung = std::find_if(e.befunde.begin(), e.befunde.end(),
                                               [](const Befund &b) { return b.art == BefundArt::Ueberlappung; });
        QVERIFY(ueberlappung != e.befunde.end());
        QVERIFY2(ueberlappung->text.startsWith(QStringLiteral("überlappt den Abschnitt von Station ")), qPrintable(ueberlappung->text));
    }

    // SAUBER's complete sections with their photos give no finding at all, even with the photo
    // check on.
    void sauberesGewaesserOhneBefund()
    {
        TRAVODB_DataModule dm;
        Database &db = oeffnen(dm, m_vorlage);
        PruefOptionen o;
        o.gewNr = QStringLiteral("SAUBER");
        o.ohneFotosMelden = true;
        const PruefErgebnis e = Pruefung(dm).pruefen(o).wert();
        QCOMPARE(e.abschnitte, 3);
        QCOMPARE(beschreiben(e.befunde), QStringList());
    }

    // Only d and g are checked. d's missing photo is not reported because ohneFotosMelden is off,
    // and g still reports its overlap with f although f is not selected.
    void auswahlPrueftNurGewaehlte()
    {
        TRAVODB_DataModule dm;
        Database &db = oeffnen(dm, m_vorlage);
        PruefOptionen o;
        o.gewNr = QStringLiteral("MAENGEL");
        o.auswahl = std::set<int>{m_p.d, m_p.g};
        const PruefErgebnis e = Pruefung(dm).pruefen(o).wert();
        QCOMPARE(e.abschnitte, 2);
        QCOMPARE(beschreiben(e.befunde), QStringList({erwartet(m_p.d, BefundArt::ProzentUnter100, 510),
                                                      erwartet(m_p.g, BefundArt::Ueberlappung)}));
    }

    // With no water body set, the check covers the three fixture rivers and their 21 current
    // sections; STAT is never written in this test. With the archive key set, only VERGLEICH has
    // sections there, and its one finding is the gap before b6.
    void ganzeDatenbankUndArchiv()
    {
        TRAVODB_DataModule dm;
        Database &db = oeffnen(dm, m_vorlage);
        PruefOptionen o;
        const PruefErgebnis aktuell = Pruefung(dm).pruefen(o).wert();
        QCOMPARE(aktuell.gewaesser, 3); // MAENGEL, SAUBER, VERGLEICH
        QCOMPARE(aktuell.abschnitte, 12 + 3 + 6);
        // VERGLEICH's current data leaves 600 … 700 open.
        QVERIFY(std::any_of(aktuell.befunde.begin(), aktuell.befunde.end(), [&](const Befund &b) {
            return b.gewNr == QLatin1String("VERGLEICH") && b.art == BefundArt::Luecke && b.abschnittId == m_v.a6;
        }));
        o.histKey = PruefDaten::kVergleichsArchiv;
        const PruefErgebnis archiv = Pruefung(dm).pruefen(o).wert();
        QCOMPARE(archiv.gewaesser, 1);
        QCOMPARE(archiv.abschnitte, 6);
        // The archive's gap lies between 500 and 600.
        QCOMPARE(beschreiben(archiv.befunde), QStringList({erwartet(m_v.b6, BefundArt::Luecke)}));
    }

    // The workbook has its title in A1, headings in row 3 and one finding per row from row 4. The
    // first finding is a's missing type 110, so B4 holds a's key.
    void befundeAlsArbeitsmappe()
    {
        TRAVODB_DataModule dm;
        Database &db = oeffnen(dm, m_vorlage);
        PruefOptionen o;
        o.gewNr = QStringLiteral("MAENGEL");
        const PruefErgebnis e = Pruefung(dm).pruefen(o).wert();
        const QString datei = TestDatabase::workDirectory() + QStringLiteral("befunde.xlsx");
        QString fehler;
        QVERIFY2(BefundeArbeitsmappeSchreiben(datei, QStringLiteral("Prüfung MAENGEL"), e.befunde, &fehler), qPrintable(fehler));
        XlsxLeser x;
        QVERIFY2(x.laden(datei), qPrintable(x.fehler()));
        QCOMPARE(x.wert(QStringLiteral("A1")), QStringLiteral("Prüfung MAENGEL"));
        QCOMPARE(x.wert(QStringLiteral("G3")), QStringLiteral("Befund"));
        QCOMPARE(x.letzteZeile(), 3 + int(e.befunde.size()));
        QCOMPARE(x.wert(QStringLiteral("A4")), QStringLiteral("MAENGEL"));
        QCOMPARE(x.wert(QStringLiteral("B4")).toInt(), m_p.a);
        QCOMPARE(x.wert(QStringLiteral("E4")), QStringLiteral("1,10 Laufkrümmung"));
        QCOMPARE(x.wert(QStringLiteral("F4")), QStringLiteral("Einzelparameter ohne Eintrag"));
    }

    // Compares current data with the archive: five rows ordered by the later section, each with
    // its earlier sections, pairing kind, classes and change. The split of a3 gives one row per
    // part, and the merge into b5 gives one row listing both earlier keys. The section without a
    // partner on each side lands in nurVorher or nurNachher. All sections are complete, so every
    // main parameter has a class on both sides.
    void vergleichMitTeilungUndZusammenlegung()
    {
        TRAVODB_DataModule dm;
        Database &db = oeffnen(dm, m_vorlage);
        const VergleichErgebnis v = Vergleich(dm).vergleichen(QStringLiteral("VERGLEICH"), -1, PruefDaten::kVergleichsArchiv).wert();
        QCOMPARE(int(v.zeilen.size()), 5);
        struct Soll
        {
            int nachher;
            std::vector<int> vorher;
            Zuordnung z;
            int kv;
            int kn;
            Aenderung a;
        };
        const Soll soll[] = {
            {m_v.b1, {m_v.a1}, Zuordnung::GleicheStationen, 2, 5, Aenderung::Schlechter},
            {m_v.b2, {m_v.a2}, Zuordnung::GleicheStationen, 2, 2, Aenderung::Unveraendert},
            {m_v.b3, {m_v.a3}, Zuordnung::Geteilt, 4, 1, Aenderung::Besser},
            {m_v.b4, {m_v.a3}, Zuordnung::Geteilt, 4, 4, Aenderung::Unveraendert},
            {m_v.b5, {m_v.a4, m_v.a5}, Zuordnung::Zusammengelegt, 5, 2, Aenderung::Besser},
        };
        for (size_t i = 0; i < 5; ++i) {
            const VergleichZeile &z = v.zeilen[i];
            QCOMPARE(z.nachher.id, soll[i].nachher);
            std::vector<int> vorher;
            for (const auto &a : z.vorher)
                vorher.push_back(a.id);
            QCOMPARE(vorher, soll[i].vorher);
            QCOMPARE(zuordnungText(z.zuordnung), zuordnungText(soll[i].z));
            QCOMPARE(z.klasseVorher(), soll[i].kv);
            QCOMPARE(z.klasseNachher(), soll[i].kn);
            QCOMPARE(aenderungText(z.aenderung()), aenderungText(soll[i].a));
            QCOMPARE(z.differenz(), z.werteNachher.gesamt - z.werteVorher.gesamt);
            for (int n = 1; n <= 6; ++n)
                QVERIFY(z.werteVorher.hpKlasse(n) > 0 && z.werteNachher.hpKlasse(n) > 0);
        }
        QCOMPARE(v.besser, 2);
        QCOMPARE(v.unveraendert, 2);
        QCOMPARE(v.schlechter, 1);
        QCOMPARE(v.nichtVergleichbar, 0);
        QCOMPARE(int(v.nurVorher.size()), 1);
        QCOMPARE(v.nurVorher.front().abschnitt.id, m_v.a6);
        QCOMPARE(int(v.nurNachher.size()), 1);
        QCOMPARE(v.nurNachher.front().abschnitt.id, m_v.b6);

        // The other way round the split becomes a merge and the counts swap.
        const VergleichErgebnis r = Vergleich(dm).vergleichen(QStringLiteral("VERGLEICH"), PruefDaten::kVergleichsArchiv, -1).wert();
        // In reverse, a1 goes 5 to 2 (better), a2 stays 2, a3 merged from b3 and b4 goes 2 to 4,
        // and a4 and a5, split from b5, each go 2 to 5, giving 1, 1 and 3.
        QCOMPARE(r.besser, 1);
        QCOMPARE(r.unveraendert, 1);
        QCOMPARE(r.schlechter, 3);
        QCOMPARE(int(r.zeilen.size()), 5);
        QCOMPARE(zuordnungText(r.zeilen[2].zuordnung), zuordnungText(Zuordnung::Zusammengelegt));
        QCOMPARE(zuordnungText(r.zeilen[3].zuordnung), zuordnungText(Zuordnung::Geteilt));
        QCOMPARE(zuordnungText(r.zeilen[4].zuordnung), zuordnungText(Zuordnung::Geteilt));
        // The merged section's earlier value: both halves weigh their 100 stations.
        QCOMPARE(r.zeilen[2].werteVorher.gesamt, (v.zeilen[2].werteNachher.gesamt + v.zeilen[3].werteNachher.gesamt) / 2);
        // The mean of b3 (class 1) and b4 (class 4) lands in class 2, and a3 is class 4, so the
        // merged row counts as worse.
        QCOMPARE(r.zeilen[2].klasseVorher(), 2);
        QCOMPARE(r.zeilen[2].klasseNachher(), 4);
    }

    // Matching by stations alone.
    void zuordnen_data()
    {
        // Earlier sections get keys from 1 and later ones from 101, in the order listed. In "genau
        // die Hälfte", 0-100 and 50-250 share 50 stations, half of the earlier section, which is
        // not enough for a pair. In "neu aufgeteilt", 0-250 draws on both earlier sections and
        // 250-300 only on the second. 100-0 pairs with 0-100 as shifted, not as equal stations.
        QTest::addColumn<QString>("vorher");
        QTest::addColumn<QString>("nachher");
        QTest::addColumn<QString>("zeilen"); // per row: earlier keys ":" later key "=" kind
        QTest::addColumn<QString>("offen");  // unmatched: "v<key>" / "n<key>"
        QTest::newRow("gleich") << "0-100" << "0-100" << "1:101=gleiche Stationen" << "";
        QTest::newRow("verschoben") << "0-100 100-200" << "0-120 120-200"
                                    << "1:101=verschoben 2:102=verschoben" << "";
        QTest::newRow("genau die Hälfte reicht nicht") << "0-100" << "50-250" << "" << "v1 n101";
        QTest::newRow("geteilt") << "0-200" << "0-100 100-200" << "1:101=geteilt 1:102=geteilt" << "";
        QTest::newRow("zusammengelegt") << "0-100 100-200" << "0-200" << "1,2:101=zusammengelegt" << "";
        QTest::newRow("neu aufgeteilt") << "0-100 100-300" << "0-250 250-300"
                                        << "1,2:101=neu aufgeteilt 2:102=neu aufgeteilt" << "";
        QTest::newRow("rückwärts erfasst") << "100-0" << "0-100" << "1:101=verschoben" << "";
        QTest::newRow("ohne Partner") << "0-100 500-600" << "0-100 300-400" << "1:101=gleiche Stationen" << "v2 n102";
    }

    void zuordnen()
    {
        QFETCH(QString, vorher);
        QFETCH(QString, nachher);
        QFETCH(QString, zeilen);
        QFETCH(QString, offen);
        // lesen turns "von-bis" pairs into inputs with running keys and no values, so the pairing
        // is judged by stations alone.
        const auto lesen = [](const QString &text, int erste) {
            std::vector<VergleichEingabe> e;
            int id = erste;
            for (const QString &s : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                e.push_back({{id++, s.section(QLatin1Char('-'), 0, 0).toInt(), s.section(QLatin1Char('-'), 1, 1).toInt()}, {}});
            return e;
        };
        VergleichErgebnis v;
        abschnitteZuordnen(QStringLiteral("X"), lesen(vorher, 1), lesen(nachher, 101), v);
        QStringList ist;
        for (const VergleichZeile &z : v.zeilen) {
            QStringList ids;
            for (const auto &a : z.vorher)
                ids << QString::number(a.id);
            // Each row reads as earlier keys, ":", later key, "=", kind; unmatched sections follow
            // below as v or n with their key.
            ist << QStringLiteral("%1:%2=%3").arg(ids.join(QLatin1Char(','))).arg(z.nachher.id).arg(zuordnungText(z.zuordnung));
        }
        QCOMPARE(ist.join(QLatin1Char(' ')), zeilen);
        QStringList o;
        for (const auto &n : v.nurVorher)
            o << QStringLiteral("v%1").arg(n.abschnitt.id);
        for (const auto &n : v.nurNachher)
            o << QStringLiteral("n%1").arg(n.abschnitt.id);
        QCOMPARE(o.join(QLatin1Char(' ')), offen);
    }

    void aenderungsFarben_data()
    {
        QTest::addColumn<int>("vorher");
        QTest::addColumn<int>("nachher");
        QTest::addColumn<QString>("farbe");
        // Same class gives white, a missing class (0) grey, a lower (better) class green and a
        // higher one red.
        QTest::newRow("gleich") << 3 << 3 << "weiß";
        QTest::newRow("eine besser") << 3 << 2 << "grün";
        QTest::newRow("drei besser") << 5 << 2 << "grün";
        QTest::newRow("eine schlechter") << 2 << 3 << "rot";
        QTest::newRow("ohne Klasse") << 0 << 3 << "grau";
    }

    void aenderungsFarben()
    {
        QFETCH(int, vorher);
        QFETCH(int, nachher);
        QFETCH(QString, farbe);
        const RgbColor c = aenderungsFarbe(vorher, nachher);
        // Only white is fixed exactly; grey is checked as equal channels below 255 and green or
        // red by the leading channel, so the exact shades are free.
        if (farbe == QStringLiteral("weiß"))
            QCOMPARE(c, (RgbColor{255, 255, 255}));
        else if (farbe == QLatin1String("grau"))
            QVERIFY(c.red == c.green && c.green == c.blue && c.red < 255);
        else if (farbe == QStringLiteral("grün"))
            QVERIFY(c.green > c.red && c.green > c.blue);
        else
            QVERIFY(c.red > c.green && c.red > c.blue);
    }

    // More class steps, a darker shade.
    void aenderungsFarbenStufen()
    {
        // Brightness is the channel sum: a larger step in either direction must give a smaller
        // sum, e.g. 3 to 1 darker than 3 to 2.
        const auto hell = [](const RgbColor &c) { return c.red + c.green + c.blue; };
        QVERIFY(hell(aenderungsFarbe(3, 1)) < hell(aenderungsFarbe(3, 2)));
        QVERIFY(hell(aenderungsFarbe(6, 2)) < hell(aenderungsFarbe(6, 4)));
        QVERIFY(hell(aenderungsFarbe(2, 4)) < hell(aenderungsFarbe(2, 3)));
        QVERIFY(hell(aenderungsFarbe(1, 7)) < hell(aenderungsFarbe(1, 3)));
    }

    void vergleichAlsArbeitsmappe()
    {
        TRAVODB_DataModule dm;
        Database &db = oeffnen(dm, m_vorlage);
        const VergleichErgebnis v = Vergleich(dm).vergleichen(QStringLiteral("VERGLEICH"), -1, PruefDaten::kVergleichsArchiv).wert();
        const QString datei = TestDatabase::workDirectory() + QStringLiteral("vergleich.xlsx");
        QString fehler;
        QVERIFY2(VergleichArbeitsmappeSchreiben(datei, QStringLiteral("Vergleich"), v, &fehler), qPrintable(fehler));
        XlsxLeser x;
        QVERIFY2(x.laden(datei), qPrintable(x.fehler()));
        // Headings are in row 4 and the five pairs in rows 5 to 9. Main parameter columns
        // alternate earlier and later in display order, so HP4 follows HP2. Row 5 is b1 (class 2
        // to 5), row 7 is b3, and row 9 is the merge listing a4 and a5.
        QCOMPARE(x.wert(QStringLiteral("L4")), QStringLiteral("Änderung"));
        QCOMPARE(x.wert(QStringLiteral("M4")), QStringLiteral("HP1 vorher"));
        QCOMPARE(x.wert(QStringLiteral("O4")), QStringLiteral("HP2 vorher"));
        QCOMPARE(x.wert(QStringLiteral("Q4")), QStringLiteral("HP4 vorher")); // display order 1, 2, 4, 3, 5, 6
        QCOMPARE(x.letzteZeile(), 4 + 5);
        // Row 5 got worse (red), row 7 better (green).
        QCOMPARE(x.wert(QStringLiteral("L5")), QStringLiteral("schlechter"));
        // The fill is read as hex with red in the first two digits and green in the next two.
        const QString rot = x.fuellung(QStringLiteral("L5"));
        QVERIFY2(rot.mid(0, 2).toInt(nullptr, 16) > rot.mid(2, 2).toInt(nullptr, 16), qPrintable(rot));
        QCOMPARE(x.wert(QStringLiteral("L7")), QStringLiteral("besser"));
        const QString gruen = x.fuellung(QStringLiteral("L7"));
        QVERIFY2(gruen.mid(2, 2).toInt(nullptr, 16) > gruen.mid(0, 2).toInt(nullptr, 16), qPrintable(gruen));
        QCOMPARE(x.wert(QStringLiteral("H5")).toInt(), 2);
        QCOMPARE(x.wert(QStringLiteral("J5")).toInt(), 5);
        QCOMPARE(x.wert(QStringLiteral("C9")), QStringLiteral("%1, %2").arg(m_v.a4).arg(m_v.a5));
    }

    // Makes a SAUBER scenario in a copy and checks that it has the same stations, results, dates
    // and single values under new keys, and that changes on either side leave the other alone. It
    // also checks that a second scenario under the same key is refused and changes nothing.
    void szenarioVollstaendigUndUnabhaengig()
    {
        TRAVODB_DataModule dm;
        Database &db = oeffnen(dm, kopie());
        const QStringList aktuellVorher = werteText(db, QStringLiteral("SAUBER"), -1);
        const Ergebnis<int> kopiert = Szenario(dm).anlegen(QStringLiteral("SAUBER"), 2040, QStringLiteral("Renaturierung 2040"));
        QVERIFY2(kopiert, qPrintable(kopiert ? QString() : kopiert.text()));
        QCOMPARE(*kopiert, 3);
        QCOMPARE(wert(db, QStringLiteral("SELECT BESCHREIBUNG FROM GSKHISTORY WHERE HISTKEY = :P"), 2040).toString(),
                 QStringLiteral("Renaturierung 2040"));
        // Same stations, results, dates and single values; new keys.
        QCOMPARE(werteText(db, QStringLiteral("SAUBER"), 2040), aktuellVorher);
        QCOMPARE(werteText(db, QStringLiteral("SAUBER"), -1), aktuellVorher);
        // Counts IDs found both under the scenario key and in current data; 0 shows the copy has
        // keys of its own.
        QCOMPARE(wert(db, QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS A JOIN GSKGEWPARTS B ON A.ID = B.ID "
                                         "WHERE A.GEWNR = 'SAUBER' AND A.HISTKEY = :P AND B.HISTKEY IS NULL"), 2040).toInt(), 0);

        // A planned measure in the scenario leaves the current data alone …
        SqlQuery massnahme(db, QStringLiteral("UPDATE GSKDATENSULG SET WERT_M = 1 WHERE TYPID = 110 AND GEWPARTID IN "
                                              "(SELECT ID FROM GSKGEWPARTS WHERE GEWNR = 'SAUBER' AND HISTKEY = 2040)"));
        // Three rows, one type-110 entry per section, because vollstaendig writes one entry per
        // type.
        QCOMPARE(massnahme.execute(), 3);
        QCOMPARE(werteText(db, QStringLiteral("SAUBER"), -1), aktuellVorher);
        QVERIFY(werteText(db, QStringLiteral("SAUBER"), 2040) != aktuellVorher);
        // … and a change of the current data leaves the scenario alone.
        const QStringList szenario = werteText(db, QStringLiteral("SAUBER"), 2040);
        SqlQuery aktuell(db, QStringLiteral("DELETE FROM GSKDATENSULG WHERE TYPID = 120 AND GEWPARTID IN "
                                            "(SELECT ID FROM GSKGEWPARTS WHERE GEWNR = 'SAUBER' AND HISTKEY IS NULL)"));
        QCOMPARE(aktuell.execute(), 3);
        QCOMPARE(werteText(db, QStringLiteral("SAUBER"), 2040), szenario);

        // The scenario compares with the current data like any archive.
        const VergleichErgebnis v = Vergleich(dm).vergleichen(QStringLiteral("SAUBER"), -1, 2040).wert();
        // Equal stations on both sides give three pairs and nothing unmatched, although single
        // values differ by now.
        QCOMPARE(int(v.zeilen.size()), 3);
        QVERIFY(v.nurVorher.empty() && v.nurNachher.empty());

        // A second scenario under the same key is refused and changes nothing.
        const Ergebnis<int> zweites = Szenario(dm).anlegen(QStringLiteral("SAUBER"), 2040, QString());
        QVERIFY(!zweites);
        // The refusal is of kind Abgelehnt, and the scenario's values stay as they were before
        // this call.
        QCOMPARE(zweites.art(), FehlerArt::Abgelehnt);
        QCOMPARE(zweites.text(), QStringLiteral("Das Archiv 2040 enthält bereits Abschnitte des Gewässers SAUBER."));
        QCOMPARE(werteText(db, QStringLiteral("SAUBER"), 2040), szenario);
    }

    void szenarioAblehnungen_data()
    {
        QTest::addColumn<QString>("gewNr");
        QTest::addColumn<int>("histKey");
        QTest::addColumn<QString>("fehler");
        QTest::newRow("Schlüssel 0") << "SAUBER" << 0 << "Der Archivschlüssel eines Szenarios muss größer als 0 sein.";
        QTest::newRow("unbekannt") << "NIRGENDS" << 2041 << "Das Gewässer NIRGENDS gibt es nicht.";
        QTest::newRow("Archiv belegt") << "VERGLEICH" << PruefDaten::kVergleichsArchiv
                                       << "Das Archiv 2030 enthält bereits Abschnitte des Gewässers VERGLEICH.";
    }

    void szenarioAblehnungen()
    {
        QFETCH(QString, gewNr);
        QFETCH(int, histKey);
        QFETCH(QString, fehler);
        TRAVODB_DataModule dm;
        Database &db = oeffnen(dm, kopie());
        // The section count before and after shows that the refused call wrote nothing.
        const int vorher = wert(db, QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS")).toInt();
        const Ergebnis<int> kopiert = Szenario(dm).anlegen(gewNr, histKey, QStringLiteral("x"));
        QVERIFY(!kopiert);
        QCOMPARE(kopiert.text(), fehler);
        QCOMPARE(wert(db, QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS")).toInt(), vorher);
    }

    // A failure in the middle of the copy leaves no trace: no archive row,
    // no sections, no single values.
    void szenarioAllesOderNichts()
    {
        TRAVODB_DataModule dm;
        Database &db = oeffnen(dm, kopie());
        // The trigger raises the exception after the insert of the scenario section at station 200
        // under key 2050. That is SAUBER's third section, so the abort comes part way through the
        // copy.
        db.executeImmediate(QStringLiteral(
            "CREATE EXCEPTION PRUEF_ABBRUCH 'Abbruch mitten in der Kopie'"));
        db.executeImmediate(QStringLiteral(
            "CREATE TRIGGER PRUEF_ABBRUCH_AI FOR GSKGEWPARTS ACTIVE AFTER INSERT POSITION 10 AS "
            "BEGIN IF (NEW.HISTKEY = 2050 AND NEW.VONSTATION = 200) THEN EXCEPTION PRUEF_ABBRUCH; END"));
        // Counts of sections, single values and archive rows as one string; equal before and after
        // means the whole copy was undone.
        const auto zaehlen = [&] {
            return QStringLiteral("%1/%2/%3")
                .arg(wert(db, QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS")).toInt())
                .arg(wert(db, QStringLiteral("SELECT COUNT(*) FROM GSKDATENSULG")).toInt())
                .arg(wert(db, QStringLiteral("SELECT COUNT(*) FROM GSKHISTORY")).toInt());
        };
        const QString vorher = zaehlen();
        const Ergebnis<int> abgebrochen = Szenario(dm).anlegen(QStringLiteral("SAUBER"), 2050, QStringLiteral("Plan"));
        QVERIFY(!abgebrochen);
        QVERIFY2(abgebrochen.text().startsWith(QStringLiteral("Das Szenario wurde nicht angelegt: ")),
                 qPrintable(abgebrochen.text()));
        QVERIFY2(abgebrochen.text().contains(QStringLiteral("Abbruch mitten in der Kopie")), qPrintable(abgebrochen.text()));
        QCOMPARE(zaehlen(), vorher);
        // No transaction may be left open after the failure.
        QVERIFY(!db.inTransaction());
        // The trigger fired on the third section; without it the same copy succeeds.
        db.executeImmediate(QStringLiteral("DROP TRIGGER PRUEF_ABBRUCH_AI"));
        // The same key works once the trigger is gone, so the failed attempt left nothing under
        // 2050 that would cause a refusal.
        const Ergebnis<int> kopiert = Szenario(dm).anlegen(QStringLiteral("SAUBER"), 2050, QStringLiteral("Plan"));
        QVERIFY2(kopiert, qPrintable(kopiert ? QString() : kopiert.text()));
        QCOMPARE(*kopiert, 3);
    }
};

QTEST_GUILESS_MAIN(TestPruefung)
#include "tst_pruefung.moc"
