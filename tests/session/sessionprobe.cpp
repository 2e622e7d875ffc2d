// Runs one session start as a host would and prints every message box it
// showed, one per line: "MSG|caption|text|buttons" (line breaks as \r).
// When the login is asked for, it prints the texts of Qt's standard
// dialogs as the session left them: "TEXT|element|text".
#include "core/platform/messageservice.h"
#include "core/session/sitzung.h"
#include "core/session/ravologinform.h"
#include "core/platform/dialogausfuehrung.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <cstdio>

// Declared with C linkage so the calls bind to the core library's exported names, the same two
// that the launcher test logs.
extern "C" unsigned char strgstart();
extern "C" unsigned char strgstop();

namespace {

// The scripted base class picks the answer, and this class then prints the request. The output
// shows every box in the order shown, with the buttons offered joined by commas.
class PrintingService : public ScriptedMessageService
{
public:
    MsgButton show(const MessageRequest &request) override
    {
        const MsgButton answer = ScriptedMessageService::show(request);
        QStringList buttons;
        for (MsgButton b : request.buttons)
            buttons << textOf(b);
        QString text = request.text;
        // Turning the CR into a literal "\r" keeps each message on one output line, which the
        // server-login test matches.
        text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
        std::printf("MSG|%s|%s|%s\n", qPrintable(captionOf(request.kind)), text.toUtf8().constData(),
                    qPrintable(buttons.join(QLatin1Char(','))));
        // Flushing per message keeps the lines even when the process ends inside strgstart without
        // returning.
        std::fflush(stdout);
        return answer;
    }
};

void text(const char *element, const QString &text)
{
    std::printf("TEXT|%s|%s\n", element, text.toUtf8().constData());
}

void standardDialogeZeigen()
{
    // The non-native dialog is built from Qt widgets, so its labels can be found by object name.
    // Children that are not found are skipped without output.
    QFileDialog datei;
    datei.setOption(QFileDialog::DontUseNativeDialog);
    for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
        if (const QLabel *label = datei.findChild<QLabel *>(QLatin1String(name)))
            text(name, label->text());
    if (const QDialogButtonBox *box = datei.findChild<QDialogButtonBox *>())
        if (const QAbstractButton *knopf = box->button(QDialogButtonBox::Cancel))
            text("fileDialogCancel", knopf->text());
    // One button box with five standard buttons exposes Qt's texts for those buttons.
    const QDialogButtonBox knoepfe(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes
                                   | QDialogButtonBox::No | QDialogButtonBox::Close);
    text("Cancel", knoepfe.button(QDialogButtonBox::Cancel)->text());
    text("Yes", knoepfe.button(QDialogButtonBox::Yes)->text());
    text("No", knoepfe.button(QDialogButtonBox::No)->text());
    text("Close", knoepfe.button(QDialogButtonBox::Close)->text());
    std::fflush(stdout);
}

} // namespace

int main()
{
    // Kept static so the installed pointer stays valid until the process ends, not just until main
    // returns.
    static PrintingService service;
    // FLUV_ANSWERS is a comma list where "Ja" means Ja and any other entry means Nein;
    // "Ja,Ja,Nein" queues three answers.
    for (const QString &a : qEnvironmentVariable("FLUV_ANSWERS").split(QLatin1Char(','), Qt::SkipEmptyParts))
        service.addAnswer(a == QLatin1String("Ja") ? MsgButton::Ja : MsgButton::Nein);
    MessageService::install(&service);
    // When the login form is asked for, it prints LOGIN and the dialog texts, then rejects, as if
    // the user cancelled.
    DialogAntwort<TLoginForm> login([](TLoginForm &) {
        std::printf("LOGIN\n");
        standardDialogeZeigen();
        return int(QDialog::Rejected);
    });
    strgstart();
    // Printed only if strgstart returns to main; the tests read its absence as the process ending
    // inside the start.
    std::printf("STARTED\n");
    strgstop();
    return 0;
}
