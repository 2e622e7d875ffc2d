#include "core/store/stapeleinfuegung.h"

#include "core/db/database.h"
#include "core/db/dberror.h"
#include "core/db/sqlquery.h"

#include <map>

namespace {

// One statement per row costs the engine a request start and a savepoint
// each; a block of rows shares them. Blocks come in powers of two, so that
// any remainder goes in with at most a handful of prepared statements.
constexpr int kHoechstensZeilen = 128;
// The engine's message for one statement stays well below its limits.
constexpr int kHoechstensParameter = 1024;
// Texts and photos: a block holds at most about this much before it goes.
constexpr qint64 kHoechstensBytes = 4 * 1024 * 1024;

qint64 groesse(const QVariant &wert)
{
    switch (wert.typeId()) {
    case QMetaType::QString: return 2 * qint64(wert.toString().size());
    case QMetaType::QByteArray: return wert.toByteArray().size();
    default: return 8;
    }
}

} // namespace

struct Stapeleinfuegung::Bloecke
{
    std::map<int, std::unique_ptr<SqlQuery>> nachZeilen;
};

Stapeleinfuegung::Stapeleinfuegung(Database &db, const QString &tabelle, const QStringList &spalten)
    : m_db(db), m_tabelle(tabelle), m_spalten(spalten), m_bloecke(std::make_unique<Bloecke>())
{
    const int proZeile = std::max<int>(1, int(spalten.size()));
    while (m_zeilenJeBlock * 2 <= kHoechstensZeilen && m_zeilenJeBlock * 2 * proZeile <= kHoechstensParameter)
        m_zeilenJeBlock *= 2;
    m_offen.reserve(size_t(m_zeilenJeBlock));
}

Stapeleinfuegung::~Stapeleinfuegung() = default;

SqlQuery &Stapeleinfuegung::anweisung(int zeilen)
{
    std::unique_ptr<SqlQuery> &q = m_bloecke->nachZeilen[zeilen];
    if (q)
        return *q;
    const QString spaltenListe = m_spalten.join(QStringLiteral(", "));
    if (zeilen == 1) {
        QStringList parameter;
        for (qsizetype s = 0; s < m_spalten.size(); ++s)
            parameter << QStringLiteral(":S%1").arg(s);
        q = std::make_unique<SqlQuery>(m_db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                 .arg(m_tabelle, spaltenListe, parameter.join(QStringLiteral(", "))));
        return *q;
    }
    // The block's input parameters are the statement's parameters (":Z0S0"
    // marks one); inside the block a quoted name refers to the variable.
    QStringList eingaben;
    QStringList einfuegen;
    for (int z = 0; z < zeilen; ++z) {
        QStringList werte;
        for (qsizetype s = 0; s < m_spalten.size(); ++s) {
            const QString name = QStringLiteral("Z%1S%2").arg(z).arg(s);
            eingaben << QStringLiteral("%1 TYPE OF COLUMN %2.%3 = :%1").arg(name, m_tabelle, m_spalten[s]);
            werte << QStringLiteral(":\"%1\"").arg(name);
        }
        einfuegen << QStringLiteral("  INSERT INTO %1 (%2) VALUES (%3);")
                         .arg(m_tabelle, spaltenListe, werte.join(QStringLiteral(", ")));
    }
    q = std::make_unique<SqlQuery>(m_db, QStringLiteral("EXECUTE BLOCK (%1)\nAS\nBEGIN\n%2\nEND")
                                             .arg(eingaben.join(QStringLiteral(",\n")),
                                                  einfuegen.join(QLatin1Char('\n'))));
    return *q;
}

void Stapeleinfuegung::hinzufuegen(Zeile zeile)
{
    if (zeile.size() != size_t(m_spalten.size()))
        throw DbError(QStringLiteral("Eine Zeile für %1 hat %2 statt %3 Werte.")
                          .arg(m_tabelle)
                          .arg(zeile.size())
                          .arg(m_spalten.size()));
    for (const QVariant &wert : zeile)
        m_offeneBytes += groesse(wert);
    m_offen.push_back(std::move(zeile));
    if (int(m_offen.size()) >= m_zeilenJeBlock || m_offeneBytes >= kHoechstensBytes)
        schreiben();
}

void Stapeleinfuegung::schreiben()
{
    std::vector<Zeile> offen;
    offen.swap(m_offen);
    m_offeneBytes = 0;
    m_offen.reserve(size_t(m_zeilenJeBlock));
    size_t ab = 0;
    while (ab < offen.size()) {
        int zeilen = m_zeilenJeBlock;
        while (size_t(zeilen) > offen.size() - ab)
            zeilen /= 2;
        blockSchreiben(offen, ab, zeilen);
        ab += size_t(zeilen);
    }
}

void Stapeleinfuegung::blockSchreiben(const std::vector<Zeile> &zeilen, size_t ab, int anzahl)
{
    SqlQuery &q = anweisung(anzahl);
    const int spalten = int(m_spalten.size());
    for (int z = 0; z < anzahl; ++z) {
        const Zeile &zeile = zeilen[ab + size_t(z)];
        for (int s = 0; s < spalten; ++s)
            q.setParam(z * spalten + s, zeile[size_t(s)]);
    }
    try {
        q.execute();
        m_geschrieben += anzahl;
    } catch (const DbError &e) {
        if (!m_fehlschlag || e.isConnectionLost())
            throw;
        if (anzahl == 1) {
            m_fehlschlag(zeilen[ab], e);
            return;
        }
        // The engine undid the whole block: each row again on its own.
        for (int z = 0; z < anzahl; ++z)
            blockSchreiben(zeilen, ab + size_t(z), 1);
    }
}
