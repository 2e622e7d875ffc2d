#pragma once

#include "core/store/ravodb_datamodule.h"

#include <QString>

// A session on a fresh database with schema and catalogue, installed as the
// process's session the way strgstart leaves it; closed again on destruction.
class SessionFixture
{
public:
    SessionFixture();
    ~SessionFixture();
    SessionFixture(const SessionFixture &) = delete;
    SessionFixture &operator=(const SessionFixture &) = delete;

    TRAVODB_DataModule &dm();
    const QString &path() const { return m_path; }

    // The demo water body "583412" Mühlenbach with 12 current sections every
    // 100 m, and archive 2006 ("Archiv 2006") holding 5 of its sections every 250 m.
    void demoGewaesser();
    // A section row without single values and without results.
    int leererAbschnitt(const QString &gewNr, int von, int bis, int histKey = -1);
    void historieEinfuegen(int histKey, const QString &beschreibung);
    void gewaesserEinfuegen(const QString &gewNr, const QString &name);
    void sql(const QString &statement);

private:
    QString m_path;
};
