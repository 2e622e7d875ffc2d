#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QTableView;

// The column set of a grid kept in a file of its own: for every column, in
// display order, its field name, title, title alignment, width and
// visibility. Columns are matched by field name, so the set survives
// reopened queries. The set also follows the grid through model resets: the
// user's arrangement is taken before a reset and given back after it.
class SpaltenLayout : public QObject
{
    Q_OBJECT

public:
    struct Spalte
    {
        QString feld;
        QString titel;
        int titelAusrichtung = 0;
        int breite = -1;      // -1: not stored
        bool sichtbar = true;
        bool sichtbarGesetzt = false;
    };

    SpaltenLayout(QTableView *view, const QString &datei, QObject *parent = nullptr);

    const QString &datei() const { return m_datei; }
    const QList<Spalte> &spalten() const { return m_spalten; }

    // Reads the file if it exists. An unreadable or damaged file, or damaged
    // entries, are skipped; the return value then says so in a short text,
    // else it is empty.
    QString laden();
    // Gives the grid's present columns the stored arrangement (those the
    // set knows; others keep their place after them).
    void anwenden();
    // Takes the grid's arrangement and replaces the file; false on failure.
    bool speichern();
    // Takes the grid's arrangement without writing it.
    void merken();

    // The field behind a column of the grid's model.
    static QString feldName(const QTableView *view, int spalte);

private:
    QPointer<QTableView> m_view;
    QString m_datei;
    QList<Spalte> m_spalten;
};
