#pragma once

// A PostgreSQL server of its own for a test program, started by
// scripts/postgres-test-server.sh and stopped with the object (or, should the program be
// killed, when the script sees it gone).

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace harness {

class PostgresServer
{
public:
    // Why there is no server: `missing` when PostgreSQL is not installed at all.
    struct Failure
    {
        bool missing = false;
        QString message;
    };

    // `script`: the path of postgres-test-server.sh.
    static std::unique_ptr<PostgresServer> start(const QString &script, Failure *failure)
    {
        QProcess p;
        p.start(script, {QStringLiteral("start")});
        // initdb and the start take about a second; a loaded machine many more.
        const bool ended = p.waitForFinished(120000);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        const QStringList out =
            QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        if (!ended || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 ||
            out.size() != 2) {
            if (!ended)
                p.kill();
            failure->missing = ended && p.exitCode() == 3;
            failure->message = ended ? err : QStringLiteral("%1 start did not end").arg(script);
            if (failure->message.isEmpty())
                failure->message = p.errorString();
            return nullptr;
        }
        bool ok = false;
        const int port = out.at(1).toInt(&ok);
        if (!ok) {
            failure->message = QStringLiteral("%1 start printed no port").arg(script);
            return nullptr;
        }
        return std::unique_ptr<PostgresServer>(new PostgresServer(script, out.at(0), port));
    }

    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;
    ~PostgresServer()
    {
        if (m_folder.isEmpty())
            return;
        QProcess p;
        p.start(m_script, {QStringLiteral("stop"), m_folder});
        p.waitForFinished(60000);
    }

    int port() const { return m_port; }
    // The user the server knows: it trusts every connection from this machine.
    static QString user() { return QStringLiteral("orvane"); }

private:
    PostgresServer(QString script, QString folder, int port)
        : m_script(std::move(script)), m_folder(std::move(folder)), m_port(port)
    {}

    QString m_script;
    QString m_folder;
    int m_port = 0;
};

} // namespace harness
