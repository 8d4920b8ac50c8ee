#pragma once

#include <QString>

#include <vector>

// A question for the technician, with one button per answer.
struct Question
{
    // What an answer does, so that the box places its button as the desktop expects.
    enum class Role {
        Accept,      // goes ahead
        Destructive, // goes ahead and gives something up
        Reject,      // leaves everything as it was
    };
    struct Answer
    {
        QString text;
        Role role = Role::Accept;
    };

    QString title;
    QString text;
    std::vector<Answer> answers;
    int defaultAnswer = 0; // the answer Enter gives
    int escapeAnswer = -1; // the answer Escape, or closing the box, gives
};

// The one way the tool reports to the user and asks: a modal box. Warnings have the
// exclamation icon and an OK button. Behind an interface so that tests can see the boxes and
// answer the questions without blocking.
class MessageSink
{
public:
    virtual ~MessageSink() = default;
    virtual void warn(const QString &title, const QString &text) = 0;
    // The index of the answer chosen. A sink that cannot ask gives the escape answer, so that
    // nothing is done that was not agreed to.
    virtual int ask(const Question &question) { return question.escapeAnswer; }
};
