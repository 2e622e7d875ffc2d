#pragma once

#include <QWidget>

// A parent without a layout whose controls are placed by position or, when
// they carry an alignment (top, bottom, left, right, fill), follow its size
// the way aligned controls do. It lets the layout designer move a control
// that would otherwise sit in a layout; the window's layout sizes the holder.
class AusrichtungsFlaeche : public QWidget
{
    Q_OBJECT

public:
    explicit AusrichtungsFlaeche(QWidget *parent = nullptr);

    // Puts the control into a new holder, aligned to fill it.
    static AusrichtungsFlaeche *umschliessen(QWidget *control, QWidget *parent);

    // Places the aligned controls after a change of size or alignment.
    void ausrichten();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
