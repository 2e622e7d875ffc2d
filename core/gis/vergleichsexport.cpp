/*
 * Writes a section comparison into a new GeoPackage as a single line layer named "vergleich", with
 * a QGIS default style keyed on the SCHRITTE field. VergleichSchreiber::laufen first groups the
 * matched rows and the unmatched sections by water body number. It then creates the file, layer,
 * fields and style row, and writes every group inside one transaction. Each feature is built by
 * neu (keys and geometry cut from the network), filled by zeileSchreiben or ohnePartnerSchreiben,
 * and stored by einfuegen. Every exit, whether success, error or cancel, goes through ergebnis()
 * so the file's report is always copied into the result.
 */
#include "core/gis/geopaketdatei.h"
#include "core/gis/geopaketexport.h"
#include "core/gis/qgisstil.h"
#include "core/pruefung/vergleich.h"

#include <map>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace {

const char *const kVergleich = "vergleich";

// Builds the per-part field name, e.g. n = 3, art "KL_VORHER" gives "HP3_KL_VORHER". It returns a
// QByteArray so that constData() stays valid for the whole call that uses it.
QByteArray hpFeld(int n, const char *art)
{
    return QStringLiteral("HP%1_%2").arg(n).arg(QLatin1String(art)).toUtf8();
}

// A width of 0, the default, leaves the field width unspecified. Any failure throws, which laufen
// catches and turns into a discarded file.
void feldAnlegen(OGRLayer &layer, const char *name, OGRFieldType typ, int breite = 0)
{
    OGRFieldDefn feld(name, typ);
    feld.SetWidth(breite);
    if (layer.CreateField(&feld) != OGRERR_NONE)
        throw GeoPaketFehler(QStringLiteral("Das Feld %1 kann nicht angelegt werden.").arg(QString::fromUtf8(name)));
}

// These names must match the ones set in neu, zeileSchreiben and werteSetzen, and SCHRITTE must
// match the field given to the QGIS style. Each of the six parts adds four fields.
void layerFelderAnlegen(OGRLayer &l)
{
    feldAnlegen(l, "GEWNR", OFTString, 50);
    feldAnlegen(l, "ABSCHNITT", OFTInteger);
    feldAnlegen(l, "VON", OFTInteger);
    feldAnlegen(l, "BIS", OFTInteger);
    feldAnlegen(l, "VORHER", OFTString);
    feldAnlegen(l, "VORHER_ABSCHNITTE", OFTString);
    feldAnlegen(l, "ZUORDNUNG", OFTString, 30);
    feldAnlegen(l, "ARCHIV_VORHER", OFTInteger);
    feldAnlegen(l, "ARCHIV_NACHHER", OFTInteger);
    feldAnlegen(l, "GESAMT_VORHER", OFTReal);
    feldAnlegen(l, "KL_VORHER", OFTInteger);
    feldAnlegen(l, "GESAMT_NACHHER", OFTReal);
    feldAnlegen(l, "KL_NACHHER", OFTInteger);
    feldAnlegen(l, "DIFFERENZ", OFTReal);
    feldAnlegen(l, "AENDERUNG", OFTString, 30);
    feldAnlegen(l, "SCHRITTE", OFTInteger);
    for (int n = 1; n <= 6; ++n) {
        feldAnlegen(l, hpFeld(n, "VORHER").constData(), OFTReal);
        feldAnlegen(l, hpFeld(n, "KL_VORHER").constData(), OFTInteger);
        feldAnlegen(l, hpFeld(n, "NACHHER").constData(), OFTReal);
        feldAnlegen(l, hpFeld(n, "KL_NACHHER").constData(), OFTInteger);
    }
}

void setzen(OGRFeature &f, const char *feld, const QString &text)
{
    f.SetField(feld, text.toUtf8().constData());
}

// Fills one side of a row, before or after, with the total, its class and the six part values with
// their classes. w.hp is read at indices 1 to 6.
void werteSetzen(OGRFeature &f, const VergleichWerte &w, bool vorher)
{
    const char *seite = vorher ? "VORHER" : "NACHHER";
    f.SetField(vorher ? "GESAMT_VORHER" : "GESAMT_NACHHER", w.gesamt);
    f.SetField(vorher ? "KL_VORHER" : "KL_NACHHER", w.klasse());
    for (int n = 1; n <= 6; ++n) {
        f.SetField(hpFeld(n, seite).constData(), w.hp[size_t(n)]);
        f.SetField(hpFeld(n, vorher ? "KL_VORHER" : "KL_NACHHER").constData(), w.hpKlasse(n));
    }
}

// For example, von 1200 and bis 1850 give "1200 - 1850".
QString stationen(const VergleichAbschnitt &a)
{
    return QStringLiteral("%1 - %2").arg(a.von).arg(a.bis);
}

// The rows of one water body, in the order they are drawn: the sections
// that exist only before lie beneath those of the later version.
struct Gruppe
{
    // These point into the vectors of the VergleichErgebnis, so the result must outlive the
    // writer.
    std::vector<const NichtZugeordnet *> nurVorher;
    std::vector<const VergleichZeile *> zeilen;
    std::vector<const NichtZugeordnet *> nurNachher;
    // Passed to gewaesserPruefen as the number of rows the water body will receive.
    int anzahl() const { return int(nurVorher.size() + zeilen.size() + nurNachher.size()); }
};

// Holds references to its inputs, so it must not outlive them; it is used once through laufen.
class VergleichSchreiber
{
public:
    VergleichSchreiber(const VergleichErgebnis &v, const GeoPaketVergleichOptionen &o, const GeoPaketFortschritt &f)
        : m_v(v), m_o(o), m_fortschritt(f)
    {
    }
    GeoPaketErgebnis laufen();

private:
    OGRFeatureUniquePtr neu(const QString &gewNr, const VergleichAbschnitt &a);
    void einfuegen(OGRFeature &f, const QString &gewNr);
    void zeileSchreiben(const VergleichZeile &z);
    void ohnePartnerSchreiben(const NichtZugeordnet &n, bool vorher);
    // Copies the file's report and its count of rows without geometry into the result, so that
    // every return carries the current state.
    GeoPaketErgebnis &ergebnis()
    {
        m_e.bericht = m_datei.bericht();
        m_e.ohneGeometrie = m_datei.ohneGeometrie();
        return m_e;
    }

    const VergleichErgebnis &m_v;
    const GeoPaketVergleichOptionen &m_o;
    const GeoPaketFortschritt &m_fortschritt;
    GeoPaketErgebnis m_e;
    GeoPaketDatei m_datei;
    OGRLayer *m_layer = nullptr;
};

GeoPaketErgebnis VergleichSchreiber::laufen()
{
    // Preparation runs before grouping, so a failure here leaves no file behind.
    if (!m_datei.vorbereiten(m_o.datei, m_o.netz, m_o.gewNrFeld, m_o.richtung)) {
        m_e.fehler = m_datei.fehler();
        return ergebnis();
    }
    // The map gives fast lookup, but it sorts by number; reihenfolge keeps the order of first
    // appearance instead. Water bodies seen in zeilen come first, then those found only in
    // nurVorher, then those found only in nurNachher.
    std::vector<QString> reihenfolge;
    std::map<QString, Gruppe> gruppen;
    const auto gruppe = [&](const QString &gewNr) -> Gruppe & {
        auto [it, neu] = gruppen.try_emplace(gewNr);
        if (neu)
            reihenfolge.push_back(gewNr);
        return it->second;
    };
    for (const VergleichZeile &z : m_v.zeilen)
        gruppe(z.gewNr).zeilen.push_back(&z);
    for (const NichtZugeordnet &n : m_v.nurVorher)
        gruppe(n.gewNr).nurVorher.push_back(&n);
    for (const NichtZugeordnet &n : m_v.nurNachher)
        gruppe(n.gewNr).nurNachher.push_back(&n);
    // The check runs before anlegen, so an empty comparison never creates or replaces the file.
    if (reihenfolge.empty()) {
        m_e.fehler = QStringLiteral("Der Vergleich enthält keine Abschnitte; %1 wurde nicht geschrieben.").arg(m_o.datei);
        return ergebnis();
    }

    try {
        if (!m_datei.anlegen()) {
            m_e.fehler = m_datei.fehler();
            return ergebnis();
        }
        // Collects GDAL's messages; its text becomes the error when starting or committing the
        // transaction fails.
        GdalFehlerSammler sammler;
        m_layer = m_datei.layerAnlegen(kVergleich);
        layerFelderAnlegen(*m_layer);
        QString fehler;
        if (!QgisStil::eintragen(m_datei.dataset(), QString::fromLatin1(kVergleich), m_datei.geometrieSpalte(),
                                 QStringLiteral("Vergleich der Strukturgüte"), QgisStil::vergleichQml(QStringLiteral("SCHRITTE")),
                                 fehler))
            throw GeoPaketFehler(QStringLiteral("Der QGIS-Stil kann nicht gespeichert werden: %1").arg(fehler));
        // All features go into one transaction, so a cancel or an error can discard the whole
        // write.
        if (m_datei.dataset().StartTransaction() != OGRERR_NONE)
            throw GeoPaketFehler(sammler.text());
        const int gesamt = int(reihenfolge.size());
        for (int i = 0; i < gesamt; ++i) {
            const QString &gewNr = reihenfolge[size_t(i)];
            // A progress callback that returns false cancels the export. The index i counts the
            // water bodies already finished.
            if (m_fortschritt && !m_fortschritt(i, gesamt, QStringLiteral("Gewässer %1").arg(gewNr))) {
                m_datei.verwerfen();
                m_e.fehler = QStringLiteral("Der Export wurde abgebrochen; die Datei %1 ist unverändert.").arg(m_o.datei);
                return ergebnis();
            }
            const Gruppe &g = gruppen[gewNr];
            m_datei.gewaesserPruefen(gewNr, QString(), g.anzahl());
            for (const NichtZugeordnet *n : g.nurVorher)
                ohnePartnerSchreiben(*n, true);
            for (const VergleichZeile *z : g.zeilen)
                zeileSchreiben(*z);
            for (const NichtZugeordnet *n : g.nurNachher)
                ohnePartnerSchreiben(*n, false);
            ++m_e.gewaesser;
        }
        // The final progress call, with gesamt of gesamt, is made only after a successful commit.
        if (m_datei.dataset().CommitTransaction() != OGRERR_NONE)
            throw GeoPaketFehler(sammler.text());
        if (m_fortschritt)
            m_fortschritt(gesamt, gesamt, QString());
        if (!m_datei.abschliessen()) {
            m_e.fehler = m_datei.fehler();
            return ergebnis();
        }
    } catch (const std::exception &e) {
        m_datei.verwerfen();
        m_e.fehler = QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: %2")
                         .arg(m_o.datei, QString::fromStdString(e.what()));
        return ergebnis();
    }
    m_e.ok = true;
    return ergebnis();
}

OGRFeatureUniquePtr VergleichSchreiber::neu(const QString &gewNr, const VergleichAbschnitt &a)
{
    // The feature takes its station and id from the section passed in. For a matched row that is
    // the later section.
    OGRFeatureUniquePtr f(OGRFeature::CreateFeature(m_layer->GetLayerDefn()));
    setzen(*f, "GEWNR", gewNr);
    f->SetField("ABSCHNITT", a.id);
    f->SetField("VON", a.von);
    f->SetField("BIS", a.bis);
    // Any negative archive key is stored as -1.
    f->SetField("ARCHIV_VORHER", m_v.histKeyVorher < 0 ? -1 : m_v.histKeyVorher);
    f->SetField("ARCHIV_NACHHER", m_v.histKeyNachher < 0 ? -1 : m_v.histKeyNachher);
    // When no line can be cut for the stations, the feature is stored without geometry.
    // SetGeometry copies the line, so the unique_ptr may free it afterwards.
    if (const std::unique_ptr<OGRLineString> linie = m_datei.schneiden(gewNr, a.von, a.bis))
        f->SetGeometry(linie.get());
    return f;
}

void VergleichSchreiber::einfuegen(OGRFeature &f, const QString &gewNr)
{
    if (m_layer->CreateFeature(&f) != OGRERR_NONE)
        throw GeoPaketFehler(QStringLiteral("Ein Abschnitt von %1 kann nicht geschrieben werden.").arg(gewNr));
    ++m_e.abschnitte;
}

// Lists all earlier sections of the match. For example, predecessors 0–500 (id 7) and 500–900 (id
// 8) give VORHER "0 - 500, 500 - 900" and VORHER_ABSCHNITTE "7, 8".
void VergleichSchreiber::zeileSchreiben(const VergleichZeile &z)
{
    OGRFeatureUniquePtr f = neu(z.gewNr, z.nachher);
    QStringList vorher;
    QStringList ids;
    for (const VergleichAbschnitt &a : z.vorher) {
        vorher << stationen(a);
        ids << QString::number(a.id);
    }
    setzen(*f, "VORHER", vorher.join(QStringLiteral(", ")));
    setzen(*f, "VORHER_ABSCHNITTE", ids.join(QStringLiteral(", ")));
    setzen(*f, "ZUORDNUNG", zuordnungText(z.zuordnung));
    werteSetzen(*f, z.werteVorher, true);
    werteSetzen(*f, z.werteNachher, false);
    const Aenderung a = z.aenderung();
    setzen(*f, "AENDERUNG", aenderungText(a));
    // Without a class on one side there is neither a difference nor a step.
    if (a != Aenderung::NichtVergleichbar) {
        f->SetField("DIFFERENZ", z.differenz());
        f->SetField("SCHRITTE", klassenSchritte(z.klasseVorher(), z.klasseNachher()));
    }
    einfuegen(*f, z.gewNr);
}

// For a section that exists only before, the VORHER fields describe that same section. For a
// section that exists only after, they stay null. SCHRITTE is never set here, so the style draws
// these rows grey.
void VergleichSchreiber::ohnePartnerSchreiben(const NichtZugeordnet &n, bool vorher)
{
    OGRFeatureUniquePtr f = neu(n.gewNr, n.abschnitt);
    if (vorher) {
        setzen(*f, "VORHER", stationen(n.abschnitt));
        setzen(*f, "VORHER_ABSCHNITTE", QString::number(n.abschnitt.id));
    }
    setzen(*f, "ZUORDNUNG", vorher ? QStringLiteral("nur vorher") : QStringLiteral("nur nachher"));
    werteSetzen(*f, n.werte, vorher);
    setzen(*f, "AENDERUNG", QStringLiteral("ohne Partner"));
    einfuegen(*f, n.gewNr);
}

} // namespace

GeoPaketErgebnis GeoPaketExport::vergleichSchreiben(const VergleichErgebnis &vergleich,
                                                    const GeoPaketVergleichOptionen &optionen,
                                                    const GeoPaketFortschritt &fortschritt)
{
    // A fresh writer for each call, so no state carries over between exports.
    return VergleichSchreiber(vergleich, optionen, fortschritt).laufen();
}
