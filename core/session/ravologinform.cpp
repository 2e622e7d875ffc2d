/*
 * Builds the login dialog in code: a title band, a drawn logo with the core library's file name
 * and version, boxes for name and password, and two buttons wired to accept and reject. Ausfuehren
 * builds a fresh dialog and fills in the given name. It centres the dialog on the primary screen
 * and runs it through DialogAusfuehren. Only on acceptance does it write back the normalised name
 * and the password as typed.
 */
#include "core/session/ravologinform.h"

#include "core/platform/dialogausfuehrung.h"
#include "core/platform/platformdirs.h"
#include "core/platform/schriften.h"
#include "core/platform/versioninfo.h"
#include "core/session/usernames.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The product picture of the dialog's left panel.
QPixmap logoBild()
{
    // The curves run from y=10 down in steps of 7, so the seventh lies at y=52, inside the
    // 64-pixel height.
    QPixmap pixmap(96, 64);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor klassen[] = {QColor(0, 0, 255), QColor(166, 202, 240), QColor(0, 128, 0), QColor(0, 255, 0),
                              QColor(255, 255, 0), QColor(255, 128, 0), QColor(255, 0, 0)};
    for (int i = 0; i < 7; ++i) {
        p.setPen(QPen(klassen[i], 5, Qt::SolidLine, Qt::RoundCap));
        const int y = 10 + i * 7;
        QPainterPath path(QPointF(6, y));
        path.cubicTo(QPointF(30, y - 8), QPointF(60, y + 8), QPointF(90, y));
        p.drawPath(path);
    }
    return pixmap;
}

} // namespace

TLoginForm::TLoginForm(QWidget *parent) : QDialog(parent)
{
    // The path is relative, so it resolves against the working directory. Without the file the
    // version is empty and the title reads "RAVO Version   Login".
    const QString ravoVersion = QFileInfo::exists(QStringLiteral("RAVO321.DLL"))
                                    ? fileVersionText(QStringLiteral("RAVO321.DLL"))
                                    : QString();
    setWindowTitle(QStringLiteral("RAVO Version ") + ravoVersion + QStringLiteral("  Login"));
    setFixedSize(361, 202);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    auto *band = new QLabel(QStringLiteral("TaMiX RAVO"), this);
    band->setFrameStyle(QFrame::Panel | QFrame::Raised);
    SchriftenEinrichten();
    QFont bandFont(QStringLiteral("Arial"));
    bandFont.setPointSize(12);
    bandFont.setBold(true);
    band->setFont(bandFont);
    band->setAlignment(Qt::AlignCenter);
    band->setMinimumHeight(28);
    outer->addWidget(band);

    auto *grid = new QGridLayout();
    grid->setContentsMargins(8, 4, 8, 0);
    outer->addLayout(grid);

    const QString corePath = PlatformDirs::coreLibraryPath();
    auto *logo = new QLabel(this);
    logo->setPixmap(logoBild());
    // The logo spans rows 0 and 1 of column 0. The library's name and version sit in rows 2 and 3,
    // beside the password label and box.
    grid->addWidget(logo, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(new QLabel(QFileInfo(corePath).fileName(), this), 2, 0);
    grid->addWidget(new QLabel(fileVersionText(corePath), this), 3, 0);

    grid->addWidget(new QLabel(QStringLiteral("Name"), this), 0, 1);
    UserEdit = new QLineEdit(this);
    grid->addWidget(UserEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Passwort"), this), 2, 1);
    PasswortEdit = new QLineEdit(this);
    PasswortEdit->setEchoMode(QLineEdit::Password);
    // Masked with "*" as the dialog asks, not the style's dot.
    PasswortEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    grid->addWidget(PasswortEdit, 3, 1);
    grid->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    UebernehmenButton = new QPushButton(QStringLiteral("über&nehmen"), this);
    // As the default button it takes Enter pressed in either box.
    UebernehmenButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("abbrechen"), this);
    buttons->addWidget(UebernehmenButton);
    buttons->addWidget(CancelButton);
    buttons->setContentsMargins(8, 0, 8, 0);
    outer->addLayout(buttons);

    connect(UebernehmenButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Ausfuehren sets the focus again after filling in the name and moving the form.
    PasswortEdit->setFocus();
}

bool TLoginForm::Ausfuehren(QString &benutzer, QString &passwort)
{
    // Each call builds its own dialog, without a parent, which is destroyed on return.
    TLoginForm form;
    form.UserEdit->setText(benutzer);
    // For example, an available area of 1920×1040 has its centre at (960,520), and the 361×202
    // form's rect centre is (180,100), so the top-left corner goes to (780,420).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    form.PasswortEdit->setFocus();
    // On any result other than Accepted, benutzer and passwort are left as they were.
    if (DialogAusfuehren(form) != QDialog::Accepted)
        return false;
    // Only the name is normalised; the password is kept exactly as typed, spaces included.
    benutzer = BenutzernameNormalisieren(form.UserEdit->text());
    passwort = form.PasswortEdit->text();
    return true;
}
