#pragma once

#include "core/platform/messageservice.h"

// The message service of the widget program: Qt message and input boxes over
// the active window. Linking the widget part of the platform makes it the
// default service (MessageService::setDefault), so a program shows dialogs
// without installing anything.
class DialogMessageService : public MessageService
{
public:
    MsgButton show(const MessageRequest &request) override;
    std::optional<QString> input(const InputRequest &request) override;
};
