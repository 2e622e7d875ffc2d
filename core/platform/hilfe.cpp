#include "core/platform/hilfe.h"

#include "core/platform/messageservice.h"
#include "core/platform/platformdirs.h"

#include <QApplication>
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

QPointer<QDialog> g_viewer;

QDialog *viewerErzeugen(QWidget *parent)
{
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
    browser->setObjectName(QStringLiteral("HilfeBrowser"));
    browser->setOpenExternalLinks(true);
    layout->addWidget(browser);

    zurueck->setEnabled(false);
    QObject::connect(browser, &QTextBrowser::backwardAvailable, zurueck, &QPushButton::setEnabled);
    QObject::connect(zurueck, &QPushButton::clicked, browser, &QTextBrowser::backward);
    QObject::connect(inhalt, &QPushButton::clicked, browser, [browser] {
        browser->setSource(QUrl::fromLocalFile(verzeichnis() + QStringLiteral("index.html")));
    });
    QObject::connect(schliessen, &QPushButton::clicked, dlg, &QDialog::close);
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

} // namespace Hilfe
