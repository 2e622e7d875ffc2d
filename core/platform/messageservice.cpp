#include "core/platform/messageservice.h"

#include "core/platform/hilfe.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>

namespace {
DialogMessageService g_dialogService;
MessageService *g_service = nullptr;
}

QString captionOf(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Warnung: return QStringLiteral("Warnung");
    case MsgKind::Fehler: return QStringLiteral("Fehler");
    case MsgKind::Informationen: return QStringLiteral("Informationen");
    case MsgKind::Bestaetigen: return QStringLiteral("Bestätigen");
    }
    return QString();
}

QString textOf(MsgButton button)
{
    switch (button) {
    case MsgButton::Ja: return QStringLiteral("&Ja");
    case MsgButton::Nein: return QStringLiteral("&Nein");
    case MsgButton::OK: return QStringLiteral("OK");
    case MsgButton::Abbrechen: return QStringLiteral("Abbrechen");
    }
    return QString();
}

QString displayLines(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            const QChar other = c == QLatin1Char('\r') ? QLatin1Char('\n') : QLatin1Char('\r');
            if (i + 1 < text.size() && text.at(i + 1) == other)
                ++i;
            out += QLatin1Char('\n');
        } else {
            out += c;
        }
    }
    return out;
}

MessageService &MessageService::current()
{
    return g_service ? *g_service : static_cast<MessageService &>(g_dialogService);
}

MessageService *MessageService::install(MessageService *service)
{
    MessageService *previous = g_service;
    g_service = service;
    return previous;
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
    if (buttons.empty())
        buttons.emplace_back(box.addButton(textOf(MsgButton::OK), QMessageBox::AcceptRole), MsgButton::OK);
    if (request.helpContext > 0) {
        auto *hilfe = new QShortcut(QKeySequence(Qt::Key_F1), &box);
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
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

MsgButton ScriptedMessageService::show(const MessageRequest &request)
{
    MsgButton answer = request.buttons.empty() ? MsgButton::OK : request.buttons.front();
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.erase(m_answers.begin());
    }
    MessageRequest shownRequest = request;
    if (shownRequest.caption.isEmpty())
        shownRequest.caption = captionOf(request.kind);
    m_shown.push_back({shownRequest, answer});
    return answer;
}

std::optional<QString> ScriptedMessageService::input(const InputRequest &request)
{
    m_inputsShown.push_back(request);
    if (m_inputs.empty())
        return std::nullopt;
    const ScriptedInput answer = m_inputs.front();
    m_inputs.erase(m_inputs.begin());
    if (answer.cancelled)
        return std::nullopt;
    return answer.text;
}

QStringList ScriptedMessageService::shownTexts() const
{
    QStringList texts;
    for (const Shown &s : m_shown)
        texts << s.request.text;
    return texts;
}

void ScriptedMessageService::clear()
{
    m_answers.clear();
    m_inputs.clear();
    m_shown.clear();
    m_inputsShown.clear();
}

namespace Messages {

static MsgButton showBox(MsgKind kind, const QString &text, std::vector<MsgButton> buttons,
                         std::optional<MsgButton> defaultButton = std::nullopt, int helpContext = 0)
{
    MessageRequest request;
    request.kind = kind;
    request.caption = captionOf(kind);
    request.text = text;
    request.buttons = std::move(buttons);
    request.defaultButton = defaultButton;
    request.helpContext = helpContext;
    return MessageService::current().show(request);
}

void error(const QString &text) { showBox(MsgKind::Fehler, text, {MsgButton::Abbrechen}); }
void errorOk(const QString &text) { showBox(MsgKind::Fehler, text, {MsgButton::OK}); }
void information(const QString &text, int helpContext)
{
    showBox(MsgKind::Informationen, text, {MsgButton::OK}, std::nullopt, helpContext);
}
void warning(const QString &text) { showBox(MsgKind::Warnung, text, {MsgButton::OK}); }

bool question(const QString &text, MsgButton defaultButton)
{
    return showBox(MsgKind::Warnung, text, {MsgButton::Ja, MsgButton::Nein}, defaultButton) == MsgButton::Ja;
}

bool errorQuestion(const QString &text)
{
    return showBox(MsgKind::Fehler, text, {MsgButton::Ja, MsgButton::Nein}) == MsgButton::Ja;
}

std::optional<QString> input(const QString &caption, const QString &prompt, const QString &initial)
{
    return MessageService::current().input({caption, prompt, initial});
}

} // namespace Messages
