// Runs one session start as a host would and prints every message box it
// showed, one per line: "MSG|caption|text|buttons" (line breaks as \r).
#include "core/platform/messageservice.h"
#include "core/session/sitzung.h"

#include <QString>
#include <cstdio>

extern "C" unsigned char strgstart();
extern "C" unsigned char strgstop();

namespace {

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
        text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
        std::printf("MSG|%s|%s|%s\n", qPrintable(captionOf(request.kind)), text.toUtf8().constData(),
                    qPrintable(buttons.join(QLatin1Char(','))));
        std::fflush(stdout);
        return answer;
    }
};

} // namespace

int main()
{
    static PrintingService service;
    for (const QString &a : qEnvironmentVariable("FLUV_ANSWERS").split(QLatin1Char(','), Qt::SkipEmptyParts))
        service.addAnswer(a == QLatin1String("Ja") ? MsgButton::Ja : MsgButton::Nein);
    MessageService::install(&service);
    setLoginDialogFunktion([](QString &, QString &) {
        std::printf("LOGIN\n");
        return false;
    });
    strgstart();
    std::printf("STARTED\n");
    strgstop();
    return 0;
}
