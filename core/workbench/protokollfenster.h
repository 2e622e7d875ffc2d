#pragma once

#include "core/store/protokoll.h"

#include <QWidget>
#include <vector>

class TRAVODB_DataModule;
class QCheckBox;
class QDateEdit;
class QLabel;
class QTableWidget;

// The database's change log: who changed what and when, newest first; for
// the water body shown in the main window or all, since a chosen day.
class ProtokollFenster : public QWidget
{
    Q_OBJECT

public:
    enum Spalte { SpZeit, SpBenutzer, SpTabelle, SpAktion, SpSchluessel, SpGewaesser, SpAenderungen, SpaltenAnzahl };

    // gewNr: the water body shown in the main window (empty: none).
    ProtokollFenster(TRAVODB_DataModule &dm, const QString &gewNr, QWidget *parent = nullptr);

    // Opens the window on top of parent and loads it; nullptr when the log
    // cannot be read (said through the message service).
    static ProtokollFenster *oeffnen(TRAVODB_DataModule &dm, const QString &gewNr, QWidget *parent);

    // Reads the log with the window's filters; database errors are reported
    // through the message service (false).
    bool laden();

    QTableWidget *tabelle() const { return m_tabelle; }
    QCheckBox *nurGewaesser() const { return m_nurGewaesser; }
    QDateEdit *seit() const { return m_seit; }
    const std::vector<Protokoll::Eintrag> &eintraege() const { return m_eintraege; }

    // At most this many entries are shown at once.
    static constexpr int kHoechstens = 2000;

private:
    TRAVODB_DataModule &m_dm;
    QString m_gewNr;
    QCheckBox *m_nurGewaesser;
    QDateEdit *m_seit;
    QLabel *m_anzahl;
    QTableWidget *m_tabelle;
    std::vector<Protokoll::Eintrag> m_eintraege;
};
