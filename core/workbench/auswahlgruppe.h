#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// A framed group of radio buttons, one of which is chosen: the item index is
// what the database stores.
class AuswahlGruppe : public QGroupBox
{
    Q_OBJECT

public:
    AuswahlGruppe(const QString &titel, const QStringList &eintraege, int spalten, QWidget *parent = nullptr);

    // -1 when no entry is chosen.
    int currentIndex() const;
    // An index outside the entries chooses none.
    void setCurrentIndex(int index);
    QString currentText() const;
    int count() const;
    QRadioButton *knopf(int index) const;

Q_SIGNALS:
    void currentIndexChanged(int index);

private:
    QButtonGroup *m_gruppe;
};
