#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

// Whoever opens the named pipe for reading is found out: it is opened for writing at once,
// which also lets such a reader go on instead of waiting for ever, so that a test of code that
// must never open a pipe fails instead of hanging.
class PipeWatch
{
public:
    explicit PipeWatch(std::string pipe) : m_pipe(std::move(pipe))
    {
        m_thread = std::thread([this] {
            while (!m_stop) {
                const int fd = ::open(m_pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    m_opened = true;
                    ::close(fd);
                }
                std::this_thread::yield();
            }
        });
    }
    ~PipeWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    PipeWatch(const PipeWatch &) = delete;
    PipeWatch &operator=(const PipeWatch &) = delete;
    bool opened() const { return m_opened; }

private:
    std::string m_pipe;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_opened{false};
    std::thread m_thread;
};
