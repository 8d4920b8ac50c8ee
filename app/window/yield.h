#pragma once

#include <QCoreApplication>

#include <functional>

// Lets pending window events run, as the editors' change handlers do before they look at
// their focus flag. The window owns one; a change raised while events are already being let
// through does not yield again, since nesting the event loop deeper would only let the same
// events re-enter. Tests replace the event loop with their own function.
class PendingEvents
{
public:
    PendingEvents() = default;
    explicit PendingEvents(std::function<void()> run) : m_run(std::move(run)) {}

    void yield()
    {
        if (m_yielding)
            return;
        m_yielding = true;
        if (m_run)
            m_run();
        else
            QCoreApplication::processEvents();
        m_yielding = false;
    }

private:
    std::function<void()> m_run;
    bool m_yielding = false;
};
