/*
 * Shows the program's HTML help pages in a single non-modal viewer window, built on first need and
 * reused for every later page. zeigen turns a context number into a page file, moves the viewer
 * under the active modal dialog when there is one, and loads the page into the viewer's browser,
 * which it finds by object name. einrichten wires a window so that F1 and context-help clicks look
 * up the help context through the helpContext property of a control or its parents and then call
 * zeigen.
 */
#include "core/platform/hilfe.h"

#include "core/platform/messageservice.h"
#include "core/platform/platformdirs.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QWhatsThis>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace Hilfe {

namespace {

// Becomes null when the viewer is deleted on close, so the next zeigen builds a new one.
QPointer<QDialog> g_viewer;

QDialog *viewerErzeugen(QWidget *parent)
{
    // Qt::Window keeps the viewer a top-level window although it has a parent; WA_DeleteOnClose
    // destroys it when closed.
    auto *dlg = new QDialog(parent, Qt::Window);
    dlg->setObjectName(QStringLiteral("HilfeViewer"));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->resize(640, 560);

    auto *layout = new QVBoxLayout(dlg);
    auto *knoepfe = new QHBoxLayout();
    auto *zurueck = new QPushButton(QStringLiteral("zurück"), dlg);
    auto *inhalt = new QPushButton(QStringLiteral("Inhalt"), dlg);
    auto *schliessen = new QPushButton(QStringLiteral("schließen"), dlg);
    knoepfe->addWidget(zurueck);
    knoepfe->addWidget(inhalt);
    knoepfe->addStretch();
    knoepfe->addWidget(schliessen);
    layout->addLayout(knoepfe);

    auto *browser = new QTextBrowser(dlg);
    // zeigen finds the browser again by this object name.
    browser->setObjectName(QStringLiteral("HilfeBrowser"));
    browser->setOpenExternalLinks(true);
    layout->addWidget(browser);

    // Disabled until the browser has a history; backwardAvailable keeps it in step from then on.
    zurueck->setEnabled(false);
    QObject::connect(browser, &QTextBrowser::backwardAvailable, zurueck, &QPushButton::setEnabled);
    QObject::connect(zurueck, &QPushButton::clicked, browser, &QTextBrowser::backward);
    QObject::connect(inhalt, &QPushButton::clicked, browser, [browser] {
        browser->setSource(QUrl::fromLocalFile(verzeichnis() + QStringLiteral("index.html")));
    });
    QObject::connect(schliessen, &QPushButton::clicked, dlg, &QDialog::close);
    // The title follows the page's title, e.g. a page titled "Suche" gives "Hilfe – Suche"; an
    // untitled page gives "Hilfe".
    QObject::connect(browser, &QTextBrowser::sourceChanged, dlg, [dlg, browser] {
        const QString titel = browser->documentTitle();
        dlg->setWindowTitle(titel.isEmpty() ? QStringLiteral("Hilfe") : QStringLiteral("Hilfe – ") + titel);
    });
    return dlg;
}

} // namespace

QString verzeichnis()
{
    return PlatformDirs::coreLibraryDirectory() + QStringLiteral("help/");
}

// For kontext 120: help/120.html when it exists, else help/index.html, else an empty string.
QString seitePfad(int kontext)
{
    const QString dir = verzeichnis();
    const QString seite = dir + QString::number(kontext) + QStringLiteral(".html");
    if (QFileInfo::exists(seite))
        return seite;
    const QString index = dir + QStringLiteral("index.html");
    return QFileInfo::exists(index) ? index : QString();
}

QDialog *zeigen(int kontext, QWidget *parent)
{
    const QString seite = seitePfad(kontext);
    if (seite.isEmpty()) {
        Messages::errorOk(QStringLiteral("Die Hilfe ist nicht installiert (") + verzeichnis() + QStringLiteral(")."));
        return nullptr;
    }
    // A modal dialog blocks every window but its own children.
    if (!parent)
        parent = QApplication::activeModalWidget();
    // setParent hides a widget, which is why show is called below after every page change; passing
    // the current flags keeps it a separate window.
    if (g_viewer && g_viewer->parentWidget() != parent)
        g_viewer->setParent(parent, g_viewer->windowFlags());
    if (!g_viewer)
        g_viewer = viewerErzeugen(parent);
    auto *browser = g_viewer->findChild<QTextBrowser *>(QStringLiteral("HilfeBrowser"));
    browser->setSource(QUrl::fromLocalFile(seite));
    g_viewer->show();
    g_viewer->raise();
    g_viewer->activateWindow();
    return g_viewer;
}

void schliessen()
{
    if (g_viewer)
        g_viewer->close();
}

// The nearest widget with the property wins, e.g. a button without it inside a group box with
// helpContext 42 gives 42.
int kontextVon(const QWidget *control, int vorgabe)
{
    for (const QWidget *w = control; w; w = w->parentWidget()) {
        const QVariant v = w->property("helpContext");
        if (v.isValid())
            return v.toInt();
    }
    return vorgabe;
}

namespace {

// In context-help mode the click reaches the window as a WhatsThis event when
// the control itself has no text; the control under the pointer names the page.
class KontextHilfe : public QObject
{
public:
    // Parented to the window, so the filter is deleted with it.
    KontextHilfe(QWidget *fenster, int vorgabe) : QObject(fenster), m_fenster(fenster), m_vorgabe(vorgabe) {}

    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Only the window's own WhatsThis and QueryWhatsThis events are taken; accepting
        // QueryWhatsThis tells Qt the window offers help at the pointer.
        if (o != m_fenster || (e->type() != QEvent::WhatsThis && e->type() != QEvent::QueryWhatsThis))
            return false;
        if (e->type() == QEvent::WhatsThis) {
            // childAt is null over the window's own area, and then the window's context is used.
            const QWidget *ziel = m_fenster->childAt(static_cast<QHelpEvent *>(e)->pos());
            // Ends context-help mode first, so later clicks in the viewer work normally.
            QWhatsThis::leaveWhatsThisMode();
            zeigen(kontextVon(ziel ? ziel : m_fenster, m_vorgabe), m_fenster);
        }
        // Accepting and returning true stops the event here.
        e->accept();
        return true;
    }

private:
    QWidget *m_fenster;
    int m_vorgabe;
};

} // namespace

// Each call installs one filter and two actions on the window.
void einrichten(QWidget *fenster, int vorgabe)
{
    fenster->installEventFilter(new KontextHilfe(fenster, vorgabe));
    auto *hilfe = new QAction(fenster);
    hilfe->setShortcut(QKeySequence(Qt::Key_F1));
    // WindowShortcut makes F1 fire only while this window is active.
    hilfe->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(hilfe, &QAction::triggered, fenster, [fenster, vorgabe] {
        QWidget *fokus = QApplication::focusWidget();
        // The focused control counts only when it lies inside this window; otherwise the window's
        // own context or vorgabe is used.
        zeigen(kontextVon(fokus && fenster->isAncestorOf(fokus) ? fokus : fenster, vorgabe), fenster);
    });
    fenster->addAction(hilfe);
    auto *direkt = new QAction(fenster);
    direkt->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    direkt->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(direkt, &QAction::triggered, fenster, [] { QWhatsThis::enterWhatsThisMode(); });
    fenster->addAction(direkt);
}

} // namespace Hilfe
