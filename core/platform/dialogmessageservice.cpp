/*
 * Presents message and input requests as Qt dialogs over the active window, and makes one static
 * instance the default MessageService while static objects are initialized. show turns the
 * request's kind into an icon and each requested button into a push button with a role, remembers
 * which widget stands for which MsgButton, runs the box and maps the clicked widget back.
 */
#include "core/platform/dialogmessageservice.h"

#include "core/platform/hilfe.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>

namespace {
DialogMessageService g_dialogService;
// The comma expression calls setDefault during static initialization and yields a value the anchor
// function can refer to.
const bool g_registered = (MessageService::setDefault(&g_dialogService), true);
} // namespace

// Named as undefined on the link line of every binary that links the widget
// part (core/CMakeLists.txt), so that the registration above is linked in.
extern "C" void fluvDialogMessageServiceAnchor()
{
    (void)g_registered;
}

MsgButton DialogMessageService::show(const MessageRequest &request)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (request.kind) {
    case MsgKind::Warnung: icon = QMessageBox::Warning; break;
    case MsgKind::Fehler: icon = QMessageBox::Critical; break;
    case MsgKind::Informationen: icon = QMessageBox::Information; break;
    case MsgKind::Bestaetigen: icon = QMessageBox::Question; break;
    }
    QMessageBox box(icon, request.caption.isEmpty() ? captionOf(request.kind) : request.caption,
                    displayLines(request.text), QMessageBox::NoButton, QApplication::activeWindow());
    std::vector<std::pair<QAbstractButton *, MsgButton>> buttons;
    for (MsgButton b : request.buttons) {
        // Nein gets NoRole, Abbrechen RejectRole, Ja YesRole and every other button AcceptRole.
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        if (b == MsgButton::Nein)
            role = QMessageBox::NoRole;
        else if (b == MsgButton::Abbrechen)
            role = QMessageBox::RejectRole;
        else if (b == MsgButton::Ja)
            role = QMessageBox::YesRole;
        QPushButton *pb = box.addButton(textOf(b), role);
        buttons.emplace_back(pb, b);
        if (request.defaultButton && *request.defaultButton == b)
            box.setDefaultButton(pb);
    }
    // A request without buttons still gets an OK button, so the box can be closed and
    // buttons.back() below always has an element.
    if (buttons.empty())
        buttons.emplace_back(box.addButton(textOf(MsgButton::OK), QMessageBox::AcceptRole), MsgButton::OK);
    if (request.helpContext > 0) {
        auto *hilfe = new QShortcut(QKeySequence(Qt::Key_F1), &box);
        // Capturing the box by reference holds because the shortcut is the box's child and is
        // deleted with it.
        QObject::connect(hilfe, &QShortcut::activated, &box, [&box, kontext = request.helpContext] {
            Hilfe::zeigen(kontext, &box);
        });
    }
    box.exec();
    for (const auto &[widget, b] : buttons)
        if (box.clickedButton() == widget)
            return b;
    // Closed with Esc or the close box: the cancel-like button, else the last one.
    for (const auto &[widget, b] : buttons)
        if (b == MsgButton::Abbrechen || b == MsgButton::Nein)
            return b;
    // Ja, Nein and Abbrechen closed with Esc give Nein, the first cancel-like button in request
    // order; Ja and OK give OK.
    return buttons.back().second;
}

std::optional<QString> DialogMessageService::input(const InputRequest &request)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(request.caption);
    dialog.setLabelText(request.prompt);
    dialog.setTextValue(request.initial);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
    // Rejecting or closing gives nullopt, so an empty answer stays distinct from a cancel.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

