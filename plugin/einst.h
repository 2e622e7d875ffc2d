#pragma once

#include <QDialog>
#include <array>

class BandSets;
class QLineEdit;
class QPushButton;
class QTabWidget;

// Settings dialog "Einstellungen": Bezeichnung, file name and comment of the
// eight band sets, saved to the band-set file on OK.
class TFEinst : public QDialog
{
    Q_OBJECT

public:
    // sets is the plug-in's copy of the band sets; it is reloaded by
    // fuellen() and updated on OK.
    TFEinst(BandSets &sets, const QString &bandSetFile, QWidget *parent = nullptr);

    // Loads the band sets from the band-set file and shows them.
    void fuellen();

    // The fields of band set n (1..8).
    QLineEdit *EBez(int n) const { return m_bez.at(n); }
    QLineEdit *EFile(int n) const { return m_file.at(n); }
    QLineEdit *EComment(int n) const { return m_comment.at(n); }

    QTabWidget *MainTab = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QPushButton *BnOkay = nullptr;
    QPushButton *BnAbbruch = nullptr;

public Q_SLOTS:
    void BnOkayClick();
    void BnAbbruchClick();

private:
    QWidget *pageOf(int n) const { return n <= 4 ? TabSheet1 : TabSheet2; }
    // Shows the warning and puts the user on the field; false when empty.
    bool requireText(QLineEdit *field, int n, const QString &warning);

    BandSets &m_sets;
    QString m_bandSetFile;
    // Indexed 1..8; slot 0 stays empty.
    std::array<QLineEdit *, 9> m_bez{};
    std::array<QLineEdit *, 9> m_file{};
    std::array<QLineEdit *, 9> m_comment{};
};
