#pragma once

#include "core/store/tabelle.h"

#include <QDate>
#include <QCache>
#include <QIcon>
#include <QImage>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class DataSet;
class FotoAbfrage;
class QAction;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class TObjInsertDlgForm;
class TRAVODB_DataModule;
class DataSetModel;

// The "Fotos" tab: photos and other files attached to stations of the
// current water body, with filters, remarks, a preview and the editing of
// entries. The window tells it the current water body and section.
class FotoSeite : public QWidget
{
    Q_OBJECT

public:
    explicit FotoSeite(TRAVODB_DataModule &dm, QWidget *parent = nullptr);
    ~FotoSeite() override;

    // A new current water body (with its from- and to-station): forgets the
    // object temp file. The list is re-read by FotosAbfragen.
    void setGewaesser(const QString &gewNr, int gewVon, int gewBis);
    // The current section's stations, used by the filter "aktueller Abschnitt".
    void setAbschnitt(int von, int bis);
    // Re-reads the list with the current filters (nothing without a water body).
    void FotosAbfragen();
    // Entries may be added, edited and deleted only with the editing right.
    void setBearbeitbar(bool bearbeitbar);
    bool bearbeitbar() const { return m_bearbeitbar; }
    // File holding the content of the current entry; "" when none.
    const QString &objektTempDatei() const { return m_objektTempDatei; }

    const QString &gewNr() const { return m_gewNr; }
    // The listed entries (all columns of GSKOBJECT) with the current row.
    const Tabelle &fotos() const;
    // True when the preview shows the entry as a picture (false: type icon).
    bool vorschauIstBild() const { return m_vorschauIstBild; }
    // Size of the pictures' thumbnails in the list.
    static QSize listenVorschauGroesse();

    // Fills the entry dialog, runs it and, when confirmed, returns its values
    // through the in/out arguments. modus 0 inserts, 1 edits.
    bool ObjektDialog(int modus, const QString &gewNr, int vonStation, QDate &datum, int &richtung,
                      QString &dateiname, QStringList &bemerkung, int &station, int bisStation);

    void EintragHinzufuegen();
    void EintragBearbeiten();
    void EintragLoeschen();
    // Opens the current entry's file with its application.
    void EintragOeffnen();

    // Pictogram of a viewing direction (image 0 for values outside 0..5).
    static QPixmap richtungsSymbol(int richtung);
    // The desktop's icon for the type of a file.
    static QIcon typSymbol(const QString &pfad);

    QTableView *FotoGrid = nullptr;
    QWidget *pnlFilter = nullptr;
    QButtonGroup *rgrpFotostrecke = nullptr;
    QRadioButton *rbFotostrecke[2] = {};
    QButtonGroup *rgrpBlickrichtung = nullptr;
    QRadioButton *rbBlickrichtung[6] = {};
    QDateEdit *dtpZeitVon = nullptr;
    QDateEdit *dtpZeitBis = nullptr;
    QCheckBox *chkBxAktiv = nullptr;
    QLabel *lblDateityp = nullptr;
    QPushButton *btnNeuesObjekt = nullptr;
    QTabWidget *PageControlObjekt = nullptr;
    QWidget *tabBemerkungen = nullptr;
    QWidget *tabBildinformation = nullptr;
    QPlainTextEdit *memoBemerkung = nullptr;
    QLabel *imgBild = nullptr;
    QMenu *popupFotos = nullptr;
    QAction *actEintragBearbeiten = nullptr;
    QAction *actEintragHinzufuegen = nullptr;
    QAction *actEintragLoeschen = nullptr;
    QAction *actAbbrechen = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *filterAufbauen();
    void spaltenSetzen();
    void aktuellerEintragWechsel();
    void vorschauLaden(const QString &pfad);
    void vorschauSkalieren();
    void bildLeeren();
    void zeitraumAktivSetzen();
    QVariant listenVorschau(int zeile);

    TRAVODB_DataModule &m_dm;
    std::unique_ptr<FotoAbfrage> m_abfrage;
    DataSetModel *m_model = nullptr;
    bool m_bearbeitbar = true;
    bool m_zeileSetzen = false;
    QString m_gewNr;
    int m_gewVon = 0;
    int m_gewBis = 0;
    int m_abschnittVon = 0;
    int m_abschnittBis = 0;
    QString m_objektTempDatei;
    QImage m_bild;
    bool m_vorschauIstBild = false;
    // Thumbnails by entry ID (an entry's content never changes); entries
    // whose content is no picture are remembered so as not to read them again.
    QCache<int, QPixmap> m_listenVorschau;
    QSet<int> m_ohneListenVorschau;
    bool m_listenVorschauAus = false;
};
