// The data module's operations for the workbench: lists, header records, the
// save of a section as one unit, cloning, archive copies and rights rows.
#include "core/store/ravodb_datamodule.h"

#include "core/db/fehlertexte.h"
#include "core/store/sitzungen.h"

namespace {

const QString kGewNr = QStringLiteral("GEWNR");
const QString kArchiv = QStringLiteral("HISTKEYPARAM");

} // namespace

// Records the failure's text and kind for the caller and always answers false, so a catch block
// can end a bool operation with return fehlerMerken(e). A lost connection is checked first, then a
// missing privilege; anything else is a lock conflict or a general database failure.
bool TRAVODB_DataModule::fehlerMerken(const DbError &e)
{
    m_letzterFehler = e.message();
    if (e.isConnectionLost()) {
        m_fehlerArt = FehlerArt::Verbindung;
        // Nothing of an open transaction survives; the next call attaches again.
        RAVODB_Database.reconnect();
    } else if (e.isPermissionDenied()) {
        m_fehlerArt = FehlerArt::KeinRecht;
        // The engine's text names the table; the general German text is replaced by this one.
        const QString grund = QStringLiteral("Der Datenbankserver verweigert die Änderung: Ihnen fehlt das Recht dazu.");
        // With no engine text, the user sees the German reason, then the driver's message on a new
        // line ('\r'). Otherwise MitTechnischerAngabe combines the reason with the engine's text.
        m_letzterFehler = e.engineText().isEmpty() ? grund + QLatin1Char('\r') + e.message()
                                                   : MitTechnischerAngabe(grund, e.engineText());
    } else {
        m_fehlerArt = e.isLockConflict() ? FehlerArt::Sperre : FehlerArt::Datenbank;
        // Who holds it, as far as the server lets the user see.
        if (m_fehlerArt == FehlerArt::Sperre) {
            const QString wer = Sitzungen::sperrHinweis(RAVODB_Database);
            // The holder's text is appended only when the server shows one, so an empty answer
            // adds no blank line.
            if (!wer.isEmpty())
                m_letzterFehler += QLatin1Char('\r') + wer;
        }
    }
    return false;
}

// Each list read opens its statement and hands the DataSet to the caller. A DbError becomes the
// recorded failure and false, leaving the output as it was.
bool TRAVODB_DataModule::GewaesserListeLesen(DataSet &liste)
{
    try {
        liste = gskSelectGewQuery.open();
        return true;
    } catch (const DbError &e) {
        return fehlerMerken(e);
    }
}

bool TRAVODB_DataModule::AbschnittListeLesen(const QString &gewNr, int archiv, DataSet &liste)
{
    try {
        gskSelectGewPartsQuery.setParam(kGewNr, gewNr);
        gskSelectGewPartsQuery.setParam(kArchiv, archiv);
        liste = gskSelectGewPartsQuery.open();
        return true;
    } catch (const DbError &e) {
        return fehlerMerken(e);
    }
}

bool TRAVODB_DataModule::UebersichtLesen(const QString &gewNr, int archiv, DataSet &liste)
{
    try {
        QueryUebersicht.setParam(kGewNr, gewNr);
        QueryUebersicht.setParam(kArchiv, archiv);
        liste = QueryUebersicht.open();
        return true;
    } catch (const DbError &e) {
        return fehlerMerken(e);
    }
}

// Two statements, one after the other. If the overview statement fails, listenZeile already holds
// the new list row while the call answers false.
bool TRAVODB_DataModule::AbschnittZeilenLesen(int abschnittId, DataSet &listenZeile, DataSet &uebersichtZeile)
{
    try {
        gskAbschnittZeileQuery.setParam(QStringLiteral("ID"), abschnittId);
        listenZeile = gskAbschnittZeileQuery.open();
        gskUebersichtZeileQuery.setParam(QStringLiteral("ID"), abschnittId);
        uebersichtZeile = gskUebersichtZeileQuery.open();
        return true;
    } catch (const DbError &e) {
        return fehlerMerken(e);
    }
}

bool TRAVODB_DataModule::GewaesserZeileLesen(const QString &gewNr, DataSet &zeile)
{
    try {
        gskGewZeileQuery.setParam(kGewNr, gewNr);
        zeile = gskGewZeileQuery.open();
        return true;
    } catch (const DbError &e) {
        return fehlerMerken(e);
    }
}

bool TRAVODB_DataModule::ArchivSchluesselLesen(DataSet &liste)
{
    try {
        liste = gskQuerySelectUsedHistKey.open();
        return true;
    } catch (const DbError &e) {
        return fehlerMerken(e);
    }
}

bool TRAVODB_DataModule::AbschnittWerteLesen(int abschnittId, std::vector<typGsgkSulgGelesen> &zeilen, int &version)
{
    try {
        zeilen = SulgZeilenLaden(abschnittId);
        // A non-positive key is not sent to the server: it gives -1, the same as a section that is
        // gone. For example, 0 gives -1.
        version = abschnittId > 0 ? AbschnittVersion(abschnittId) : -1;
        return true;
    } catch (const DbError &e) {
        // On failure both outputs are reset, so a caller never gets values without their version
        // or the reverse.
        zeilen.clear();
        version = -1;
        return fehlerMerken(e);
    }
}

namespace {

// One header statement in a transaction of its own, after the check of
// the row it writes (false from the check: nothing written).
template<typename Pruefen, typename Binden>
bool kopfSchreiben(Database &db, SqlQuery &query, Pruefen pruefen, Binden binden)
{
    // The check runs inside the transaction, so a check that locks the row keeps it locked through
    // the write. Returning false or throwing before the commit leaves the transaction uncommitted,
    // and nothing is written.
    ScopedTransaction t(db);
    if (!pruefen())
        return false;
    binden(query);
    query.execute();
    t.commit();
    return true;
}

// Inserts have no loaded row to compare, so their check always passes.
const auto ohnePruefung = [] { return true; };

} // namespace

bool TRAVODB_DataModule::GewaesserAnlegen(const typGsgkAbschnittStruc &rec)
{
    if (schreibenVerweigert())
        return false;
    try {
        // The struct part 1 is StrucTeil::Gewaesser; the section writes below pass 2,
        // StrucTeil::Abschnitt.
        return kopfSchreiben(RAVODB_Database, gskGewINSERTQuery, ohnePruefung,
                             [&](SqlQuery &q) { AbschnittStrucSetzen(1, rec, q); });
    } catch (const DbError &e) {
        return fehlerMerken(e);
    }
}

bool TRAVODB_DataModule::GewaesserAendern(const typGsgkAbschnittStruc &rec, GeladeneVersion geladen)
{
    if (schreibenVerweigert())
        return false;
    try {
        // With an empty geladen the check does not compare versions, which the header describes as
        // the user's choice to overwrite.
        return kopfSchreiben(
            RAVODB_Database, gskGewUPDATEQuery, [&] { return gewaesserStandPruefen(rec.GewNr, geladen); },
            [&](SqlQuery &q) { AbschnittStrucSetzen(1, rec, q); });
    } catch (const DbError &e) {
        return fehlerMerken(e);
    }
}

bool TRAVODB_DataModule::AbschnittAnlegen(const typGsgkAbschnittStruc &rec)
{
    if (schreibenVerweigert())
        return false;
    try {
        return kopfSchreiben(RAVODB_Database, gskGewAbschnittINSERTQuery, ohnePruefung,
                             [&](SqlQuery &q) { AbschnittStrucSetzen(2, rec, q); });
    } catch (const DbError &e) {
        return fehlerMerken(e);
    }
}

bool TRAVODB_DataModule::AbschnittAendern(const typGsgkAbschnittStruc &rec, GeladeneVersion geladen)
{
    if (schreibenVerweigert())
        return false;
    try {
        return kopfSchreiben(
            RAVODB_Database, gskGewAbschnittUPDATEQuery, [&] { return abschnittStandPruefen(rec.AbschnittId, geladen); },
            [&](SqlQuery &q) { AbschnittStrucSetzen(2, rec, q); });
    } catch (const DbError &e) {
        return fehlerMerken(e);
    }
}

bool TRAVODB_DataModule::GewaesserHauptDatenSchreiben(const QString &gewNr, const typGewaesserHauptDaten &d,
                                                      GeladeneVersion geladen, int *neueVersion)
{
    if (schreibenVerweigert())
        return false;
    try {
        const bool ok = kopfSchreiben(RAVODB_Database, gskGewTypUPDATEQuery, [&] { return gewaesserStandPruefen(gewNr, geladen); },
                                      [&](SqlQuery &q) {
            q.setParam(QStringLiteral("LAGELINKS"), d.LageLinks);
            q.setParam(QStringLiteral("LAGERECHTS"), d.LageRechts);
            q.setParam(QStringLiteral("NUTZUNG"), d.Nutzung);
            q.setParam(QStringLiteral("GROESSENKL"), d.Groessenklasse);
            q.setParam(QStringLiteral("GEWTYP"), d.Gewaessertyp);
            // An invalid (unset) date is stored as NULL instead of a date.
            q.setParam(QStringLiteral("DATUMERHBG"), d.Erhebungsdatum.isValid() ? QVariant(d.Erhebungsdatum) : QVariant());
            q.setParam(QStringLiteral("TKBLATTNR"), d.TkBlatt);
            // The pipe flag is stored as the integer 1 or 0.
            q.setParam(QStringLiteral("RDL"), d.Verrohrt ? 1 : 0);
            q.setParam(QStringLiteral("ERGAENZALLG"), d.ErgaenzAllg);
            q.setParam(QStringLiteral("ERGAENZPOT"), d.ErgaenzPot);
            q.setParam(QStringLiteral("POTENTIAL"), d.Potential);
            q.setParam(kGewNr, gewNr);
        });
        // The new version is read only when the caller passes a pointer, after the commit.
        if (ok && neueVersion)
            *neueVersion = GewaesserVersion(gewNr);
        return ok;
    } catch (const DbError &e) {
        return fehlerMerken(e);
    }
}

SpeicherStatus TRAVODB_DataModule::AbschnittSpeichern(int abschnittId, int geladeneVersion, bool versionPruefen,
                                                      AbschnittAuswertung &auswertung, const QString &ergaenzPot,
                                                      int potential, int &neueVersion)
{
    if (schreibenVerweigert())
        return SpeicherStatus::Fehler;
    // The lists are collected before writing, because the catch below sets them back to changed. A
    // failed save can then be repeated with the same entries.
    std::vector<clAbschnWertFooList *> geaendert;
    for (clAbschnWertFooList *liste : auswertung.listen())
        if (liste->isModified())
            geaendert.push_back(liste);
    try {
        ScopedTransaction t(RAVODB_Database);
        // Checked under the row lock, which holds until the commit: nobody
        // saves the section between the check and the write.
        if (!abschnittStandPruefen(abschnittId, versionPruefen ? GeladeneVersion(geladeneVersion) : GeladeneVersion())) {
            // The check reports its reason in m_fehlerArt. Geloescht maps to
            // SpeicherStatus::Geloescht; any other refusal counts as saved by someone else.
            const FehlerArt art = m_fehlerArt;
            return art == FehlerArt::Geloescht ? SpeicherStatus::Geloescht : SpeicherStatus::FremdGespeichert;
        }
        // Both writers answer false with m_letzterFehler set. Rethrowing sends them into the one
        // catch, which restores the list flags and leaves the transaction uncommitted.
        if (!auswertung.WerteSpeichern(*this))
            throw DbError(m_letzterFehler);
        // The evaluation runs after the values are written and inside the same transaction, so the
        // stored results match the stored values.
        auswertung.GesamtAuswerten();
        if (!ErgebnisseSpeichern(abschnittId, auswertung.AbschnittErgebnisse(), ergaenzPot, potential))
            throw DbError(m_letzterFehler);
        t.commit();
    } catch (const DbError &e) {
        // Nothing was written: the lists keep their entries and stay changed.
        for (clAbschnWertFooList *liste : geaendert)
            liste->setModified(true);
        fehlerMerken(e);
        return SpeicherStatus::Fehler;
    }
    try {
        // This read comes after the commit, so its failure cannot undo the save. It gives -1 and
        // the call still reports Gespeichert.
        neueVersion = AbschnittVersion(abschnittId);
    } catch (const DbError &) {
        neueVersion = -1;
    }
    return SpeicherStatus::Gespeichert;
}

// Copies the section row with ID replaced by neuId, then all its single values with GEWPARTID
// replaced by neuId. It has no transaction of its own; callers wrap it in theirs.
void TRAVODB_DataModule::kopieAnlegen(int quelleId, int neuId)
{
    ZeilenKopieren(QStringLiteral("GSKGEWPARTS"), QStringLiteral("GSKGEWPARTS"), QStringLiteral("ID"), neuId,
                   QStringLiteral("SELECT * FROM GSKGEWPARTS WHERE ID = :ID"), {{QStringLiteral("ID"), quelleId}});
    ZeilenKopieren(QStringLiteral("GSKDATENSULG"), QStringLiteral("GSKDATENSULG"), QStringLiteral("GEWPARTID"), neuId,
                   QStringLiteral("SELECT * FROM GSKDATENSULG WHERE GEWPARTID = :QUELLE"),
                   {{QStringLiteral("QUELLE"), quelleId}});
}

int TRAVODB_DataModule::AbschnittKlonen(int quelleId)
{
    if (schreibenVerweigert())
        return -1;
    try {
        // The new key is fetched before the transaction starts. Any failure answers -1 in place of
        // a key.
        const int neu = NeueAbschnittId();
        ScopedTransaction t(RAVODB_Database);
        kopieAnlegen(quelleId, neu);
        t.commit();
        return neu;
    } catch (const DbError &e) {
        fehlerMerken(e);
        return -1;
    }
}

bool TRAVODB_DataModule::AbschnitteInArchivKopieren(const QList<int> &ids, int archiv, int *letzteKopie,
                                                    const QHash<int, int> &geladen)
{
    if (schreibenVerweigert())
        return false;
    try {
        ScopedTransaction t(RAVODB_Database);
        // Every section checked (and locked) before anything is written.
        for (int id : ids) {
            const auto version = geladen.constFind(id);
            // A section without an entry in geladen is checked without comparing versions.
            if (!abschnittStandPruefen(id, version == geladen.constEnd() ? GeladeneVersion() : GeladeneVersion(*version)))
                return false;
        }
        // Stays -1 when ids is empty; the call then answers true and reports -1 as the last copy.
        int kopie = -1;
        for (int id : ids) {
            // The copy gets a fresh key and stays in the current data. The original row keeps its
            // key and is moved into the archive by setting its HISTKEY.
            kopie = NeueAbschnittId();
            kopieAnlegen(id, kopie);
            gskGewAbschArchivUpdateQuery.setParam(QStringLiteral("HISTKEY"), archiv);
            gskGewAbschArchivUpdateQuery.setParam(QStringLiteral("ID"), id);
            gskGewAbschArchivUpdateQuery.execute();
        }
        t.commit();
        if (letzteKopie)
            *letzteKopie = kopie;
        return true;
    } catch (const DbError &e) {
        return fehlerMerken(e);
    }
}

// The order is part of the contract: RechteLesen and RechteAnlegen map list positions to these
// columns. For example, position 4 is W_GEWRECHTE.
const QStringList &TRAVODB_DataModule::rechteSpalten()
{
    static const QStringList spalten{QStringLiteral("V_KATASTER"), QStringLiteral("V_UNTHLTG"),   QStringLiteral("W_KATASTER"),
                                     QStringLiteral("W_UNTHLTG"),  QStringLiteral("W_GEWRECHTE"), QStringLiteral("W_GIS1"),
                                     QStringLiteral("W_GIS2"),     QStringLiteral("W_GIS3"),      QStringLiteral("W_SYSDATEN")};
    return spalten;
}

bool TRAVODB_DataModule::RechteLesen(const QString &name, QStringList &werte)
{
    werte.clear();
    try {
        RAVORechteSelectQuery.setParam(QStringLiteral("NAME"), name);
        const DataSet zeile = RAVORechteSelectQuery.open();
        // With no row for the name, werte stays empty and the call still answers true. An empty
        // list means "no rights row", not a failure.
        if (!zeile.isEmpty())
            for (const QString &spalte : rechteSpalten())
                werte << zeile.fieldString(spalte);
        return true;
    } catch (const DbError &e) {
        return fehlerMerken(e);
    }
}

bool TRAVODB_DataModule::RechteAnlegen(const QString &name, const QStringList &werte)
{
    try {
        return kopfSchreiben(RAVODB_Database, RAVORechteInsertQuery, ohnePruefung, [&](SqlQuery &q) {
            q.setParam(QStringLiteral("NAME"), name);
            // Positions missing from werte default to "N". For example, three values fill the
            // first three flags, and the other six get "N".
            for (int f = 0; f < rechteSpalten().size(); ++f)
                q.setParam(rechteSpalten().at(f), werte.value(f, QStringLiteral("N")));
        });
    } catch (const DbError &e) {
        return fehlerMerken(e);
    }
}

bool TRAVODB_DataModule::EigeneRechteAnlegen(const QString &name)
{
    // Starts from a cleared failure state. The procedure decides what this user may create, so the
    // write right is not checked here.
    fehlerZuruecksetzen();
    try {
        SqlQuery q(RAVODB_Database, QStringLiteral("EXECUTE PROCEDURE P_RECHTE_ANLEGEN(:NAME)"));
        q.setParam(QStringLiteral("NAME"), name);
        q.execute();
        return true;
    } catch (const DbError &e) {
        return fehlerMerken(e);
    }
}

QStringList TRAVODB_DataModule::BearbeiterLesen()
{
    QStringList namen;
    // Both 'J' and 'j' count as granting editing. A DbError is not caught here and reaches the
    // caller.
    SqlQuery q(RAVODB_Database, QStringLiteral("SELECT NAME FROM RECHTE WHERE W_GEWRECHTE IN ('J', 'j') ORDER BY NAME"));
    const DataSet zeilen = q.open();
    for (int i = 0; i < zeilen.recordCount(); ++i)
        namen << zeilen.value(i, 0).toString();
    return namen;
}
