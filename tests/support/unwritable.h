#pragma once

// Places a log file cannot be written to, as a technician meets them: a folder without write
// permission, a read-only file system, a folder that is not there, a folder named as the file,
// a named pipe nobody reads. And a device that takes nothing: a full disk.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <vector>

#include <sys/stat.h>

namespace harness {

// Writes fail with "No space left on device", as on a full disk.
inline const QString kFullDisk = QStringLiteral("/dev/full");

struct UnwritableTarget
{
    const char *what;
    QString path;
    const char *reason; // part of the system's text
};

// Made inside `dir`. The folder without write permission is left out where permissions do not
// hold (running as root); the read-only file system stands for it then.
inline std::vector<UnwritableTarget> unwritableTargets(const QTemporaryDir &dir)
{
    std::vector<UnwritableTarget> targets;
    const QString readOnly = dir.filePath(QStringLiteral("read-only"));
    QDir().mkpath(readOnly);
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(readOnly + QStringLiteral("/probe"));
    if (probe.open(QIODevice::WriteOnly))
        probe.remove();
    else
        targets.push_back({"folder without write permission", readOnly + QStringLiteral("/run.csv"),
                           "Permission denied"});
    targets.push_back({"read-only file system", QStringLiteral("/sys/orvane-run.csv"), ""});
    targets.push_back({"missing folder", dir.filePath(QStringLiteral("no/such/run.csv")),
                       "No such file or directory"});
    const QString folder = dir.filePath(QStringLiteral("a-folder"));
    QDir().mkpath(folder);
    targets.push_back({"folder", folder, "Is a directory"});
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ::mkfifo(QFile::encodeName(pipe).constData(), 0600);
    targets.push_back({"named pipe nobody reads", pipe, "No such device or address"});
    targets.push_back({"empty name", QString(), "No such file or directory"});
    return targets;
}

} // namespace harness
