#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// The band plug-in as a GIS host drives it: loaded at run time, started with
// the host's window, asked for the water bodies and their band files.
class BandHost
{
public:
    struct Gewaesser
    {
        QString nummer;
        QString name;
    };

    BandHost() = default;
    ~BandHost();
    BandHost(const BandHost &) = delete;
    BandHost &operator=(const BandHost &) = delete;

    // Loads the plug-in and calls Init; false with fehler() set on failure.
    bool starten(const QString &pluginPath, QWidget *hostWindow);
    // The band dialog for the user; the number of bands, 0 when cancelled.
    int bandDialog();
    // The band dialog operated by the program: preset 1..7 and OK. Message
    // boxes that come up are noted in meldungen() and closed.
    int bandDialogMitVoreinstellung(int preset);
    int einstellung(int nr) const;
    // The water bodies in the plug-in's order, with their names from the core.
    QList<Gewaesser> gewaesser();
    bool bandDatei(const QString &gewNr, const QString &fileName);
    void beenden();

    QString fehler() const { return m_fehler; }
    QStringList meldungen() const { return m_meldungen; }

private:
    void *symbol(const char *name) const;

    void *m_plugin = nullptr;
    bool m_gestartet = false;
    QString m_fehler;
    QStringList m_meldungen;
};
