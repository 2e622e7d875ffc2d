#pragma once

#include <QDialog>
#include <QString>

class TRAVODB_DataModule;
class HistoryTableModel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;

// "Archiv verwalten": defines, describes and deletes archives (GSKHISTORY)
// and lets the user choose one. Changes are written as they are made; the
// buttons only decide whether an archive is chosen.
class THistoryDefForm : public QDialog
{
    Q_OBJECT

public:
    // Opens the archive table of the session's database; geoeffnet() says
    // whether that worked.
    explicit THistoryDefForm(TRAVODB_DataModule &dm, QWidget *parent = nullptr);
    ~THistoryDefForm() override;

    QTableView *DBGrid1 = nullptr;
    QPlainTextEdit *DBMemo1 = nullptr;
    QWidget *DBNavigator1 = nullptr;
    QToolButton *nbFirst = nullptr;
    QToolButton *nbPrior = nullptr;
    QToolButton *nbNext = nullptr;
    QToolButton *nbLast = nullptr;
    QToolButton *nbInsert = nullptr;
    QToolButton *nbDelete = nullptr;
    QToolButton *nbPost = nullptr;
    QToolButton *nbCancel = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnOk = nullptr;
    HistoryTableModel *IBOTable1 = nullptr;

    bool geoeffnet() const { return m_oeffnenFehler.isEmpty(); }
    // Why the table could not be read (German).
    const QString &oeffnenFehler() const { return m_oeffnenFehler; }

    // HISTKEY of the current row; 0 when the table is empty.
    int aktuellerSchluessel() const;

    // Shows the dialog (through DialogAusfuehren); the HISTKEY of the current row when it is closed
    // with "übernehmen" (0 for an empty table), otherwise -1 (also when the table cannot be read:
    // the user is told why).
    static int ArchivWaehlen(TRAVODB_DataModule &dm, QWidget *parent = nullptr);

public Q_SLOTS:
    // Closing posts a pending change; the dialog stays open when that fails.
    void done(int result) override;

private:
    void zeileAnzeigen(int row);
    void navigatorAktualisieren();
    void memoGeaendert();

    bool m_memoSetzen = false;
    bool m_umbau = false;
    QString m_oeffnenFehler;
};
