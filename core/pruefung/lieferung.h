#pragma once

#include "core/pruefung/pruefung.h"
#include "core/store/lieferpaket.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QMap>
#include <functional>
#include <optional>
#include <vector>

class TRAVODB_DataModule;

// Survey deliveries: the office hands a lot out as a package, the firm
// delivers it back as a package, the office imports it. A package is a fluv
// database (see Lieferpaket); what happens to each of its rows on import is
// decided by comparing three states: the package's, the office's now, and
// the one the office handed out.

enum class LieferAktion { Neu, Ersetzt, Unveraendert, Konflikt, Abgelehnt };

// "neu", "ersetzt", "unverändert", "Konflikt", "abgelehnt".
QString lieferAktionText(LieferAktion aktion);

// The three states of one row as content checksums.
struct LieferVergleich
{
    QByteArray paket;
    bool ausgegeben = false;     // the package knows the row's hand-out state
    QByteArray ausgabe;
    int ausgabeVersion = 0;
    bool imAmt = false;          // the office has the row (by key, or for rows
                                 // made in the field: at the same place)
    QByteArray amt;
    int amtVersion = 0;
};

// Added when the office lacks it and it was never handed out; unchanged when
// package and office agree, or the package left it as handed out; replaced
// when only the package changed it since the hand-out (the office still has
// the handed-out content, whatever its row version says); a conflict otherwise
// (both changed, the office deleted a row the firm changed, or a row made in
// the field meets a different one at the same place). grund gets the
// German reason.
LieferAktion lieferEinordnen(const LieferVergleich &v, QString *grund = nullptr);

// Findings of the acceptance check that make a delivered water body
// unusable: its values or stations are broken, not merely incomplete.
bool befundLehntAb(BefundArt art);

struct LieferPosten
{
    QString gewNr;
    QString gegenstand;         // "Gewässer 100", "Abschnitt 17 (Station 0–100)"
    LieferAktion aktion = LieferAktion::Unveraendert;
    QString grund;
    QStringList unterschiede;   // "SPALTE: Amt → Paket" for conflicts and replacements
};

struct LieferBericht
{
    QString paket;
    Lieferpaket::Kopf kopf;
    QString abgelehnt;          // the whole package was refused, and why
    std::vector<Befund> befunde;
    std::vector<LieferPosten> posten;
    bool ausgefuehrt = false;   // written (not only planned)
    bool abgebrochen = false;

    int anzahl(LieferAktion aktion) const;
    // "2 neu, 1 ersetzt, 140 unverändert, 1 Konflikt, 0 abgelehnt".
    QString zusammenfassung() const;
    // The report as text lines, German; unless alle, without the rows left
    // unchanged (their number is said).
    QStringList zeilen(bool alle = false) const;
    // Whether a row belongs to "nur Konflikte und Änderungen".
    static bool zeigen(LieferAktion aktion);
};

struct EinspielOptionen
{
    // Archive key that keeps the office's state of every replaced section;
    // negative: none.
    int archivSichern = -1;
    // Told (water body, sections done) every 1000 sections of a water body,
    // for progress within a large one.
    std::function<void(const QString &, int)> fortschritt;
};

// The catalogue's names for naming single values in the report.
struct Katalogtexte
{
    QMap<int, QString> listen;     // KURZTEXT by TYPID
    QMap<int, QString> eintraege;  // BESCHREIBUNG by UNIQUEID
};

// The import of a delivery into the office database.
class Einspielung
{
public:
    Einspielung(TRAVODB_DataModule &amt, TRAVODB_DataModule &paket) : m_amt(amt), m_paket(paket) {}

    // Checks the package and decides every row's action; writes nothing.
    Ergebnis<LieferBericht> planen();

    // Imports the package, each water body in one transaction (a refused or
    // failed one leaves the office's unchanged). weiter(done, total, gewNr)
    // is asked before each water body; false stops there. Needs the
    // administrator level. Fails only for failures outside a water body's
    // transaction (and a lost connection).
    Ergebnis<LieferBericht> einspielen(const EinspielOptionen &optionen,
                             const std::function<bool(int, int, const QString &)> &weiter = {});

private:
    Ergebnis<LieferBericht> durchlaufen(bool schreiben, const EinspielOptionen &optionen,
                              const std::function<bool(int, int, const QString &)> &weiter);
    void berichten(LieferBericht &bericht, bool schreiben, const EinspielOptionen &optionen,
                   const std::function<bool(int, int, const QString &)> &weiter);
    std::vector<LieferPosten> gewaesserBearbeiten(const QString &gewNr, int histKey, bool schreiben,
                                                  const EinspielOptionen &optionen);

    const Katalogtexte &katalogtexte();

    TRAVODB_DataModule &m_amt;
    TRAVODB_DataModule &m_paket;
    std::optional<Katalogtexte> m_katalog;
};

struct PaketOptionen
{
    QStringList gewNrs;   // empty: every water body of the source
    int histKey = -1;     // version of the sections (negative: current data)
    bool ausgabe = false; // hand-out: record the source's states
};

// Writes the lot of quelle into ziel, a freshly created empty database:
// schema, the source's catalogue, the lot, the package tables. A hand-out
// records the source's row states; a delivery carries over those of a
// handed-out source. Returns the number of sections written; refuses an
// unknown water body or a source without schema. The lot streams through
// (memory does not grow with it); fortschritt(gewNr, sections written so far)
// is told after every 1000 sections and at the end of each water body. After
// a failure ziel is half filled (its change log and some indexes off): remove it.
Ergebnis<int> paketSchreiben(TRAVODB_DataModule &quelle, TRAVODB_DataModule &ziel, const PaketOptionen &optionen,
                   const std::function<void(const QString &, int)> &fortschritt = {});

// Sheet "Einspielung" (one row a item) and sheet "Befunde". False with
// fehler set when the file cannot be written.
bool LieferberichtArbeitsmappeSchreiben(const QString &datei, const LieferBericht &bericht, QString *fehler = nullptr);
