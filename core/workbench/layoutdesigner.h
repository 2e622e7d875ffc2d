#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

class QMenu;
class QWidget;

// The run-time layout designer of a window. While active, every editable
// control that its parent does not lay out itself gets a frame with handles:
// dragging inside the frame moves the control, dragging a handle resizes it,
// and the frame's context menu offers "Align to Grid", "Bring To Front" and
// "Send To Back". A splitter on the list is adjusted with its own handle.
//
// The stored layout is an ini file with one section named after the window's
// object name and six integer keys per control: <name>.Left, .Top, .Width,
// .Height, .Align and .TabOrder (stacking rank: index among the parent's
// controls plus 1000 per nesting level below the window).
class LayoutDesigner : public QObject
{
    Q_OBJECT

public:
    // Alignment values of the ini file.
    enum Ausrichtung { KeineAusrichtung = 0, Oben, Unten, Links, Rechts, Fuellend, Eigene };

    explicit LayoutDesigner(QWidget *form, QObject *parent = nullptr);
    ~LayoutDesigner() override;

    QWidget *form() const { return m_form; }

    void setIniDatei(const QString &pfad) { m_iniDatei = pfad; }
    const QString &iniDatei() const { return m_iniDatei; }

    // Grid step in pixels for moving, resizing and "Align to Grid".
    void setRaster(int schritt);
    int raster() const { return m_raster; }

    // The controls the designer works on; compared by object name, without
    // regard to letter case. An empty list admits every control.
    void setEditierbar(const QList<QWidget *> &controls);
    QStringList editierbareNamen() const { return m_namen; }
    bool istEditierbar(const QWidget *control) const;

    void setAktiv(bool aktiv);
    bool aktiv() const { return m_aktiv; }

    // Applies the stored layout to the editable controls. Values that are
    // not numbers or would make a control unusable (negative or huge sizes,
    // positions far outside) are skipped or pulled back into the parent.
    // Returns a short status text when the file had such values, else "".
    QString laden();
    // Writes the six keys of every control of the window; false when the
    // file could not be written.
    bool speichern() const;

    // Moves and resizes an editable control as a drag would: snapped to the
    // grid, at least a minimal size, not left of or above its parent.
    void geometrieSetzen(QWidget *control, const QRect &geometrie);
    void anRasterAusrichten(QWidget *control);
    void nachVorne(QWidget *control);
    void nachHinten(QWidget *control);
    // The context menu of a control's frame (the caller owns it).
    QMenu *kontextMenue(QWidget *control, QWidget *parent);

    // True when the control is placed by position, not by a layout of its
    // parent; only such controls can be moved.
    static bool freiPlatziert(const QWidget *control);
    // The frame shown over a control while the designer is active.
    QWidget *rahmen(const QWidget *control) const;

    // The controls of a window depth first, each parent's controls in
    // stacking order (designer frames and separate windows excluded).
    static QList<QWidget *> alleControls(QWidget *form);
    // The name a control is stored under: its object name, empty for none
    // (and for the toolkit's own internal parts).
    static QString komponentenName(const QWidget *control);
    static int stapelRang(const QWidget *control, const QWidget *form);
    // The alignment of a control within its parent: Eigene for a control
    // placed by a layout, else the one set with setAusrichtung (default none).
    static int ausrichtung(const QWidget *control);
    // Aligns a positioned control to an edge of its parent or to fill it;
    // KeineAusrichtung leaves it where it is. Dragging a control sets none.
    static void setAusrichtung(QWidget *control, int ausrichtung);
    // True for the alignments that follow the parent's size (top … fill).
    static bool folgtEltern(int ausrichtung) { return ausrichtung >= Oben && ausrichtung <= Fuellend; }
    // Marks a parent that a layout sizes: controls dragged inside it stay
    // within it instead of making it grow.
    static void alsHalterMarkieren(QWidget *halter);
    // Where an aligned control goes in a parent of the given size (top and
    // bottom keep the height, left and right the width).
    static QRect ausgerichteteGeometrie(int ausrichtung, const QRect &geometrie, const QSize &elternGroesse);

Q_SIGNALS:
    void geaendert(QWidget *control);

private:
    void rahmenErzeugen();
    void rahmenEntfernen();
    void rahmenNachfuehren(QWidget *control);

    QWidget *m_form;
    QString m_iniDatei;
    int m_raster = 1;
    bool m_aktiv = false;
    QList<QPointer<QWidget>> m_editierbar;
    QStringList m_namen;
    QList<QPointer<QWidget>> m_rahmen;
};
