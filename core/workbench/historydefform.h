#pragma once

#include <QDialog>

class Database;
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
    // Opens the archive table on db (throws DbError when it cannot).
    explicit THistoryDefForm(Database &db, QWidget *parent = nullptr);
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

    // HISTKEY of the current row; 0 when the table is empty.
    int aktuellerSchluessel() const;

    // Shows the dialog (through DialogAusfuehren); the HISTKEY of the current row when it is closed
    // with "übernehmen" (0 for an empty table), otherwise -1.
    static int ArchivWaehlen(Database &db, QWidget *parent = nullptr);

public Q_SLOTS:
    // Closing posts a pending change; the dialog stays open when that fails.
    void done(int result) override;

private:
    void zeileAnzeigen(int row);
    void navigatorAktualisieren();
    void memoGeaendert();

    bool m_memoSetzen = false;
    bool m_umbau = false;
};
