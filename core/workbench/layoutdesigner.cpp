/*
 * Lets the user move, resize and restack the freely placed controls of a form while the program
 * runs, and keeps their positions in an INI file. setAktiv(true) lays a DesignerRahmen over each
 * editable, freely placed control. The frame follows its target through an event filter and turns
 * mouse drags into geometrieSetzen(), which snaps to the raster, clamps and emits geaendert.
 * speichern() writes Left, Top, Width, Height, Align and TabOrder for each control into the
 * section named after the form. laden() reads them back, counts unusable values, and restores
 * splitter sizes and stacking order. Controls in layouts, splitters or scroll area viewports are
 * not moved.
 */
#include "core/workbench/layoutdesigner.h"

#include "core/platform/inifile.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSplitter>
#include <QHash>
#include <algorithm>
#include <memory>
#include <optional>

namespace {

// Dynamic property names: the mark of a designer frame, the stored alignment of a control, and the
// holder flag.
const char *const kRahmenMarke = "fluvDesignerRahmen";
const char *const kAusrichtung = "fluvAusrichtung";
const char *const kHalter = "fluvHalter";

// Beyond these a stored value is taken for damage: no screen is that large,
// and a control smaller than this can no longer be grabbed.
constexpr int kGroessteKoordinate = 4000;
constexpr int kKleinsteGroesse = 8;
// Size of a resize handle in pixels; the same margin is kept when a parent is grown.
constexpr int kGriff = 6;

bool istRahmen(const QObject *o)
{
    return o->property(kRahmenMarke).toBool();
}

bool inLayout(const QLayout *layout, const QWidget *w)
{
    // The search goes down into nested layouts, so a control in a sub-layout also counts as laid
    // out.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == w)
            return true;
        if (const QLayout *sub = item->layout(); sub && inLayout(sub, w))
            return true;
    }
    return false;
}

// Direct child controls in stacking order (bottom first).
QList<QWidget *> kinder(const QWidget *parent)
{
    QList<QWidget *> result;
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        // Windows and designer frames are skipped, so frames are never framed, saved or restacked
        // themselves.
        if (w && !w->isWindow() && !istRahmen(w))
            result.append(w);
    }
    return result;
}

void sammeln(QWidget *parent, QList<QWidget *> &result)
{
    // Depth first, each parent before its own children.
    for (QWidget *w : kinder(parent)) {
        result.append(w);
        sammeln(w, result);
    }
}

// Lets a parent without a layout grow so that a scroll area around it can
// reach the control.
void elternAnpassen(QWidget *control)
{
    QWidget *p = control->parentWidget();
    // A parent that a layout sizes, or one marked as holder, is left as it is.
    if (!p || p->layout() || p->property(kHalter).toBool())
        return;
    const QRect g = control->geometry();
    // A control at x 100 and 50 wide has right() 149, so the parent needs at least 149 + 1 + 6 =
    // 156 pixels. The minimum never shrinks.
    const QSize noetig(std::max(p->minimumWidth(), g.right() + 1 + kGriff),
                       std::max(p->minimumHeight(), g.bottom() + 1 + kGriff));
    if (noetig != p->minimumSize())
        p->setMinimumSize(noetig);
}

// A stored integer: the leading decimal number of the value, as the profile
// functions read it. Missing keys give nothing; a value that is no number
// or out of range also gives nothing and counts as damaged.
std::optional<int> lesen(const IniFile &ini, const QString &sektion, const QString &schluessel, int &beschaedigt)
{
    if (!ini.hasKey(sektion, schluessel))
        return std::nullopt;
    // Up to ten digits with no digit after them, so "120px" reads 120 while an eleven-digit value
    // does not match at all.
    static const QRegularExpression zahl(QStringLiteral("^[+-]?\\d{1,10}(?!\\d)"));
    const QString text = ini.readString(sektion, schluessel).trimmed();
    const QRegularExpressionMatch m = zahl.match(text);
    bool ok = false;
    const qlonglong v = m.hasMatch() ? m.captured().toLongLong(&ok) : 0;
    // For example, a Left of 5000 counts as damaged, while a TabOrder of 5000 is accepted.
    if (!ok || v < -kGroessteKoordinate || v > kGroessteKoordinate) {
        // The rank may legitimately exceed a coordinate at deep nesting.
        if (ok && schluessel.endsWith(QLatin1String(".TabOrder"), Qt::CaseInsensitive) && v >= 0 && v <= 1000000)
            return int(v);
        ++beschaedigt;
        return std::nullopt;
    }
    return int(v);
}

// The frame is a sibling of its target, laid exactly over it and raised above it, so it takes the
// mouse events meant for the control.
class DesignerRahmen : public QWidget
{
public:
    DesignerRahmen(LayoutDesigner *designer, QWidget *ziel)
        : QWidget(ziel->parentWidget()), m_designer(designer), m_ziel(ziel)
    {
        setProperty(kRahmenMarke, true);
        setAttribute(Qt::WA_NoSystemBackground);
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        // Through this filter the frame follows its target's moves, resizes, visibility and
        // stacking.
        ziel->installEventFilter(this);
        nachfuehren();
    }

    ~DesignerRahmen() override
    {
        // m_ziel is a QPointer, so a target destroyed before the frame leaves null here.
        if (m_ziel)
            m_ziel->removeEventFilter(this);
    }

    const QWidget *ziel() const { return m_ziel; }

    void nachfuehren()
    {
        if (!m_ziel)
            return;
        setGeometry(m_ziel->geometry());
        // The target's own hidden flag is used, so the frame of a control on a page not shown
        // stays ready to appear with it.
        setVisible(!m_ziel->isHidden());
        raise();
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_ziel) {
            switch (e->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::ZOrderChange:
                nachfuehren();
                break;
            default:
                break;
            }
        }
        return QWidget::eventFilter(o, e);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(QPen(Qt::darkBlue, 1, Qt::DashLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::darkBlue);
        for (const QRect &g : griffe())
            p.drawRect(g);
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton || !m_ziel)
            return;
        // 0 means the body is moved; 1 to 8 are the handles.
        m_griff = griffBei(e->position().toPoint());
        // Global positions keep the delta correct although the frame moves under the mouse during
        // the drag.
        m_start = e->globalPosition().toPoint();
        m_startGeometrie = m_ziel->geometry();
        m_ziehen = true;
        e->accept();
    }

    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (!m_ziehen || !m_ziel) {
            setCursor(cursorFuer(griffBei(e->position().toPoint())));
            return;
        }
        // Each step starts from the geometry at the press plus the total delta, so raster rounding
        // does not add up.
        const QPoint d = e->globalPosition().toPoint() - m_start;
        QRect r = m_startGeometrie;
        switch (m_griff) {
        case 0: r.translate(d); break;
        case 1: r.setTopLeft(r.topLeft() + d); break;
        case 2: r.setTop(r.top() + d.y()); break;
        case 3: r.setTopRight(r.topRight() + d); break;
        case 4: r.setRight(r.right() + d.x()); break;
        case 5: r.setBottomRight(r.bottomRight() + d); break;
        case 6: r.setBottom(r.bottom() + d.y()); break;
        case 7: r.setBottomLeft(r.bottomLeft() + d); break;
        case 8: r.setLeft(r.left() + d.x()); break;
        default: break;
        }
        m_designer->geometrieSetzen(m_ziel, r);
        e->accept();
    }

    void mouseReleaseEvent(QMouseEvent *e) override
    {
        m_ziehen = false;
        e->accept();
    }

    void contextMenuEvent(QContextMenuEvent *e) override
    {
        if (!m_ziel)
            return;
        // The menu is deleted when exec() returns.
        std::unique_ptr<QMenu> menue(m_designer->kontextMenue(m_ziel, this));
        menue->exec(e->globalPos());
    }

private:
    // Handles clockwise from the top left corner; index 0 is the body.
    QList<QRect> griffe() const
    {
        // Handle positions are reduced by the handle size so that every handle lies inside the
        // frame.
        const int w = width() - kGriff, h = height() - kGriff;
        const QPoint punkte[] = {{0, 0}, {w / 2, 0}, {w, 0}, {w, h / 2}, {w, h}, {w / 2, h}, {0, h}, {0, h / 2}};
        QList<QRect> result;
        for (const QPoint &pt : punkte)
            result.append(QRect(pt, QSize(kGriff, kGriff)));
        return result;
    }

    int griffBei(const QPoint &pos) const
    {
        const QList<QRect> g = griffe();
        for (int i = 0; i < g.size(); ++i)
            if (g[i].adjusted(-1, -1, 1, 1).contains(pos))
                return i + 1;
        return 0;
    }

    static Qt::CursorShape cursorFuer(int griff)
    {
        switch (griff) {
        case 1: case 5: return Qt::SizeFDiagCursor;
        case 3: case 7: return Qt::SizeBDiagCursor;
        case 2: case 6: return Qt::SizeVerCursor;
        case 4: case 8: return Qt::SizeHorCursor;
        default: return Qt::SizeAllCursor;
        }
    }

    LayoutDesigner *m_designer;
    QPointer<QWidget> m_ziel;
    bool m_ziehen = false;
    int m_griff = 0;
    QPoint m_start;
    QRect m_startGeometrie;
};

// A splitter keeps its own pane sizes; they are restored from the stored
// geometry of its panes (along the splitter's direction). A pane stored
// without a name is derived from its neighbours.
void splitterAnwenden(QSplitter *splitter, const IniFile &ini, const QString &sektion, int &beschaedigt)
{
    const bool senkrecht = splitter->orientation() == Qt::Vertical;
    const QString posKey = senkrecht ? QStringLiteral(".Top") : QStringLiteral(".Left");
    const QString extKey = senkrecht ? QStringLiteral(".Height") : QStringLiteral(".Width");
    const int n = splitter->count();
    // Position and extent of each pane, read along the splitter's direction.
    std::vector<std::optional<int>> pos(n), ext(n);
    for (int i = 0; i < n; ++i) {
        const QString name = LayoutDesigner::komponentenName(splitter->widget(i));
        if (name.isEmpty()) {
            // An unnamed first pane is taken to start at 0.
            if (i == 0)
                pos[i] = 0;
            continue;
        }
        pos[i] = lesen(ini, sektion, name + posKey, beschaedigt);
        ext[i] = lesen(ini, sektion, name + extKey, beschaedigt);
    }
    QList<int> groessen;
    for (int i = 0; i < n; ++i) {
        std::optional<int> e = ext[i];
        // Example: pane 0 has Left 0 and no Width, pane 1 has Left 205 and the handle is 5 wide,
        // so pane 0 gets 200.
        if (!e && pos[i] && i + 1 < n && pos[i + 1])
            e = *pos[i + 1] - splitter->handleWidth() - *pos[i];
        if (!e || *e <= 0)
            return; // incomplete: the splitter keeps its sizes
        groessen.append(*e);
    }
    if (n > 0)
        splitter->setSizes(groessen);
}

} // namespace

LayoutDesigner::LayoutDesigner(QWidget *form, QObject *parent) : QObject(parent), m_form(form) {}

LayoutDesigner::~LayoutDesigner()
{
    rahmenEntfernen();
}

void LayoutDesigner::setRaster(int schritt)
{
    // A raster of at least 1 keeps the division in geometrieSetzen() defined.
    m_raster = std::max(1, schritt);
}

void LayoutDesigner::setEditierbar(const QList<QWidget *> &controls)
{
    const bool warAktiv = m_aktiv;
    // Frames are taken down and built again, so they match the new list; null entries are skipped.
    setAktiv(false);
    m_editierbar.clear();
    m_namen.clear();
    for (QWidget *w : controls) {
        if (!w)
            continue;
        m_editierbar.append(w);
        m_namen.append(w->objectName());
    }
    setAktiv(warAktiv);
}

bool LayoutDesigner::istEditierbar(const QWidget *control) const
{
    // With no list every control may be edited.
    if (m_namen.isEmpty())
        return true;
    const QString name = komponentenName(control);
    // Names match regardless of case; an unnamed control or one named "qt_…" never matches.
    return !name.isEmpty() && m_namen.contains(name, Qt::CaseInsensitive);
}

void LayoutDesigner::setAktiv(bool aktiv)
{
    if (aktiv == m_aktiv)
        return;
    m_aktiv = aktiv;
    if (aktiv)
        rahmenErzeugen();
    else
        rahmenEntfernen();
}

void LayoutDesigner::rahmenErzeugen()
{
    QList<QWidget *> ziele;
    if (m_namen.isEmpty()) {
        ziele = alleControls(m_form);
    } else {
        for (const QPointer<QWidget> &w : m_editierbar)
            if (w)
                ziele.append(w);
    }
    // Only freely placed controls get a frame.
    for (QWidget *w : ziele)
        if (freiPlatziert(w))
            m_rahmen.append(new DesignerRahmen(this, w));
}

void LayoutDesigner::rahmenEntfernen()
{
    for (const QPointer<QWidget> &r : m_rahmen)
        delete r.data();
    m_rahmen.clear();
}

QWidget *LayoutDesigner::rahmen(const QWidget *control) const
{
    for (const QPointer<QWidget> &r : m_rahmen)
        if (r && control && static_cast<DesignerRahmen *>(r.data())->ziel() == control)
            return r;
    return nullptr;
}

void LayoutDesigner::rahmenNachfuehren(QWidget *control)
{
    if (auto *r = static_cast<DesignerRahmen *>(rahmen(control)))
        r->nachfuehren();
}

bool LayoutDesigner::freiPlatziert(const QWidget *control)
{
    const QWidget *p = control ? control->parentWidget() : nullptr;
    // Panes of a splitter are sized by the splitter.
    if (!p || control->isWindow() || qobject_cast<const QSplitter *>(p))
        return false;
    if (p->layout() && inLayout(p->layout(), control))
        return false;
    // The content widget of a scroll area is placed by the scroll area.
    if (auto *scroll = qobject_cast<const QAbstractScrollArea *>(p->parentWidget()); scroll && scroll->viewport() == p)
        return false;
    return true;
}

QList<QWidget *> LayoutDesigner::alleControls(QWidget *form)
{
    QList<QWidget *> result;
    if (form)
        sammeln(form, result);
    return result;
}

QString LayoutDesigner::komponentenName(const QWidget *control)
{
    const QString name = control->objectName();
    return name.startsWith(QLatin1String("qt_")) ? QString() : name;
}

int LayoutDesigner::stapelRang(const QWidget *control, const QWidget *form)
{
    // Example: a control at index 2 among its siblings, whose parent is a child of the form, gets
    // rank 2 + 1000 × 1 = 1002. Raising in ascending rank puts the higher index on top within each
    // parent.
    int ebene = 0;
    for (const QWidget *p = control->parentWidget(); p && p != form; p = p->parentWidget())
        ++ebene;
    const QWidget *p = control->parentWidget();
    const int index = p ? int(kinder(p).indexOf(const_cast<QWidget *>(control))) : 0;
    return std::max(0, index) + 1000 * ebene;
}

int LayoutDesigner::ausrichtung(const QWidget *control)
{
    if (!freiPlatziert(control))
        return Eigene;
    const int a = control->property(kAusrichtung).toInt();
    // A stored value that folgtEltern() does not accept reads as KeineAusrichtung.
    return folgtEltern(a) ? a : KeineAusrichtung;
}

void LayoutDesigner::alsHalterMarkieren(QWidget *halter)
{
    halter->setProperty(kHalter, true);
}

void LayoutDesigner::setAusrichtung(QWidget *control, int ausrichtung)
{
    if (!control)
        return;
    const bool ausgerichtet = folgtEltern(ausrichtung);
    // Any value that folgtEltern() refuses is stored as KeineAusrichtung, so no geometry is
    // forced.
    control->setProperty(kAusrichtung, ausgerichtet ? ausrichtung : int(KeineAusrichtung));
    if (ausgerichtet && control->parentWidget())
        control->setGeometry(ausgerichteteGeometrie(ausrichtung, control->geometry(), control->parentWidget()->size()));
}

QRect LayoutDesigner::ausgerichteteGeometrie(int ausrichtung, const QRect &g, const QSize &eltern)
{
    // Example: a parent of 400 × 300 with Unten and a height of 50 gives (0, 250, 400, 50); a
    // height larger than the parent is cut to 300.
    const int w = eltern.width(), h = eltern.height();
    switch (ausrichtung) {
    case Oben: return QRect(0, 0, w, std::min(g.height(), h));
    case Unten: return QRect(0, std::max(0, h - g.height()), w, std::min(g.height(), h));
    case Links: return QRect(0, 0, std::min(g.width(), w), h);
    case Rechts: return QRect(std::max(0, w - g.width()), 0, std::min(g.width(), w), h);
    case Fuellend: return QRect(QPoint(0, 0), eltern);
    default: return g;
    }
}

void LayoutDesigner::geometrieSetzen(QWidget *control, const QRect &geometrie)
{
    if (!control)
        return;
    // Rounds half away from zero to the raster. With a raster of 8: 13 becomes 16, 11 becomes 8,
    // and -5 becomes -8.
    auto runden = [this](int v) { return (v + (v >= 0 ? m_raster / 2 : -m_raster / 2)) / m_raster * m_raster; };
    QRect r(runden(geometrie.x()), runden(geometrie.y()), runden(geometrie.width()), runden(geometrie.height()));
    r.setWidth(std::clamp(r.width(), kKleinsteGroesse, kGroessteKoordinate));
    r.setHeight(std::clamp(r.height(), kKleinsteGroesse, kGroessteKoordinate));
    // Sizes are held between 8 and 4000 and positions between 0 and 4000, the same limits laden()
    // accepts.
    r.moveTo(std::clamp(r.x(), 0, kGroessteKoordinate), std::clamp(r.y(), 0, kGroessteKoordinate));
    // In a holder that a layout sizes the control stays inside: growing the
    // holder would push the window beyond the screen.
    if (QWidget *p = control->parentWidget(); p && p->property(kHalter).toBool()) {
        // Example: a holder 200 wide and a control 240 wide at x 30 gives width 200 and x 0.
        r.setWidth(std::min(r.width(), std::max(kKleinsteGroesse, p->width())));
        r.setHeight(std::min(r.height(), std::max(kKleinsteGroesse, p->height())));
        r.moveTo(std::clamp(r.x(), 0, std::max(0, p->width() - r.width())),
                 std::clamp(r.y(), 0, std::max(0, p->height() - r.height())));
    }
    // A manual placement clears any alignment, which would otherwise put the old geometry back.
    control->setProperty(kAusrichtung, int(KeineAusrichtung));
    control->setGeometry(r);
    // The parent is grown before the frame is moved, so a scroll area can reach the new position.
    elternAnpassen(control);
    rahmenNachfuehren(control);
    Q_EMIT geaendert(control);
}

void LayoutDesigner::anRasterAusrichten(QWidget *control)
{
    if (control)
        geometrieSetzen(control, control->geometry());
}

void LayoutDesigner::nachVorne(QWidget *control)
{
    if (!control)
        return;
    control->raise();
    rahmenNachfuehren(control);
    Q_EMIT geaendert(control);
}

void LayoutDesigner::nachHinten(QWidget *control)
{
    if (!control)
        return;
    control->lower();
    rahmenNachfuehren(control);
    Q_EMIT geaendert(control);
}

QMenu *LayoutDesigner::kontextMenue(QWidget *control, QWidget *parent)
{
    auto *menue = new QMenu(parent);
    // A QPointer makes a menu entry do nothing once its control is gone, because the called
    // functions return on null.
    QPointer<QWidget> ziel(control);
    connect(menue->addAction(QStringLiteral("Align to Grid")), &QAction::triggered, this,
            [this, ziel] { anRasterAusrichten(ziel); });
    connect(menue->addAction(QStringLiteral("Bring To Front")), &QAction::triggered, this,
            [this, ziel] { nachVorne(ziel); });
    connect(menue->addAction(QStringLiteral("Send To Back")), &QAction::triggered, this,
            [this, ziel] { nachHinten(ziel); });
    return menue;
}

QString LayoutDesigner::laden()
{
    // No file or no form means nothing to load and nothing to report.
    if (m_iniDatei.isEmpty() || !QFileInfo::exists(m_iniDatei) || !m_form)
        return QString();
    const IniFile ini(m_iniDatei);
    const QString sektion = m_form->objectName();
    int beschaedigt = 0;

    struct Rang
    {
        int rang;
        QPointer<QWidget> control;
    };
    std::vector<Rang> ordnung;
    for (QWidget *w : alleControls(m_form)) {
        const QString name = komponentenName(w);
        if (name.isEmpty() || !istEditierbar(w))
            continue;
        // Inside a layout the alignment is the layout's business; a stored
        // value is only checked there.
        const int align = lesen(ini, sektion, name + QStringLiteral(".Align"), beschaedigt).value_or(Eigene);
        // A missing Align reads as Eigene; a stored value outside the enumeration counts as
        // damaged.
        if (align < KeineAusrichtung || align > Eigene)
            ++beschaedigt;
        QRect g = w->geometry();
        auto lage = [&](const QString &suffix, int &wert) {
            if (const std::optional<int> v = lesen(ini, sektion, name + suffix, beschaedigt)) {
                // Negative positions within the accepted range count as damaged but are used as 0.
                if (*v < 0)
                    ++beschaedigt;
                wert = std::max(0, *v);
            }
        };
        auto groesse = [&](const QString &suffix, int &wert) {
            if (const std::optional<int> v = lesen(ini, sektion, name + suffix, beschaedigt)) {
                // Sizes below the minimum count as damaged and keep the current size.
                if (*v < kKleinsteGroesse)
                    ++beschaedigt;
                else
                    wert = *v;
            }
        };
        int left = g.x(), top = g.y(), width = g.width(), height = g.height();
        lage(QStringLiteral(".Left"), left);
        lage(QStringLiteral(".Top"), top);
        groesse(QStringLiteral(".Width"), width);
        groesse(QStringLiteral(".Height"), height);
        if (freiPlatziert(w)) {
            // "Custom" was stored for a control that then sat in a layout:
            // it keeps the alignment the window gave it.
            if (align >= KeineAusrichtung && align < Eigene)
                w->setProperty(kAusrichtung, align);
            // The geometry is set first, and the alignment is applied after it, so an aligned
            // control is placed from its parent's size.
            w->setGeometry(left, top, width, height);
            setAusrichtung(w, ausrichtung(w));
            // Only unaligned controls can reach beyond their parent, so only they grow it.
            if (ausrichtung(w) == KeineAusrichtung)
                elternAnpassen(w);
            rahmenNachfuehren(w);
        } else if (auto *splitter = qobject_cast<QSplitter *>(w)) {
            splitterAnwenden(splitter, ini, sektion, beschaedigt);
        }
        const std::optional<int> rang = lesen(ini, sektion, name + QStringLiteral(".TabOrder"), beschaedigt);
        // A control without a TabOrder ranks 0 and is raised first; the stable sort keeps
        // collection order among equal ranks.
        ordnung.push_back({rang.value_or(0), w});
    }
    std::stable_sort(ordnung.begin(), ordnung.end(), [](const Rang &a, const Rang &b) { return a.rang < b.rang; });
    for (const Rang &r : ordnung) {
        if (r.control) {
            r.control->raise();
            rahmenNachfuehren(r.control);
        }
    }
    if (beschaedigt == 0)
        return QString();
    // Only the count and the file name are reported; every usable value has already been applied.
    return QStringLiteral("Gespeicherte Fensteranordnung teilweise unbrauchbar: %1 Werte in %2 übergangen.")
        .arg(beschaedigt)
        .arg(QFileInfo(m_iniDatei).fileName());
}

bool LayoutDesigner::speichern() const
{
    if (m_iniDatei.isEmpty() || !m_form)
        return false;
    // Later writes of one key replace earlier ones (unnamed controls share
    // the bare suffixes); collect first so that the file is written once per key.
    QStringList reihenfolge;
    QHash<QString, int> werte;
    auto setzen = [&](const QString &key, int value) {
        // Keys are compared in upper case. The file gets them in order of first appearance, with
        // their original spelling, and the last value written wins.
        const QString k = key.toUpper();
        if (!werte.contains(k))
            reihenfolge.append(key);
        werte.insert(k, value);
    };
    for (QWidget *w : alleControls(m_form)) {
        const QString name = komponentenName(w);
        // A hidden holder places its aligned controls only when shown.
        const int a = ausrichtung(w);
        // An aligned control is saved with its aligned geometry for the parent's current size, not
        // its current geometry.
        const QRect g = folgtEltern(a) ? ausgerichteteGeometrie(a, w->geometry(), w->parentWidget()->size())
                                       : w->geometry();
        setzen(name + QStringLiteral(".Left"), g.x());
        setzen(name + QStringLiteral(".Top"), g.y());
        setzen(name + QStringLiteral(".Width"), g.width());
        setzen(name + QStringLiteral(".Height"), g.height());
        setzen(name + QStringLiteral(".Align"), a);
        setzen(name + QStringLiteral(".TabOrder"), stapelRang(w, m_form));
    }
    IniFile ini(m_iniDatei);
    const QString sektion = m_form->objectName();
    bool ok = true;
    for (const QString &key : reihenfolge)
        ok = ini.writeInteger(sektion, key, werte.value(key.toUpper())) && ok;
    return ok;
}
