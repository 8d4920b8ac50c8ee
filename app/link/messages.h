#pragma once

#include <QString>

// The one way the link reports to the user: a modal box with the exclamation icon and an OK
// button. Behind an interface so that tests can see the boxes without blocking.
class MessageSink
{
public:
    virtual ~MessageSink() = default;
    virtual void warn(const QString &title, const QString &text) = 0;
};
