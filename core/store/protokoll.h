#pragma once

#include "core/store/ergebnis.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

class Database;
class TRAVODB_DataModule;

// Reads the change log GSKPROTOKOLL that the database's triggers write, and
// deletes old entries.
class Protokoll
{
public:
    struct Eintrag
    {
        qint64 id = 0;
        QDateTime zeit;
        QString benutzer;
        QString rolle;   // empty when the user worked without a role
        QString tabelle;
        QChar aktion;    // 'I', 'U' or 'D'
        QString schluessel;
        QString gewNr;
        // "SPALTE: alt → neu", one line per changed column.
        QStringList aenderungen;
    };

    struct Filter
    {
        QString gewNr;       // empty: all water bodies (and the entries without one)
        QDateTime seit;      // invalid: from the start
        int hoechstens = 0;  // 0: no limit
    };

    explicit Protokoll(TRAVODB_DataModule &dm);
    explicit Protokoll(Database &db);

    // True when the database has the log (older ones get it by `fluvdb upgrade`).
    Ergebnis<bool> vorhanden();
    // Newest entries first.
    Ergebnis<std::vector<Eintrag>> lesen(const Filter &filter);
    // Deletes the entries older than the given number of days (needs
    // FLUV_VERWALTEN or ownership; the server refuses others). Returns the
    // number deleted.
    Ergebnis<int> aufraeumen(int tage);

    // "Neu", "Geändert", "Gelöscht".
    static QString aktionText(QChar aktion);

private:
    Database &m_db;
};
