/*
 * Manages the symbolic links that lead the tool's ports 1 to 8 to serial devices, at the paths
 * m_resolver gives. link classifies a port's entry with lstat, then stat through it; links lists
 * all eight. assign checks the port and target, refuses to touch an entry that is not a link,
 * makes the folder, creates a symlink under a fresh temporary name in that folder and renames it
 * over the entry so the replacement is one step, then syncs the folder. remove unlinks the entry.
 * Failures come back as translated text through the error pointer.
 */
#include "link/portlinks.h"

#include "link/mscom.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Where the link at `path` leads, as written in it.
QString readLink(const QString &path)
{
    // readlink writes no terminator, so only the n bytes it returns are decoded; a failure gives
    // an empty string.
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(encoded(path).constData(), buffer.data(), buffer.size());
    return n < 0 ? QString() : QFile::decodeName(buffer.left(n));
}

// Makes `path` and every missing folder above it; on failure the errno of the step that
// failed and the folder it failed on.
bool makeFolders(const QString &path, int *code, QString *failedAt)
{
    struct stat st
    {
    };
    // stat follows links, so a link leading to a folder counts as a folder.
    if (::stat(encoded(path).constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        *code = ENOTDIR;
        *failedAt = path;
        return false;
    }
    // For /a/b/c the parents are made first, /a then /a/b; "/a" has its slash at 0, which ends the
    // recursion at the root.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0 && !makeFolders(path.left(slash), code, failedAt))
        return false;
    // EEXIST counts as success: the folder appeared between the stat and the mkdir.
    if (::mkdir(encoded(path).constData(), 0777) == 0 || errno == EEXIST)
        return true;
    *code = errno;
    *failedAt = path;
    return false;
}

// The folder holding `path` written through to the disk, so that a rename in it survives a
// power cut. Best effort: a failure here leaves the link in place.
void syncFolder(const QString &folder)
{
    // O_DIRECTORY makes a non-folder fail the open; the fsync result is not checked.
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

PortLinks::PortLinks(QString configHome) : m_resolver(std::move(configHome)) {}

QString PortLinks::folder() const
{
    // Taken from port 1's link path; assign and remove use this folder for every port.
    return QFileInfo(m_resolver.linkPath(MSCom::kFirstPort)).path();
}

PortLinks::Link PortLinks::link(int port) const
{
    Link l;
    l.port = port;
    l.path = m_resolver.linkPath(port);
    l.device = m_resolver.device(port);
    struct stat st
    {
    };
    // lstat does not follow the link, so a dangling link is still found; any lstat failure is
    // reported as None.
    if (::lstat(encoded(l.path).constData(), &st) != 0) {
        l.state = State::None;
        return l;
    }
    if (!S_ISLNK(st.st_mode)) {
        l.state = State::NotALink;
        return l;
    }
    l.target = readLink(l.path);
    // Following the link: failure means the target cannot be reached (Dangling), and a target that
    // is no character device gives NotSerial.
    if (::stat(encoded(l.path).constData(), &st) != 0)
        l.state = State::Dangling;
    else
        l.state = S_ISCHR(st.st_mode) ? State::Linked : State::NotSerial;
    return l;
}

std::vector<PortLinks::Link> PortLinks::links() const
{
    std::vector<Link> all;
    for (int port = MSCom::kFirstPort; port <= MSCom::kLastPort; ++port)
        all.push_back(link(port));
    return all;
}

bool PortLinks::checkPort(int port, QString *error) const
{
    if (port >= MSCom::kFirstPort && port <= MSCom::kLastPort)
        return true;
    *error = tr("There is no port %1. Choose a port from %2 to %3.")
                 .arg(port)
                 .arg(MSCom::kFirstPort)
                 .arg(MSCom::kLastPort);
    return false;
}

bool PortLinks::assign(int port, const QString &target, QString *error) const
{
    QString ignored;
    // A null error pointer is allowed; the text then goes to a local.
    if (!error)
        error = &ignored;
    if (!checkPort(port, error))
        return false;
    if (!QFileInfo(target).isAbsolute()) {
        *error = tr("Port %1 cannot lead to \"%2\": a device is named by its full path, such as "
                    "/dev/ttyUSB0.")
                     .arg(port)
                     .arg(target);
        return false;
    }
    struct stat st
    {
    };
    // stat follows links in the target, so a link leading to a character device is accepted.
    if (::stat(encoded(target).constData(), &st) != 0) {
        const int code = errno;
        *error =
            code == ENOENT
                ? tr("Port %1 cannot lead to %2: there is no such device. Is the adapter "
                     "plugged in?")
                      .arg(port)
                      .arg(target)
                : tr("Port %1 cannot lead to %2: %3.").arg(port).arg(target, systemError(code));
        return false;
    }
    if (!S_ISCHR(st.st_mode)) {
        *error = tr("Port %1 cannot lead to %2: it is not a serial device (no character device).")
                     .arg(port)
                     .arg(target);
        return false;
    }

    const Link now = link(port);
    // A regular file or folder at the link path is never replaced.
    if (now.state == State::NotALink) {
        *error = tr("%1 is not a link; Orvane leaves it alone. Move it away to give port %2 an "
                    "adapter.")
                     .arg(now.path)
                     .arg(port);
        return false;
    }

    const QString dir = folder();
    int code = 0;
    QString failedAt;
    if (!makeFolders(dir, &code, &failedAt)) {
        *error = tr("The folder %1 for the port links could not be made (%2: %3). Nothing was "
                    "changed.")
                     .arg(dir, failedAt, systemError(code));
        return false;
    }

    // A name of its own in the same folder, so that the rename below replaces the entry in
    // one step.
    QString temporary;
    // A random eight-digit hex suffix; only a name clash (EEXIST) is retried, up to 100 times, and
    // any other error stops at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = QStringLiteral("%1/.com%2.%3")
                        .arg(dir)
                        .arg(port)
                        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (::symlink(encoded(target).constData(), encoded(temporary).constData()) == 0) {
            // A clash on an earlier attempt left EEXIST in code, so success must reset it.
            code = 0;
            break;
        }
        code = errno;
        if (code != EEXIST)
            break;
    }
    // After 100 clashes code still holds EEXIST and is reported here.
    if (code != 0) {
        *error = tr("Port %1 could not be linked: the folder %2 cannot be written (%3). "
                    "Nothing was changed.")
                     .arg(port)
                     .arg(dir, systemError(code));
        return false;
    }
    // rename replaces an existing entry in one step; on failure the temporary link is removed, so
    // the folder is left as it was.
    if (::rename(encoded(temporary).constData(), encoded(now.path).constData()) != 0) {
        code = errno;
        ::unlink(encoded(temporary).constData());
        *error = tr("Port %1 could not be linked: %2 could not be replaced (%3). Nothing was "
                    "changed.")
                     .arg(port)
                     .arg(now.path, systemError(code));
        return false;
    }
    // Synced only once the new link is in place.
    syncFolder(dir);
    return true;
}

bool PortLinks::remove(int port, QString *error) const
{
    QString ignored;
    if (!error)
        error = &ignored;
    if (!checkPort(port, error))
        return false;
    const Link now = link(port);
    switch (now.state) {
    case State::None:
        // A port with no entry counts as already removed.
        return true;
    case State::NotALink:
        *error = tr("%1 is not a link; Orvane leaves it alone.").arg(now.path);
        return false;
    case State::Linked:
    case State::Dangling:
    case State::NotSerial:
        break;
    }
    // ENOENT is accepted: the entry went away between link and unlink.
    if (::unlink(encoded(now.path).constData()) != 0 && errno != ENOENT) {
        const int code = errno;
        *error = tr("The link of port %1 could not be removed: the folder %2 cannot be written "
                    "(%3).")
                     .arg(port)
                     .arg(folder(), systemError(code));
        return false;
    }
    syncFolder(folder());
    return true;
}
