#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class Database;
class DbError;
class SqlQuery;

// Inserts many rows into one table with few statements: the rows gather into
// blocks, and each block goes in as one EXECUTE BLOCK of single-row INSERTs
// with every value bound as a parameter. Statement texts are built from the
// table's and columns' names only (the caller's fixed or catalogue-checked
// names), never from values. Runs in the caller's transaction; triggers and
// constraints act on every row as on a single INSERT.
//
// A failing block is undone whole by the engine. Without a handler for single
// rows the failure is thrown (DbError) and the caller's unit fails; with one,
// the block's rows are written again one at a time and only the rows that
// fail alone reach the handler.
class Stapeleinfuegung
{
public:
    using Zeile = std::vector<QVariant>;
    using Fehlschlag = std::function<void(const Zeile &zeile, const DbError &fehler)>;

    // spalten: the columns each row gives values for, in that order.
    Stapeleinfuegung(Database &db, const QString &tabelle, const QStringList &spalten);
    ~Stapeleinfuegung();
    Stapeleinfuegung(const Stapeleinfuegung &) = delete;
    Stapeleinfuegung &operator=(const Stapeleinfuegung &) = delete;

    void einzelnWiederholen(Fehlschlag fehlschlag) { m_fehlschlag = std::move(fehlschlag); }

    // Adds a row (one value per column); a full block is written at once.
    void hinzufuegen(Zeile zeile);
    // Writes the rows gathered so far. Call it before the transaction ends
    // and before anything that must see the rows (a row that refers to them).
    void schreiben();

    // Rows stored so far (rows that failed alone do not count).
    qint64 geschrieben() const { return m_geschrieben; }
    int zeilenJeBlock() const { return m_zeilenJeBlock; }

private:
    struct Bloecke;
    // The statement for a block of that many rows, prepared on first use.
    SqlQuery &anweisung(int zeilen);
    void blockSchreiben(const std::vector<Zeile> &zeilen, size_t ab, int anzahl);

    Database &m_db;
    QString m_tabelle;
    QStringList m_spalten;
    int m_zeilenJeBlock = 1;
    std::unique_ptr<Bloecke> m_bloecke;
    std::vector<Zeile> m_offen;
    qint64 m_offeneBytes = 0;
    qint64 m_geschrieben = 0;
    Fehlschlag m_fehlschlag;
};
