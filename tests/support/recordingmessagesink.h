#pragma once

#include "link/messages.h"

#include <QString>

#include <utility>
#include <vector>

// Keeps every box (title, text) instead of showing it.
class RecordingMessageSink : public MessageSink
{
public:
    void warn(const QString &title, const QString &text) override
    {
        boxes.emplace_back(title, text);
    }
    std::vector<std::pair<QString, QString>> boxes;
};
