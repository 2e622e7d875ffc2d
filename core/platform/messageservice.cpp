/*
 * Routes every message box and input prompt of the program through one replaceable service, and
 * holds the helpers those services share. MessageService::current picks the service set by install
 * first, then the one set by setDefault, and last a logging service that writes each box to stderr
 * and answers as if Esc were pressed. The Messages shortcuts build a MessageRequest with the
 * kind's caption and pass it to current(), so swapping the service changes every box at once.
 * ScriptedMessageService records each request and answers from queued replies.
 */
#include "core/platform/messageservice.h"

#include <cstdio>

namespace {

// A program without widgets cannot ask: the box goes to stderr (a tool's
// log) and takes the answer a dialog closed with Esc gives. Written
// directly, not through Qt's messages, which a tool may silence.
void protokollieren(const QString &caption, const QString &text)
{
    // stdout is flushed first so that output already buffered appears before the box text when
    // both streams end up in the same log.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), displayLines(text).toLocal8Bit().constData());
    std::fflush(stderr);
}

class LogMessageService : public MessageService
{
public:
    MsgButton show(const MessageRequest &request) override
    {
        // A request without a caption gets the kind's caption, the same one a dialog would show.
        protokollieren(request.caption.isEmpty() ? captionOf(request.kind) : request.caption, request.text);
        return escapeAnswer(request.buttons);
    }
    std::optional<QString> input(const InputRequest &request) override
    {
        // Without a dialog nothing can be typed in, so every input counts as cancelled.
        protokollieren(request.caption, request.prompt);
        return std::nullopt;
    }
};

// Owned statically as the last fallback; g_default and g_service only point at services owned
// elsewhere and are never deleted here.
LogMessageService g_logService;
MessageService *g_default = nullptr;
MessageService *g_service = nullptr;

} // namespace

QString captionOf(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Warnung: return QStringLiteral("Warnung");
    case MsgKind::Fehler: return QStringLiteral("Fehler");
    case MsgKind::Informationen: return QStringLiteral("Informationen");
    case MsgKind::Bestaetigen: return QStringLiteral("Bestätigen");
    }
    // Reached only for a value outside the enum's named cases.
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
        // Either order of a CR/LF pair is taken as one break, but two equal characters stay two,
        // e.g. "a\r\n\r\nb" and "a\r\rb" both give "a\n\nb".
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

MsgButton escapeAnswer(const std::vector<MsgButton> &buttons)
{
    for (MsgButton b : buttons)
        if (b == MsgButton::Abbrechen || b == MsgButton::Nein)
            return b;
    // With no cancel-like button the last one is taken, e.g. {Ja, OK} gives OK; an empty list
    // gives OK.
    return buttons.empty() ? MsgButton::OK : buttons.back();
}

MessageService &MessageService::current()
{
    // An installed service always outranks the default.
    if (g_service)
        return *g_service;
    // The cast gives both branches of the conditional the same type.
    return g_default ? *g_default : static_cast<MessageService &>(g_logService);
}

void MessageService::setDefault(MessageService *service)
{
    g_default = service;
}

MessageService *MessageService::install(MessageService *service)
{
    // Returning the replaced pointer lets the caller restore it, as ScopedMessageService does;
    // nested scopes restore correctly only when they end in reverse order.
    MessageService *previous = g_service;
    g_service = service;
    return previous;
}

MsgButton ScriptedMessageService::show(const MessageRequest &request)
{
    // Without a queued answer the first button is taken, so an unscripted question is answered
    // with Ja.
    MsgButton answer = request.buttons.empty() ? MsgButton::OK : request.buttons.front();
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.erase(m_answers.begin());
    }
    // The stored copy carries the caption a dialog would show, so a test can check it even for
    // requests that left it empty.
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
    // Copied before the erase, because erasing would invalidate a reference to the front element.
    const ScriptedInput answer = m_inputs.front();
    m_inputs.erase(m_inputs.begin());
    // A cancelled entry is used up like any other, so later inputs keep their order.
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
    // The shortcuts always set the kind's caption, so a service never sees an empty caption from
    // them.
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
    // True only if the service answers Ja; the logging service answers Nein here, so without a
    // dialog the question counts as declined.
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
