#include "link/settingsfile.h"

#include "posix/filedescriptor.h"

#include "logic/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string_view bytesView(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

SettingsText refused(const QString &reason)
{
    return {SettingsText::State::Refused, {}, reason};
}

QString notRegular()
{
    return QObject::tr("it is not a regular file");
}

QString tooLarge()
{
    return QObject::tr("it is larger than %1, too large for a settings file")
        .arg(QLocale().formattedDataSize(kMaxSettingsFileSize));
}

// Held from before the file is read until its new text has been renamed into place, so that a
// second program's read-modify-write waits for the first one's and keeps its line. The file
// itself cannot carry the lock, as the rename puts a new file in its place; a lock file beside
// it does, removed by its holder when done. A waiter that then holds a removed file holds no
// lock, and takes the new one instead.
class SettingsLock
{
public:
    explicit SettingsLock(const QString &path) : m_name(QFile::encodeName(path + ".lock"))
    {
        // A writer holds the lock for one small file's write; one that holds it far longer is
        // stuck, and the window is not kept waiting for it.
        constexpr int kTries = 1000;
        constexpr unsigned long kPauseMs = 10;
        for (int attempt = 0; attempt < kTries; ++attempt) {
            const int fd = ::open(m_name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                                  S_IRUSR | S_IWUSR);
            if (fd < 0) {
                m_reason = qt_error_string(errno);
                return;
            }
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                const int reason = errno;
                ::close(fd);
                if (reason != EWOULDBLOCK && reason != EINTR) {
                    m_reason = qt_error_string(reason);
                    return;
                }
                QThread::msleep(kPauseMs);
                continue;
            }
            struct stat held
            {
            };
            struct stat named
            {
            };
            if (::fstat(fd, &held) == 0 && ::lstat(m_name.constData(), &named) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
                m_fd = fd;
                return;
            }
            ::close(fd);
        }
        m_reason = QObject::tr("another program keeps %1 locked")
                       .arg(QDir::toNativeSeparators(QFile::decodeName(m_name)));
    }
    ~SettingsLock()
    {
        if (m_fd < 0)
            return;
        // Removed while still held: whoever opened it meanwhile sees that it is gone.
        ::unlink(m_name.constData());
        ::close(m_fd);
    }
    SettingsLock(const SettingsLock &) = delete;
    SettingsLock &operator=(const SettingsLock &) = delete;

    bool held() const { return m_fd >= 0; }
    const QString &reason() const { return m_reason; }

private:
    QByteArray m_name;
    int m_fd = -1;
    QString m_reason;
};

} // namespace

SettingsText readSettingsText(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // The type is looked at before opening: opening a named pipe would wait for a writer.
    struct stat st
    {
    };
    if (::stat(name.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        return refused(qt_error_string(errno));
    }
    if (!S_ISREG(st.st_mode))
        return refused(notRegular());
    if (st.st_size > kMaxSettingsFileSize)
        return refused(tooLarge());
    // Not blocking, and looked at again once open, for a file swapped in meanwhile.
    const posix::FileDescriptor fd(
        ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return refused(qt_error_string(errno));
    if (::fstat(fd.get(), &st) != 0)
        return refused(qt_error_string(errno));
    if (!S_ISREG(st.st_mode))
        return refused(notRegular());
    // One byte over the limit tells a file that grew meanwhile.
    QByteArray text(kMaxSettingsFileSize + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < text.size()) {
        const ssize_t n =
            ::read(fd.get(), text.data() + got, static_cast<size_t>(text.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return refused(qt_error_string(errno));
        if (n == 0)
            break;
        got += n;
    }
    if (got > kMaxSettingsFileSize)
        return refused(tooLarge());
    text.truncate(got);
    return {SettingsText::State::Read, text, {}};
}

std::optional<QString> readSetting(const QString &path, const QString &section, const QString &key,
                                   QString *error)
{
    setError(error, {});
    const SettingsText file = readSettingsText(path);
    if (file.state == SettingsText::State::Refused) {
        setError(error, QObject::tr("the settings file %1 cannot be read (%2)")
                            .arg(QDir::toNativeSeparators(path), file.reason));
        return std::nullopt;
    }
    const auto value =
        logic::rawIniValue(bytesView(file.text), section.toStdString(), key.toStdString());
    if (!value)
        return std::nullopt;
    return QString::fromStdString(*value);
}

bool writeSetting(const QString &path, const QString &section, const QString &key,
                  const QString &value, QString *error)
{
    const auto fail = [&](const QString &why) {
        setError(error, QObject::tr("the settings file %1 cannot be written (%2)")
                            .arg(QDir::toNativeSeparators(path), why));
        return false;
    };
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QObject::tr("its folder cannot be made"));
    const SettingsLock lock(path);
    if (!lock.held())
        return fail(lock.reason());
    // Written from what was read whole, or not at all: the lines it holds (the access code
    // among them) are never lost for one that could not be read.
    const SettingsText current = readSettingsText(path);
    if (current.state == SettingsText::State::Refused)
        return fail(QObject::tr("it cannot be read: %1; it is left as it was").arg(current.reason));
    const bool exists = current.state == SettingsText::State::Read;
    const auto text = logic::withIniValue(bytesView(current.text), section.toStdString(),
                                          key.toStdString(), value.toStdString());
    if (!text)
        return fail(QObject::tr("the value does not fit on one line"));

    // QSaveFile writes beside the file and renames over it, following a link to the file and
    // keeping its permissions.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (!exists)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(text->data(), static_cast<qint64>(text->size())) !=
            static_cast<qint64>(text->size()) ||
        !file.commit())
        return fail(file.errorString());
    return true;
}
