#pragma once

#include <QString>

class Database;

// "Szenario anlegen": the current sections of a water body with all their
// single values become a new archive version. The surveyor edits it like
// any archive (the changed entries are the planned measures) and compares
// it with the current data.
class Szenario
{
public:
    explicit Szenario(Database &db) : m_db(db) {}

    // Copies in one transaction: everything or nothing. An empty description
    // becomes "Szenario <GEWNR>". False with the German reason in fehler().
    bool anlegen(const QString &gewNr, int histKey, const QString &beschreibung);

    const QString &fehler() const { return m_fehler; }
    int kopierteAbschnitte() const { return m_anzahl; }

private:
    Database &m_db;
    QString m_fehler;
    int m_anzahl = 0;
};
