/*
 * Exports the assessed sections of one archive to a GeoPackage. Each section becomes a feature in
 * "abschnitte" and one feature per chosen band in "baender". With a network, each water body also
 * becomes a multi-line in "gewaesser". Schreiber::laufen checks the options, resolves the water
 * bodies, and creates the file and layers through GeoPaketDatei. It writes everything in a single
 * transaction and then renames the file into place, and the progress callback can cancel between
 * water bodies. Read and write failures are thrown as GeoPaketFehler and caught in laufen, which
 * discards the temporary file. The GeoPaketExport functions at the end check and parse the network
 * and band options.
 */
#include "core/gis/geopaketexport.h"

#include "core/assessment/gsk_scale.h"
#include "core/band/bandcodes.h"
#include "core/band/bandpreset.h"
#include "core/band/sectioncollector.h"
#include "core/gis/gdalumgebung.h"
#include "core/gis/geopaketdatei.h"
#include "core/gis/qgisstil.h"
#include "core/platform/cp1252.h"
#include "core/store/abschnittliste.h"
#include "core/store/gisabfrage.h"
#include "core/store/ravodb_datamodule.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace {

using Schreibfehler = GeoPaketFehler;

// A read of the store inside the writing: its failure ends the export like
// one of the file's own.
template <typename T>
T gelesen(Ergebnis<T> ergebnis)
{
    // Throwing turns a failed read into the same path as a failed write, caught in laufen.
    if (!ergebnis)
        throw Schreibfehler(ergebnis.text());
    return std::move(ergebnis).wert();
}

const char *const kAbschnitte = "abschnitte";
const char *const kBaender = "baender";
const char *const kGewaesser = "gewaesser";

// Index value and class side by side; the first is the field of the value.
struct Wertfeld
{
    const char *name;
    const char *klasse;
};

// The order must match werte in gewaesserSchreiben, which pairs both by index.
const Wertfeld kWertfelder[] = {{"GESAMT", "GESAMT_KL"}, {"HP1", "HP1_KL"},       {"HP2", "HP2_KL"},
                                {"HP3", "HP3_KL"},       {"HP4", "HP4_KL"},       {"HP5", "HP5_KL"},
                                {"HP6", "HP6_KL"},       {"SOHLE", "SOHLE_KL"},   {"UFER_L", "UFER_L_KL"},
                                {"UFER_R", "UFER_R_KL"}, {"LAND_L", "LAND_L_KL"}, {"LAND_R", "LAND_R_KL"}};

void feldAnlegen(OGRLayer &layer, const char *name, OGRFieldType typ, int breite = 0)
{
    OGRFieldDefn feld(name, typ);
    // Width 0 leaves the field without a fixed width.
    feld.SetWidth(breite);
    if (layer.CreateField(&feld) != OGRERR_NONE)
        throw Schreibfehler(QStringLiteral("Das Feld %1 kann nicht angelegt werden.").arg(QString::fromUtf8(name)));
}

// The fields both layers share: who, which version, where.
void kopfFelderAnlegen(OGRLayer &layer)
{
    feldAnlegen(layer, "GEWNR", OFTString, 50);
    feldAnlegen(layer, "GEWNAME", OFTString, 120);
    feldAnlegen(layer, "ARCHIV", OFTInteger);
    feldAnlegen(layer, "ARCHIVNAME", OFTString, 120);
    feldAnlegen(layer, "VON", OFTInteger);
    feldAnlegen(layer, "BIS", OFTInteger);
}

// UTF-8 copies held for the whole water body, because SetField receives their const char* data.
struct Kopf
{
    QByteArray gewNr;
    QByteArray name;
    int archiv;
    QByteArray archivName;
};

void kopfSetzen(OGRFeature &f, const Kopf &k, int von, int bis)
{
    f.SetField("GEWNR", k.gewNr.constData());
    f.SetField("GEWNAME", k.name.constData());
    f.SetField("ARCHIV", k.archiv);
    f.SetField("ARCHIVNAME", k.archivName.constData());
    f.SetField("VON", von);
    f.SetField("BIS", bis);
}

class Schreiber
{
public:
    Schreiber(const GeoPaketOptionen &o, const GeoPaketFortschritt &f, TRAVODB_DataModule &dm)
        : m_o(o), m_fortschritt(f), m_dm(dm)
    {
    }
    GeoPaketErgebnis laufen();

private:
    bool vorbereiten();
    void layerAnlegen();
    void gewaesserSchreiben(const GisAbfrage::Gewaesser &g, GisAbfrage &abfrage);
    GeoPaketErgebnis &ergebnis()
    {
        // Copies the file's report and count on every return, so each exit path carries them.
        m_e.bericht = m_datei.bericht();
        m_e.ohneGeometrie = m_datei.ohneGeometrie();
        return m_e;
    }

    const GeoPaketOptionen &m_o;
    const GeoPaketFortschritt &m_fortschritt;
    TRAVODB_DataModule &m_dm;
    GeoPaketErgebnis m_e;
    GeoPaketDatei m_datei;
    QString m_archivName;
    OGRLayer *m_abschnitte = nullptr;
    OGRLayer *m_baender = nullptr;
    OGRLayer *m_gewaesser = nullptr;
    QList<int> m_positionen;
};

GeoPaketErgebnis Schreiber::laufen()
{
    if (!vorbereiten())
        return ergebnis();
    TRAVODB_DataModule *dm = &m_dm;
    try {
        GisAbfrage abfrage(*dm);
        const std::optional<QString> archivName = gelesen(abfrage.archivName(m_o.archiv));
        if (!archivName) {
            m_e.fehler = QStringLiteral("Es gibt kein Archiv mit dem Schlüssel %1.").arg(m_o.archiv);
            return ergebnis();
        }
        m_archivName = *archivName;
        std::vector<GisAbfrage::Gewaesser> gewaesser;
        // The list of numbers wins over the single number; when both are empty, every water body
        // with sections in the archive is exported.
        const QStringList gewNrn = !m_o.gewNrn.isEmpty() ? m_o.gewNrn
                                   : m_o.gewNr.isEmpty() ? QStringList() : QStringList{m_o.gewNr};
        if (!gewNrn.isEmpty()) {
            for (const QString &nummer : gewNrn) {
                const std::optional<GisAbfrage::Gewaesser> g = gelesen(abfrage.gewaesser(nummer));
                if (!g) {
                    m_e.fehler = QStringLiteral("Das Gewässer %1 gibt es in der Datenbank nicht.").arg(nummer);
                    return ergebnis();
                }
                // The check for sections applies only to water bodies named explicitly.
                if (m_o.nurMitAbschnitten && gelesen(abfrage.abschnitte(nummer, m_o.archiv)).empty()) {
                    m_e.fehler = QStringLiteral("Das Gewässer %1 hat in \"%2\" keine Abschnitte.").arg(nummer, m_archivName);
                    return ergebnis();
                }
                gewaesser.push_back(*g);
            }
        } else {
            gewaesser = gelesen(abfrage.gewaesserMitAbschnitten(m_o.archiv));
            if (gewaesser.empty()) {
                m_e.fehler = QStringLiteral("In \"%1\" gibt es keine Abschnitte.").arg(m_archivName);
                return ergebnis();
            }
        }

        // The file is created only after every lookup succeeded, so an unknown water body leaves
        // no temporary file behind.
        if (!m_datei.anlegen()) {
            m_e.fehler = m_datei.fehler();
            return ergebnis();
        }
        // The collector spans layer creation, transaction start and commit, so its text explains a
        // failure at any of them.
        GdalFehlerSammler sammler;
        layerAnlegen();
        if (m_datei.dataset().StartTransaction() != OGRERR_NONE)
            throw Schreibfehler(sammler.text());
        for (size_t i = 0; i < gewaesser.size(); ++i) {
            const GisAbfrage::Gewaesser &g = gewaesser[i];
            // Called before each water body with its index and the total; false cancels. verwerfen
            // closes the uncommitted dataset and deletes the temporary file, leaving the target
            // unchanged.
            if (m_fortschritt && !m_fortschritt(int(i), int(gewaesser.size()),
                                                QStringLiteral("Gewässer %1 %2").arg(g.gewNr, g.name))) {
                m_datei.verwerfen();
                m_e.fehler = QStringLiteral("Der Export wurde abgebrochen; die Datei %1 ist unverändert.").arg(m_o.datei);
                return ergebnis();
            }
            gewaesserSchreiben(g, abfrage);
        }
        if (m_datei.dataset().CommitTransaction() != OGRERR_NONE)
            throw Schreibfehler(sammler.text());
        if (m_fortschritt)
            m_fortschritt(int(gewaesser.size()), int(gewaesser.size()), QString());
        if (!m_datei.abschliessen()) {
            m_e.fehler = m_datei.fehler();
            return ergebnis();
        }
    } catch (const std::exception &e) {
        // Read failures and our own carry their German message.
        m_datei.verwerfen();
        m_e.fehler = QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: %2")
                         .arg(m_o.datei, QString::fromStdString(e.what()));
        return ergebnis();
    }
    m_e.ok = true;
    return ergebnis();
}

bool Schreiber::vorbereiten()
{
    // -1 is accepted; any negative archive is written as -1 at 903.
    if (m_o.archiv < -1) {
        m_e.fehler = QStringLiteral("Der Archivschlüssel %1 ist ungültig.").arg(m_o.archiv);
        return false;
    }
    if (m_o.baender.isEmpty()) {
        m_e.fehler = QStringLiteral("Es sind keine Bänder gewählt.");
        return false;
    }
    for (int code : m_o.baender) {
        if (!BandCodes::isUsed(code)) {
            m_e.fehler = QStringLiteral("%1 ist kein Bandcode (1 bis 20, 41 bis 70).").arg(code);
            return false;
        }
    }
    if (!m_datei.vorbereiten(m_o.datei, m_o.netz, m_o.gewNrFeld, m_o.richtung)) {
        m_e.fehler = m_datei.fehler();
        return false;
    }
    // Computed once for the number of chosen bands; entry n belongs to the n-th band.
    m_positionen = BandCodes::lateralPositions(int(m_o.baender.size()));
    return true;
}

void Schreiber::layerAnlegen()
{
    m_abschnitte = m_datei.layerAnlegen(kAbschnitte);
    m_baender = m_datei.layerAnlegen(kBaender);

    kopfFelderAnlegen(*m_abschnitte);
    for (const Wertfeld &w : kWertfelder) {
        feldAnlegen(*m_abschnitte, w.name, OFTReal);
        feldAnlegen(*m_abschnitte, w.klasse, OFTInteger);
    }
    feldAnlegen(*m_abschnitte, "DATUM", OFTDate);
    feldAnlegen(*m_abschnitte, "FOTOS", OFTInteger);

    // Only with a network does the multi-line water body layer exist; it gets no QGIS style.
    if (m_datei.mitNetz()) {
        m_gewaesser = m_datei.layerAnlegen(kGewaesser, true);
        kopfFelderAnlegen(*m_gewaesser);
        feldAnlegen(*m_gewaesser, "ABSCHNITTE", OFTInteger);
        feldAnlegen(*m_gewaesser, "DATUM_VON", OFTDate);
        feldAnlegen(*m_gewaesser, "DATUM_BIS", OFTDate);
    }

    kopfFelderAnlegen(*m_baender);
    feldAnlegen(*m_baender, "BAND", OFTInteger);
    feldAnlegen(*m_baender, "CODE", OFTInteger);
    feldAnlegen(*m_baender, "BEZEICHNUNG", OFTString, 60);
    feldAnlegen(*m_baender, "POSITION", OFTInteger);
    feldAnlegen(*m_baender, "WERT", OFTReal);
    feldAnlegen(*m_baender, "KLASSE", OFTInteger);

    // Empty without a network, since those layers have no geometry column.
    const QString spalte = m_datei.geometrieSpalte();
    QString fehler;
    if (!QgisStil::eintragen(m_datei.dataset(), QString::fromLatin1(kAbschnitte), spalte, QStringLiteral("Strukturgüte gesamt"),
                             QgisStil::abschnitteQml(QStringLiteral("GESAMT_KL")), fehler)
        || !QgisStil::eintragen(m_datei.dataset(), QString::fromLatin1(kBaender), spalte, QStringLiteral("Strukturgütebänder"),
                                QgisStil::baenderQml(QStringLiteral("KLASSE"), QStringLiteral("POSITION")), fehler))
        throw Schreibfehler(QStringLiteral("Die QGIS-Stile können nicht gespeichert werden: %1").arg(fehler));
}

void Schreiber::gewaesserSchreiben(const GisAbfrage::Gewaesser &g, GisAbfrage &abfrage)
{
    // The data exports take the water number as Windows-1252 text.
    const QByteArray nummer1252 = Cp1252::fromUnicode(g.gewNr);
    // A round trip through Windows-1252 must give back the same number; a character outside that
    // code page comes back changed. Such a water body is skipped with a report line, not an error.
    if (Cp1252::toUnicode(nummer1252) != g.gewNr) {
        m_datei.melden(QStringLiteral("Gewässer %1: die Nummer enthält Zeichen außerhalb von Windows-1252; "
                                      "seine Abschnitte können nicht gelesen werden und fehlen.")
                           .arg(g.gewNr));
        return;
    }
    // The sections are read twice: rows for the attributes, and the listing through
    // SectionCollector for the band values. Count and stations of both must agree before they are
    // paired by index.
    const std::vector<GisAbfrage::Abschnitt> zeilen = gelesen(abfrage.abschnitte(g.gewNr, m_o.archiv));
    std::vector<BandSection> baender;
    {
        SectionCollector sammler(baender);
        if (!AbschnitteAuflisten(m_dm, g.gewNr, m_o.archiv, SectionCollector::callback()))
            throw Schreibfehler(QStringLiteral("Die Abschnitte von %1 konnten nicht gelesen werden.").arg(g.gewNr));
    }
    if (baender.size() != zeilen.size())
        throw Schreibfehler(QStringLiteral("Die Abschnitte von %1 haben sich während des Exports geändert.").arg(g.gewNr));
    // A water body without sections still counts; stuecke then stays empty, so front() and back()
    // at 960 are never reached.
    ++m_e.gewaesser;
    m_datei.gewaesserPruefen(g.gewNr, g.name, int(zeilen.size()));

    const Kopf kopf{g.gewNr.toUtf8(), g.name.toUtf8(), m_o.archiv < 0 ? -1 : m_o.archiv, m_archivName.toUtf8()};
    // SetGeometry and addGeometry copy the line, so linie may be freed after each section.
    OGRMultiLineString stuecke;
    QDate erstesDatum, letztesDatum;
    for (size_t i = 0; i < zeilen.size(); ++i) {
        const GisAbfrage::Abschnitt &a = zeilen[i];
        const BandSection &b = baender[i];
        if (a.von != b.vonStation || a.bis != b.bisStation)
            throw Schreibfehler(QStringLiteral("Die Abschnitte von %1 haben sich während des Exports geändert.").arg(g.gewNr));
        const std::unique_ptr<OGRLineString> linie = m_datei.schneiden(g.gewNr, a.von, a.bis);

        OGRFeatureUniquePtr f(OGRFeature::CreateFeature(m_abschnitte->GetLayerDefn()));
        kopfSetzen(*f, kopf, a.von, a.bis);
        const double werte[] = {a.gesamt, a.hp[0], a.hp[1], a.hp[2], a.hp[3], a.hp[4], a.hp[5],
                                a.sohle, a.uferLinks, a.uferRechts, a.landLinks, a.landRechts};
        for (size_t k = 0; k < std::size(kWertfelder); ++k) {
            f->SetField(kWertfelder[k].name, werte[k]);
            f->SetField(kWertfelder[k].klasse, int_strgindex(werte[k]));
        }
        // An invalid date leaves DATUM null and is left out of the date range.
        if (a.datum.isValid())
            f->SetField("DATUM", a.datum.year(), a.datum.month(), a.datum.day());
        f->SetField("FOTOS", a.fotos);
        if (a.datum.isValid()) {
            if (!erstesDatum.isValid() || a.datum < erstesDatum)
                erstesDatum = a.datum;
            if (!letztesDatum.isValid() || a.datum > letztesDatum)
                letztesDatum = a.datum;
        }
        if (linie) {
            f->SetGeometry(linie.get());
            stuecke.addGeometry(linie.get());
        }
        if (m_abschnitte->CreateFeature(f.get()) != OGRERR_NONE)
            throw Schreibfehler(QStringLiteral("Ein Abschnitt von %1 kann nicht geschrieben werden.").arg(g.gewNr));
        ++m_e.abschnitte;

        // BAND is the 1-based place in the selection. The value is taken from b.werte indexed by
        // the band code itself.
        for (int n = 0; n < m_o.baender.size(); ++n) {
            const int code = m_o.baender[n];
            const double wert = b.werte[size_t(code)];
            OGRFeatureUniquePtr bf(OGRFeature::CreateFeature(m_baender->GetLayerDefn()));
            kopfSetzen(*bf, kopf, a.von, a.bis);
            bf->SetField("BAND", n + 1);
            bf->SetField("CODE", code);
            bf->SetField("BEZEICHNUNG", BandCodes::fileLabel(code).toUtf8().constData());
            bf->SetField("POSITION", m_positionen[n]);
            bf->SetField("WERT", wert);
            bf->SetField("KLASSE", int_strgindex(wert));
            if (linie)
                bf->SetGeometry(linie.get());
            if (m_baender->CreateFeature(bf.get()) != OGRERR_NONE)
                throw Schreibfehler(QStringLiteral("Ein Band von %1 kann nicht geschrieben werden.").arg(g.gewNr));
            ++m_e.baender;
        }
    }

    // A water body without any piece of line has no place on a map sheet.
    if (m_gewaesser && !stuecke.IsEmpty()) {
        OGRFeatureUniquePtr f(OGRFeature::CreateFeature(m_gewaesser->GetLayerDefn()));
        // The water body's feature spans from the first row's VON to the last row's BIS.
        kopfSetzen(*f, kopf, zeilen.front().von, zeilen.back().bis);
        f->SetField("ABSCHNITTE", int(zeilen.size()));
        if (erstesDatum.isValid()) {
            f->SetField("DATUM_VON", erstesDatum.year(), erstesDatum.month(), erstesDatum.day());
            f->SetField("DATUM_BIS", letztesDatum.year(), letztesDatum.month(), letztesDatum.day());
        }
        f->SetGeometry(&stuecke);
        if (m_gewaesser->CreateFeature(f.get()) != OGRERR_NONE)
            throw Schreibfehler(QStringLiteral("Das Gewässer %1 kann nicht geschrieben werden.").arg(g.gewNr));
    }
}

} // namespace

GeoPaketErgebnis GeoPaketExport::schreiben(TRAVODB_DataModule &dm, const GeoPaketOptionen &optionen,
                                           const GeoPaketFortschritt &fortschritt)
{
    // A fresh Schreiber for each call, so no state carries over between exports.
    return Schreiber(optionen, fortschritt, dm).laufen();
}

QString GeoPaketExport::netzOptionenPruefen(const QString &netz, const QString &gewNrFeld, const QString &richtungText,
                                            StationsRichtung &richtung)
{
    // Without a network, the other two options must stay empty; an empty return means the options
    // are valid.
    if (netz.isEmpty())
        return gewNrFeld.isEmpty() && richtungText.isEmpty() ? QString()
                                                              : QStringLiteral("--gewnr-feld und --richtung gelten nur mit --netz.");
    // Case-sensitive; richtung is only assigned for "anfang" or "ende".
    if (richtungText == QLatin1String("anfang"))
        richtung = StationsRichtung::Anfang;
    else if (richtungText == QLatin1String("ende"))
        richtung = StationsRichtung::Ende;
    else
        return QStringLiteral("Mit --netz muss --richtung anfang oder --richtung ende angegeben werden.");
    if (gewNrFeld.isEmpty())
        return QStringLiteral("Mit --netz muss --gewnr-feld NAME angegeben werden.");
    return QString();
}

std::optional<QList<int>> GeoPaketExport::presetBaender(int preset)
{
    // Presets are numbered from 1 to count; a user-defined preset has no fixed codes, so it yields
    // none.
    if (preset < 1 || preset > BandPreset::count)
        return std::nullopt;
    const BandPreset &p = BandPreset::preset(preset);
    if (p.isUserDefined())
        return std::nullopt;
    return p.codes;
}

std::optional<QList<int>> GeoPaketExport::baenderAusText(const QString &text, QString &fehler)
{
    QList<int> codes;
    // Empty parts are skipped and each part is trimmed: "3,, 5 " gives {3, 5}. The first invalid
    // part ends the parse with its text in fehler.
    for (const QString &teil : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int code = teil.trimmed().toInt(&ok);
        if (!ok || !BandCodes::isUsed(code)) {
            fehler = QStringLiteral("\"%1\" ist kein Bandcode (1 bis 20, 41 bis 70).").arg(teil.trimmed());
            return std::nullopt;
        }
        codes << code;
    }
    // Between 1 and maxBands codes; duplicates are kept.
    if (codes.isEmpty() || codes.size() > BandCodes::maxBands) {
        fehler = QStringLiteral("Es sind 1 bis %1 Bandcodes anzugeben.").arg(BandCodes::maxBands);
        return std::nullopt;
    }
    return codes;
}
