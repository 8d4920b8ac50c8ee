#pragma once

// Tests that point the program at folders of their own (configuration, data) change the
// environment for a while and must leave it as they found it, whatever assertion ends them.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

namespace harness {

// Sets (or, with a null value, unsets) one environment variable for the life of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_saved(qgetenv(name))
    {
        set(value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

    void set(const QByteArray &value) const
    {
        if (value.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, value);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_saved;
};

// A temporary folder that stands in for one of the user's (XDG_CONFIG_HOME, XDG_DATA_HOME)
// for the life of the object.
class ScopedFolder
{
public:
    explicit ScopedFolder(const char *variable) : m_env(variable, QFile::encodeName(m_dir.path()))
    {}

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    bool isEmpty() const
    {
        return QDir(m_dir.path())
            .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir m_dir; // made before the variable points at it
    ScopedEnv m_env;
};

} // namespace harness
