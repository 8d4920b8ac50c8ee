/*
 * Diagnoses why a numbered port may fail to reach the unit. checkPort runs file-system checks in a
 * fixed order (port link, device type, access by mode and groups, an open probe, other holders, a
 * stable by-id name, interfering services) and records one DoctorFinding per step.
 * ConnectionDoctor then asks the unit over a SerialPort and HeadlessLink, but only when those
 * checks find the port free to open, and waits up to m_answerTime for an identification and a live
 * frame. Every ending of a run (answer, failure or timeout) goes through finishWith, which emits
 * finished later from the event loop. m_run numbers the runs so that queued work from an earlier
 * run drops out.
 */
#include "link/connectiondoctor.h"

#include "link/configfolder.h"
#include "link/headlesslink.h"
#include "link/portresolver.h"
#include "link/serialadapters.h"
#include "link/serialport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using Finding = DoctorFinding;
using Kind = DoctorFinding::Kind;

namespace {

// The most a group file or a process name is read of: anything longer is no such file.
constexpr qint64 kGroupFileLimit = 4 * 1024 * 1024;
constexpr qint64 kProcessNameLimit = 256;

// A service that can grab serial devices. It counts as present when any of its program files or
// unit files exists; whether it is running is not checked.
struct Service
{
    Kind kind;
    QStringList binaries;
    QStringList units;
};

// Checked in this order by checkPort. Each service adds at most one finding, naming the first of
// its candidate paths that exists.
const Service kServices[] = {
    {Kind::ModemManager,
     {QStringLiteral("ModemManager")},
     {QStringLiteral("ModemManager.service")}},
    {Kind::Brltty,
     {QStringLiteral("brltty")},
     {QStringLiteral("brltty.service"), QStringLiteral("brltty-udev.service")}},
};

Finding finding(Kind kind, const QString &path = {}, const QString &target = {})
{
    Finding f;
    f.kind = kind;
    f.path = path;
    f.target = target;
    return f;
}

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// stat follows symbolic links, so a link to a device yields the device's own mode and numbers. Any
// failure, a missing file included, gives nullopt.
std::optional<struct stat> statPath(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

// "crw-rw----", as ls shows a device's mode.
QString modeText(mode_t mode)
{
    // The type letter is 'c', 'd' or '-' for anything else. For example, a regular file with mode
    // 0644 gives "-rw-r--r--".
    QString text;
    text += S_ISCHR(mode) ? QLatin1Char('c') : S_ISDIR(mode) ? QLatin1Char('d') : QLatin1Char('-');
    const mode_t bits[] = {S_IRUSR, S_IWUSR, S_IXUSR, S_IRGRP, S_IWGRP,
                           S_IXGRP, S_IROTH, S_IWOTH, S_IXOTH};
    const char letters[] = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i)
        text += (mode & bits[i]) ? QLatin1Char(letters[i]) : QLatin1Char('-');
    return text;
}

// Both bits must be set, because the probe and the link open the port read-write.
bool readWrite(mode_t mode, mode_t read, mode_t write)
{
    return (mode & read) && (mode & write);
}

// sessionGroups holds the process's supplementary groups plus its effective group, as
// DoctorAccount::current() fills them.
bool inSession(const DoctorAccount &account, gid_t gid)
{
    return std::find(account.sessionGroups.begin(), account.sessionGroups.end(), gid) !=
           account.sessionGroups.end();
}

// Whether the account may read and write the device, by its owner, group and mode as the
// system decides for a process of this session.
bool mayReadWrite(const struct stat &st, const DoctorAccount &account)
{
    // Root passes whatever the mode bits say.
    if (account.uid == 0)
        return true;
    // Only one class of bits applies: owner first, then group, then others. An owner refused by
    // the owner bits is refused even when the group or other bits would allow.
    if (st.st_uid == account.uid)
        return readWrite(st.st_mode, S_IRUSR, S_IWUSR);
    if (inSession(account, st.st_gid))
        return readWrite(st.st_mode, S_IRGRP, S_IWGRP);
    return readWrite(st.st_mode, S_IROTH, S_IWOTH);
}

// Why the account may not read and write the device, and what the group has to do with it.
Finding accessFinding(const QString &device, const struct stat &st, const DoctorPaths &paths,
                      const DoctorAccount &account)
{
    const std::optional<GroupEntry> group = findGroup(paths.groupFile, st.st_gid);
    Finding f = finding(Kind::ModeForbids, device);
    f.group = group ? group->name : QString::number(st.st_gid);
    f.detail = modeText(st.st_mode);
    // When the group bits themselves forbid, joining the group would not help, so the kind stays
    // ModeForbids.
    const bool groupMay = readWrite(st.st_mode, S_IRGRP, S_IWGRP);
    // Owning the device, the account gets the owner's rights only, whatever its groups.
    if (!groupMay || st.st_uid == account.uid)
        return f;
    // Membership counts through the account's primary group or the group file's member list.
    // Example: a device owned by root:dialout with mode 0660, an account that is not the owner,
    // and no dialout membership gives NotInGroup. A member by these records whose session lacks
    // the group gives GroupNotInSession.
    const bool member =
        account.primaryGroup == st.st_gid || (group && group->members.contains(account.name));
    if (!member)
        f.kind = Kind::NotInGroup;
    else if (!inSession(account, st.st_gid))
        f.kind = Kind::GroupNotInSession;
    return f;
}

QString fileTypeCode(const struct stat &st)
{
    if (S_ISREG(st.st_mode))
        return QStringLiteral("file");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("folder");
    return QStringLiteral("other");
}

// What opening the device as the serial port does, without taking it, shows.
struct OpenProbe
{
    Kind kind = Kind::SerialDevice; // SerialDevice, NotTerminal or OpenFailed
    QString error;                  // the system's text, for OpenFailed
    // Another opener holds the device's lock or has put it in exclusive mode.
    bool locked = false;
};

// O_NONBLOCK keeps the open from waiting on the line, and O_NOCTTY keeps the device from becoming
// the controlling terminal. The descriptor is closed before returning, so the probe holds nothing
// afterwards.
OpenProbe probeOpen(const QString &device)
{
    OpenProbe probe;
    const QByteArray native = QFile::encodeName(device);
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // Only a terminal in another program's exclusive mode refuses a second opener so.
        if (error == EBUSY) {
            probe.locked = true;
            return probe;
        }
        probe.kind = Kind::OpenFailed;
        probe.error = systemErrorText(error);
        return probe;
    }
    // A device that opens but is not a terminal gets NotTerminal, and no lock check is made.
    if (::isatty(fd) != 1) {
        probe.kind = Kind::NotTerminal;
    } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        probe.locked = errno == EWOULDBLOCK;
    } else {
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return probe;
}

// Whether the file an open descriptor names is the device: the same device number for a
// character device, else the same file.
bool sameFile(const struct stat &a, const struct stat &b)
{
    if (S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode))
        return a.st_rdev == b.st_rdev;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Reads at most `limit` bytes. An unreadable file gives an empty string, which callers read as no
// data: no group found, or an empty process name.
QString readSmallFile(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(limit));
}

} // namespace

// Only configHome is set here; every other path keeps the DoctorPaths default.
DoctorPaths DoctorPaths::system()
{
    DoctorPaths paths;
    paths.configHome = configFolder();
    return paths;
}

DoctorAccount DoctorAccount::current()
{
    DoctorAccount account;
    account.uid = ::getuid();
    account.primaryGroup = ::getgid();
    account.pid = static_cast<qint64>(::getpid());
    // 16384 bytes of string storage for getpwuid_r. If the entry does not fit or no entry exists,
    // name stays empty and primaryGroup stays getgid().
    std::vector<char> buffer(16384);
    passwd entry = {};
    passwd *found = nullptr;
    if (::getpwuid_r(account.uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        account.name = QString::fromLocal8Bit(found->pw_name);
        account.primaryGroup = found->pw_gid;
    }
    // getgroups(0, nullptr) returns the count. The second call can return fewer if the list
    // changed in between, so the vector is cut to what was got, or emptied on error.
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        account.sessionGroups.resize(static_cast<std::size_t>(count));
        const int got = ::getgroups(count, account.sessionGroups.data());
        account.sessionGroups.resize(static_cast<std::size_t>(std::max(got, 0)));
    }
    // The effective group is added because getgroups need not include it. A duplicate does not
    // change inSession's answer.
    account.sessionGroups.push_back(::getegid());
    return account;
}

// The first group of kinds is Ok and the second Warning. The last group breaks out to the shared
// Problem return.
DoctorFinding::Severity DoctorFinding::severityOf(Kind kind)
{
    switch (kind) {
    case Kind::PortLinked:
    case Kind::PortDefault:
    case Kind::SerialDevice:
    case Kind::Accessible:
    case Kind::NotHeld:
    case Kind::NoInterference:
    case Kind::StableName:
    case Kind::EcuAnswers:
        return Severity::Ok;
    case Kind::ModemManager:
    case Kind::Brltty:
    case Kind::StableNameUnused:
    case Kind::EcuNotAsked:
        return Severity::Warning;
    case Kind::LinkDangling:
    case Kind::NoDevice:
    case Kind::NotCharacterDevice:
    case Kind::NotTerminal:
    case Kind::OpenFailed:
    case Kind::NotInGroup:
    case Kind::GroupNotInSession:
    case Kind::ModeForbids:
    case Kind::HeldBy:
    case Kind::HeldByThisProgram:
    case Kind::Locked:
    case Kind::EcuForeignFrames:
    case Kind::EcuGarbage:
    case Kind::EcuSilent:
    case Kind::EcuOpenFailed:
        break;
    }
    return Severity::Problem;
}

// Parses group-file lines of the form name:password:gid:members, and the first line whose third
// field equals gid wins. Example: "dialout:x:20:alpha,beta" with gid 20 gives the name dialout and
// the members alpha and beta. Lines with fewer than three fields, an empty name or a non-numeric
// id are skipped.
std::optional<GroupEntry> findGroup(const QString &groupFile, gid_t gid)
{
    const QString text = readSmallFile(groupFile, kGroupFileLimit);
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        const auto fields = line.split(QLatin1Char(':'));
        if (fields.size() < 3 || fields[0].isEmpty())
            continue;
        bool ok = false;
        const qulonglong id = fields[2].toULongLong(&ok);
        if (!ok || id != gid)
            continue;
        GroupEntry entry;
        entry.name = fields[0].toString();
        if (fields.size() > 3)
            for (const QStringView member : fields[3].split(QLatin1Char(','), Qt::SkipEmptyParts))
                entry.members << member.trimmed().toString();
        return entry;
    }
    return std::nullopt;
}

// Walks <proc>/<pid>/fd for every numeric entry, in name order, and lists each process at most
// once, with its comm name. A process whose fd folder this account cannot read yields no entries,
// so it goes unseen.
std::vector<DeviceHolder> deviceHolders(const QString &device, const QString &proc)
{
    std::vector<DeviceHolder> holders;
    const std::optional<struct stat> wanted = statPath(device);
    if (!wanted)
        return holders;
    const QDir procDir(proc);
    const QStringList entries = procDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QDir fds(procDir.filePath(entry + QStringLiteral("/fd")));
        const QStringList names =
            fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            const QString fdPath = fds.filePath(name);
            // Only descriptors of device files are looked at: a descriptor of a socket, a pipe
            // or a file on a network share is never followed.
            const QString target = QFileInfo(fdPath).symLinkTarget();
            if (!target.startsWith(QLatin1Char('/')) || !S_ISCHR(wanted->st_mode))
                continue;
            const std::optional<struct stat> st = statPath(target);
            if (!st || !sameFile(*st, *wanted))
                continue;
            const QString comm =
                readSmallFile(procDir.filePath(entry + QStringLiteral("/comm")), kProcessNameLimit)
                    .trimmed();
            holders.push_back({pid, comm});
            // One matching descriptor is enough for a process; its others are not looked at.
            break;
        }
    }
    return holders;
}

// Later steps depend on earlier ones. The device is stat'ed only once resolved, probed only when
// it is a character device the account may use, and searched for holders only when the probe finds
// a terminal. opens ends true only when no lock and no holder is seen.
DoctorChecks checkPort(int port, const DoctorPaths &paths, const DoctorAccount &account)
{
    DoctorChecks checks;
    std::vector<Finding> &out = checks.findings;
    const PortResolver resolver(paths.configHome, paths.dev);
    checks.device = resolver.device(port);
    const QFileInfo entry(checks.device);
    // linked is true only when the resolver's device is this port's link path; any other device is
    // a default name.
    const bool linked = checks.device == resolver.linkPath(port);
    if (entry.exists())
        checks.resolved = entry.canonicalFilePath();
    // Unlinked, an existing default gives PortDefault and a missing one NoDevice. Linked, a link
    // whose target does not exist resolves to nothing and gives LinkDangling with the raw target;
    // otherwise PortLinked with the canonical path.
    if (!linked)
        out.push_back(
            finding(checks.resolved.isEmpty() ? Kind::NoDevice : Kind::PortDefault, checks.device));
    else if (checks.resolved.isEmpty())
        out.push_back(finding(Kind::LinkDangling, checks.device, entry.symLinkTarget()));
    else
        out.push_back(finding(Kind::PortLinked, checks.device, checks.resolved));

    bool opens = false;
    // Skipped when nothing resolved, so a missing device adds no device findings and opens stays
    // false.
    if (const auto st = checks.resolved.isEmpty() ? std::nullopt : statPath(checks.resolved)) {
        if (!S_ISCHR(st->st_mode)) {
            Finding f = finding(Kind::NotCharacterDevice, checks.resolved);
            f.detail = fileTypeCode(*st);
            out.push_back(f);
        } else if (!mayReadWrite(*st, account)) {
            out.push_back(accessFinding(checks.resolved, *st, paths, account));
        } else {
            const OpenProbe probe = probeOpen(checks.resolved);
            Finding f = finding(probe.kind, checks.resolved);
            f.detail = probe.error;
            out.push_back(f);
            if (probe.kind == Kind::SerialDevice) {
                out.push_back(finding(Kind::Accessible, checks.resolved));
                const std::vector<DeviceHolder> holders =
                    deviceHolders(checks.resolved, paths.proc);
                for (const DeviceHolder &holder : holders) {
                    Finding h =
                        finding(holder.pid == account.pid ? Kind::HeldByThisProgram : Kind::HeldBy,
                                checks.resolved);
                    h.pid = holder.pid;
                    h.process = holder.name;
                    out.push_back(h);
                }
                // A holder this account cannot look into shows only by its lock.
                if (probe.locked && holders.empty())
                    out.push_back(finding(Kind::Locked, checks.resolved));
                if (!probe.locked && holders.empty())
                    out.push_back(finding(Kind::NotHeld, checks.resolved));
                // Only this case lets start() go on to ask the unit.
                opens = !probe.locked && holders.empty();
            }
        }
        // StableName only when the user's link text is exactly the by-id name. For example, a link
        // to /dev/ttyUSB0 while a by-id name for that device exists gives StableNameUnused.
        const QString stable =
            stableDevicePath(checks.resolved, paths.dev + QStringLiteral("/serial/by-id"));
        if (!stable.isEmpty()) {
            const bool used = linked && entry.symLinkTarget() == stable;
            out.push_back(
                finding(used ? Kind::StableName : Kind::StableNameUnused, checks.resolved, stable));
        }
    }

    // Program paths are tried before unit paths, folder by folder. NoInterference is added only
    // when no service was found.
    bool interference = false;
    for (const Service &service : kServices) {
        QStringList candidates;
        for (const QString &folder : paths.binaryFolders)
            for (const QString &name : service.binaries)
                candidates << QDir(folder).filePath(name);
        for (const QString &folder : paths.unitFolders)
            for (const QString &name : service.units)
                candidates << QDir(folder).filePath(name);
        const auto present = std::find_if(candidates.begin(), candidates.end(),
                                          [](const QString &p) { return QFileInfo::exists(p); });
        if (present != candidates.end()) {
            out.push_back(finding(service.kind, {}, *present));
            interference = true;
        }
    }
    if (!interference)
        out.push_back(finding(Kind::NoInterference));
    checks.opens = opens;
    return checks;
}

ConnectionDoctor::ConnectionDoctor(DoctorPaths paths, DoctorAccount account, QObject *parent)
    : QObject(parent), m_paths(std::move(paths)), m_account(std::move(account))
{
    m_answerTimer.setSingleShot(true);
    connect(&m_answerTimer, &QTimer::timeout, this, &ConnectionDoctor::onAnswerTime);
}

// Disconnecting first keeps anything the link emits while closing from reaching this object as it
// is destroyed. The unique_ptr then deletes the link directly.
ConnectionDoctor::~ConnectionDoctor()
{
    m_answerTimer.stop();
    if (m_link) {
        m_link->disconnect(this);
        m_link->close();
    }
}

// The timer is stopped first so onAnswerTime cannot end a run that is being torn down. Without a
// link, only the timer is touched.
void ConnectionDoctor::stopLink()
{
    m_answerTimer.stop();
    if (m_link) {
        m_link->disconnect(this);
        m_link->close();
        // Its own reports may be under way: it goes once they are over.
        m_link.release()->deleteLater();
    }
}

// Each call drops any earlier run and bumps m_run, so queued callbacks that captured the old
// number do nothing. The file checks run synchronously. Only a port they find free to open is
// asked over the link; otherwise the run ends at once with EcuNotAsked.
void ConnectionDoctor::start(int port)
{
    stopLink();
    ++m_run;
    m_port = port;
    m_running = true;
    m_bytesReceived = 0;
    m_foreignModelByte.reset();
    m_identified.reset();
    m_checks = checkPort(port, m_paths, m_account);
    if (!m_checks.opens) {
        // finishWith queues finished, so even this synchronous ending reaches receivers only after
        // start() returns.
        finishWith(finding(Kind::EcuNotAsked, m_checks.device));
        return;
    }
    askEcu();
}

// All connections are made and the timer started before connectTo, so no report of this attempt
// goes unheard.
void ConnectionDoctor::askEcu()
{
    auto port = std::make_unique<SerialPort>(PortResolver(m_paths.configHome, m_paths.dev));
    // Counts every received byte on the raw port, so that a timeout can tell garbage from silence.
    connect(port.get(), &MSCom::lineReceived, this,
            [this](const QByteArray &bytes) { m_bytesReceived += bytes.size(); });
    m_link = std::make_unique<HeadlessLink>(std::move(port));
    // Identification alone does not finish the run; it waits for the first live frame so the lot
    // caption can be added.
    connect(m_link.get(), &HeadlessLink::identified, this,
            [this](std::uint8_t modelByte, const QString &modelLine) {
                Finding f = finding(Kind::EcuAnswers, m_checks.device);
                f.modelByte = modelByte;
                f.model = modelLine;
                m_identified = f;
            });
    connect(m_link.get(), &HeadlessLink::liveFrame, this,
            [this](const logic::LiveFrame &frame, const std::vector<logic::ReadbackRow> &) {
                // A frame before identification is ignored, and the timer decides instead.
                if (!m_identified)
                    return;
                Finding f = *m_identified;
                f.lot = QString::fromStdString(frame.values.lotCaption);
                finishWith(f);
            });
    connect(m_link.get(), &HeadlessLink::unitNotIdentified, this,
            [this](std::uint8_t modelByte) { m_foreignModelByte = modelByte; });
    connect(m_link.get(), &HeadlessLink::failed, this, [this](const QString &text) {
        Finding f = finding(Kind::EcuOpenFailed, m_checks.device);
        f.detail = text;
        finishWith(f);
    });
    // A unit that was not ready for the first connect command gets another while time is left,
    // as a technician would press Connect again.
    connect(m_link.get(), &HeadlessLink::linkLost, this, [this, run = m_run] {
        // Queued so the reconnect happens after the link has finished reporting the loss. The
        // check drops it when a new run has begun, the run has finished or the answer time is
        // over.
        QMetaObject::invokeMethod(
            this,
            [this, run] {
                if (run == m_run && m_running && m_link && m_answerTimer.isActive())
                    m_link->connectTo(m_port);
            },
            Qt::QueuedConnection);
    });
    m_answerTimer.start(m_answerTime);
    m_link->connectTo(m_port);
}

void ConnectionDoctor::onAnswerTime()
{
    // A timeout queued before finishWith stopped the timer arrives here and is ignored.
    if (!m_running)
        return;
    // Precedence: a foreign model byte beats received bytes, and received bytes beat silence. For
    // example, 40 bytes with no model byte give EcuGarbage.
    Finding f = finding(Kind::EcuSilent, m_checks.device);
    if (m_foreignModelByte) {
        f.kind = Kind::EcuForeignFrames;
        f.modelByte = *m_foreignModelByte;
    } else if (m_bytesReceived > 0) {
        f.kind = Kind::EcuGarbage;
    }
    finishWith(f);
}

void ConnectionDoctor::finishWith(DoctorFinding last)
{
    // Only the first ending of a run counts: once m_running is false, any later report or the
    // timer does nothing.
    if (!m_running)
        return;
    m_running = false;
    m_checks.findings.push_back(std::move(last));
    stopLink();
    // Never from inside start() or the link's own report: the receiver may start again.
    QMetaObject::invokeMethod(
        this,
        [this, run = m_run] {
            // The run check drops this emit when start() was called again before it was delivered.
            if (run == m_run && !m_running)
                emit finished();
        },
        Qt::QueuedConnection);
}
