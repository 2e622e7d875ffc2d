#pragma once

#include "core/store/ergebnis.h"

#include <QVariant>
#include <array>
#include <memory>
#include <vector>

class Database;
class TRAVODB_DataModule;

// The archive table GSKHISTORY as the archive dialog edits it, with the
// statements that look up and delete the sections of an archive.
class HistoryTable
{
public:
    // The columns in table order; the row version follows them in a row, not
    // shown, to check a write against.
    enum Column { ColHistKey, ColBeschreibung, ColDatum, ColBemerkung, ColAktiv, ColumnCount, ColRowVersion = ColumnCount };
    using Row = std::array<QVariant, ColumnCount + 1>;
    // What a write checked against the loaded state came to.
    enum class Stand { Geschrieben, Geaendert, Geloescht };
    // The archive's sections as the user was asked about them: key and row version.
    using Abschnitte = std::vector<std::pair<int, int>>;

    static QString columnName(int column);

    explicit HistoryTable(TRAVODB_DataModule &dm);
    explicit HistoryTable(Database &db);
    ~HistoryTable();
    HistoryTable(const HistoryTable &) = delete;
    HistoryTable &operator=(const HistoryTable &) = delete;

    // All rows ordered by HISTKEY.
    Ergebnis<std::vector<Row>> alleZeilen();
    // One row as stored (AKTIV freshly computed); all columns invalid when missing.
    Ergebnis<Row> zeileLesen(const QVariant &histKey);

    // Single statements with their own commit.
    Ergebnis<void> einfuegen(const Row &row);
    // Checked against the row's version as loaded (ColRowVersion) unless
    // versionPruefen is false; nothing is written when another user changed
    // or deleted the row since.
    Ergebnis<Stand> aendern(const QVariant &alterSchluessel, const Row &row, bool versionPruefen = true);

    // True when any section row carries the key.
    Ergebnis<bool> archivBenutzt(const QVariant &histKey);
    // The sections carrying the key now.
    Ergebnis<Abschnitte> abschnitte(const QVariant &histKey);
    // Deletes the given sections of the archive (their single values follow
    // by the schema's cascade) and then the archive row, in one transaction.
    // Stand::Geaendert with nothing changed when the archive's sections are no
    // longer exactly those (one changed, gone or added by another user).
    // Nothing is changed on a failure either.
    Ergebnis<Stand> loeschen(const QVariant &histKey, const Abschnitte &abschnitte);
    // German texts for a refused write of the archive definition, and for a
    // delete refused because its sections are no longer those asked about.
    static QString standText(Stand stand, const QVariant &histKey);
    static QString abschnitteGeaendertText(const QVariant &histKey);

private:
    Row zeileHolen(const QVariant &histKey);
    bool benutzt(const QVariant &histKey);

    struct Anweisungen;
    Database &m_db;
    std::unique_ptr<Anweisungen> m_q;
};
