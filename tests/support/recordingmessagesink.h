#pragma once

#include "link/messages.h"

#include <QString>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

// Keeps every box (title, text) instead of showing it, and answers questions as the test says.
class RecordingMessageSink : public MessageSink
{
public:
    void warn(const QString &title, const QString &text) override
    {
        boxes.emplace_back(title, text);
    }
    // The next answer the test queued (an index into the question's answers), else the escape
    // answer, as when the box is closed.
    int ask(const Question &question) override
    {
        questions.push_back(question);
        if (onAsk)
            onAsk();
        if (answers.empty())
            return question.escapeAnswer;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<std::pair<QString, QString>> boxes;
    std::vector<Question> questions;
    std::deque<int> answers;
    // Runs while a question is open, as events do under a real box.
    std::function<void()> onAsk;
};
