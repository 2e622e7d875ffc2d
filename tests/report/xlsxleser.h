#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Reads back the first sheet of a workbook (unpacked with "unzip -p"): cell
// values, their fill colour, number format and bold font, by cell name ("C4").
class XlsxLeser
{
public:
    // False with fehler() set when the file cannot be unpacked or read.
    bool laden(const QString &datei);
    QString fehler() const { return m_fehler; }

    bool hat(const QString &zelle) const { return m_zellen.contains(zelle); }
    // Text of a string cell, or the stored number as written.
    QString wert(const QString &zelle) const;
    // "s" (string), "n" (number) or "" (blank).
    QString typ(const QString &zelle) const;
    // Solid fill colour as "RRGGBB"; empty without a fill.
    QString fuellung(const QString &zelle) const;
    QString zahlenformat(const QString &zelle) const;
    bool fett(const QString &zelle) const;
    // Names of the cells of a row ("A3", "B3", …) in sheet order.
    QStringList zeile(int nummer) const;
    int letzteZeile() const { return m_letzteZeile; }

private:
    struct Zelle
    {
        QString typ;
        QString wert;
        int stil = 0;
    };
    struct Stil
    {
        int numFmtId = 0;
        int fontId = 0;
        int fillId = 0;
    };

    bool lesen(const QByteArray &sheet, const QByteArray &styles, const QByteArray &strings);

    QHash<QString, Zelle> m_zellen;
    QHash<int, QStringList> m_zeilen;
    QStringList m_sharedStrings;
    QList<Stil> m_stile;
    QList<bool> m_fontsFett;
    QList<QString> m_fills;
    QHash<int, QString> m_formate;
    int m_letzteZeile = 0;
    QString m_fehler;
};
