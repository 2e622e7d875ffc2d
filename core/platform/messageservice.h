#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The buttons and icons of the program's message boxes. Captions and button
// texts are German and fixed: "Warnung", "Fehler", "Informationen",
// "Bestätigen"; "&Ja", "&Nein", "OK", "Abbrechen".
enum class MsgButton { Ja, Nein, OK, Abbrechen };
enum class MsgKind { Warnung, Fehler, Informationen, Bestaetigen };

struct MessageRequest
{
    MsgKind kind = MsgKind::Informationen;
    QString caption;                // defaults to the kind's caption
    QString text;
    std::vector<MsgButton> buttons; // in the order shown
    std::optional<MsgButton> defaultButton;
    int helpContext = 0;            // F1 in the box opens this help page (0 = none)
};

struct InputRequest
{
    QString caption;
    QString prompt;
    QString initial;
};

QString captionOf(MsgKind kind);
// The text as a box shows it: "\r\n", "\n\r" and a lone "\r" each are one
// line break ("\n"), as the messages' Windows-style breaks were meant.
QString displayLines(const QString &text);
QString textOf(MsgButton button);
// The answer of a box closed with Esc or its close box: the cancel-like
// button ("Abbrechen", else "&Nein"), else the last one ("OK" when none).
MsgButton escapeAnswer(const std::vector<MsgButton> &buttons);

// Every message box, question and input box of the program goes through the
// installed service. Without one installed, the default service answers: the
// dialog service of the widget part (dialogmessageservice.h) in a program
// that links it, else one that logs each box and answers it as if closed
// with Esc. Tests install a scripted one and read what was shown.
class MessageService
{
public:
    virtual ~MessageService() = default;
    virtual MsgButton show(const MessageRequest &request) = 0;
    // Returns the entered text, or nothing when cancelled.
    virtual std::optional<QString> input(const InputRequest &request) = 0;

    static MessageService &current();
    // Installs a service for the process and returns the one it replaces
    // (nullptr for the default service).
    static MessageService *install(MessageService *service);
    // Sets the default service (nullptr: the logging one). For the widget
    // part of the platform, which registers its dialogs when linked.
    static void setDefault(MessageService *service);
};

// Shortcuts for the common boxes.
namespace Messages {
// Error box of the workbench: caption "Fehler", the single button "Abbrechen".
void error(const QString &text);
// Error box with an "OK" button.
void errorOk(const QString &text);
void information(const QString &text, int helpContext = 0);
void warning(const QString &text);
// A warning with "&Ja" and "&Nein"; true for "&Ja".
bool question(const QString &text, MsgButton defaultButton = MsgButton::Ja);
// An error box with "&Ja" and "&Nein"; true for "&Ja".
bool errorQuestion(const QString &text);
std::optional<QString> input(const QString &caption, const QString &prompt, const QString &initial);
}

// Scripted answers for tests and batch runs: answers are taken in order; when
// they run out, the first button of a box is taken and an input is cancelled.
class ScriptedMessageService : public MessageService
{
public:
    struct Shown
    {
        MessageRequest request;
        MsgButton answer;
    };

    void addAnswer(MsgButton button) { m_answers.push_back(button); }
    void addInput(std::optional<QString> text) { m_inputs.push_back({!text.has_value(), text.value_or(QString())}); }

    MsgButton show(const MessageRequest &request) override;
    std::optional<QString> input(const InputRequest &request) override;

    const std::vector<Shown> &shown() const { return m_shown; }
    const std::vector<InputRequest> &inputsShown() const { return m_inputsShown; }
    QStringList shownTexts() const;
    void clear();

private:
    std::vector<MsgButton> m_answers;
    struct ScriptedInput
    {
        bool cancelled = false;
        QString text;
    };
    std::vector<ScriptedInput> m_inputs;
    std::vector<Shown> m_shown;
    std::vector<InputRequest> m_inputsShown;
};

// Installs a service for the life of a scope.
class ScopedMessageService
{
public:
    explicit ScopedMessageService(MessageService *service) : m_previous(MessageService::install(service)) {}
    ~ScopedMessageService() { MessageService::install(m_previous); }
    ScopedMessageService(const ScopedMessageService &) = delete;
    ScopedMessageService &operator=(const ScopedMessageService &) = delete;

private:
    MessageService *m_previous;
};
