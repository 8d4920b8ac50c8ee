#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <sys/types.h>

class HeadlessLink;

// The connection doctor: what stands between a port number and an ECU that answers, checked
// the way the usual Linux traps are found by hand (a dangling link, a missing adapter, the
// dialout group, another program holding the port, ModemManager or brltty), and then the ECU
// asked as Connect asks it. Each check gives findings as data; what they say to a technician
// is worded by whoever shows them.

// Where the checks look. The defaults are the system's own; tests hand over fake trees.
struct DoctorPaths
{
    QString configHome; // the configuration folder with orvane/ports; default: configFolder()
    QString dev = QStringLiteral("/dev");
    QString proc = QStringLiteral("/proc");
    QString groupFile = QStringLiteral("/etc/group");
    // Where the services that take serial adapters away would be installed.
    QStringList binaryFolders{QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                              QStringLiteral("/sbin"), QStringLiteral("/bin")};
    QStringList unitFolders{QStringLiteral("/lib/systemd/system"),
                            QStringLiteral("/usr/lib/systemd/system"),
                            QStringLiteral("/etc/systemd/system")};

    // The system's paths with the user's configuration folder.
    static DoctorPaths system();
};

// Who asks: the account the device's owner, group and mode are weighed against.
struct DoctorAccount
{
    uid_t uid = 0;
    QString name;                     // the login name, as /etc/group lists members
    gid_t primaryGroup = 0;           // the account's own group (its /etc/passwd entry)
    std::vector<gid_t> sessionGroups; // the groups this session has now (getgroups, getegid)
    qint64 pid = 0;                   // this program, which may hold the port itself

    // The account and session the program runs in.
    static DoctorAccount current();
};

// Everything a check found, one finding each; the fields a kind uses are listed beside it.
struct DoctorFinding
{
    enum class Severity { Ok, Warning, Problem };
    enum class Kind {
        PortLinked,         // ok: path (the port's link), target (where it leads)
        PortDefault,        // ok: path (no link: the USB adapter's usual device)
        LinkDangling,       // problem: path, target
        NoDevice,           // problem: path
        NotCharacterDevice, // problem: path, detail ("regular file", "folder", ...)
        NotTerminal,        // problem: path
        OpenFailed,         // problem: path, detail (the system's error)
        SerialDevice,       // ok: path
        Accessible,         // ok: path
        NotInGroup,         // problem: path, group
        GroupNotInSession,  // problem: path, group
        ModeForbids,        // problem: path, detail (mode, "crw-------"), group
        HeldBy,             // problem: path, pid, process
        HeldByThisProgram,  // problem: path, pid
        Locked,             // problem: path (another program's lock or exclusive mode)
        NotHeld,            // ok: path
        ModemManager,       // warning: target (the binary or unit found)
        Brltty,             // warning: target
        NoInterference,     // ok
        StableName,         // ok: path (the device), target (its /dev/serial/by-id name)
        StableNameUnused,   // warning: path, target
        EcuAnswers,         // ok: model (the model line), lot (the lot line), modelByte
        EcuForeignFrames,   // problem: modelByte
        EcuGarbage,         // problem: bytes came, no frame was an ECU's
        EcuSilent,          // problem: nothing came within the answer time
        EcuOpenFailed,      // problem: detail (the link's own sentence)
        EcuNotAsked,        // warning: an earlier problem keeps the port from opening
    };

    Kind kind = Kind::NoInterference;
    QString path;
    QString target;
    QString detail;
    QString group;
    qint64 pid = 0;
    QString process;
    int modelByte = -1;
    QString model;
    QString lot;

    Severity severity() const { return severityOf(kind); }
    static Severity severityOf(Kind kind);
};

// The checks that need no ECU, for port `port` (1 to 8): where the number leads, the device,
// the account's access to it, who holds it, the services that take adapters away and the
// adapter's stable name. They only look; nothing is opened for longer than a check takes.
struct DoctorChecks
{
    QString device;   // what the port number opens (the link, or the USB device)
    QString resolved; // the device the links end at; empty when there is none
    // The port opens as Connect opens it: worth asking the ECU.
    bool opens = false;
    std::vector<DoctorFinding> findings;
};
DoctorChecks checkPort(int port, const DoctorPaths &paths, const DoctorAccount &account);

// The processes whose open files include `device` (its device number and inode compared), by
// the /proc tree `proc`: pid and name. Processes this account may not look into are missed.
struct DeviceHolder
{
    qint64 pid = 0;
    QString name;
};
std::vector<DeviceHolder> deviceHolders(const QString &device, const QString &proc);

// Group `gid` as the group file `groupFile` lists it ("dialout:x:20:ann,bob"): its name and
// the accounts that join it at their next login; nothing when the file does not list it.
struct GroupEntry
{
    QString name;
    QStringList members;
};
std::optional<GroupEntry> findGroup(const QString &groupFile, gid_t gid);

// Runs every check for one port: checkPort() at once, then, when the port opens, the ECU is
// asked as Connect asks it (through HeadlessLink, at 9600 baud) and given `answerTime` to
// identify itself. finished() follows once, from the event loop, never from inside start().
// Nothing blocks meanwhile: the wait is a timer.
class ConnectionDoctor : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kAnswerTime{2000};

    explicit ConnectionDoctor(DoctorPaths paths = DoctorPaths::system(),
                              DoctorAccount account = DoctorAccount::current(),
                              QObject *parent = nullptr);
    ~ConnectionDoctor() override;

    void setAnswerTime(std::chrono::milliseconds time) { m_answerTime = time; }

    // Starts the checks of port `port`, forgetting the findings of an earlier run; a run under
    // way is abandoned.
    void start(int port);
    bool running() const { return m_running; }

    int port() const { return m_port; }
    QString device() const { return m_checks.device; }
    // Every finding so far, in the order the checks ran.
    const std::vector<DoctorFinding> &findings() const { return m_checks.findings; }

signals:
    void finished();

private:
    void askEcu();
    void onAnswerTime();
    void finishWith(DoctorFinding finding);
    void stopLink();

    DoctorPaths m_paths;
    DoctorAccount m_account;
    std::chrono::milliseconds m_answerTime = kAnswerTime;
    int m_port = 0;
    bool m_running = false;
    // Counts the runs: a report queued for an abandoned run is dropped.
    quint64 m_run = 0;
    DoctorChecks m_checks;
    QTimer m_answerTimer;
    std::unique_ptr<HeadlessLink> m_link;
    // What came from the line while asking.
    qint64 m_bytesReceived = 0;
    std::optional<int> m_foreignModelByte;
    std::optional<DoctorFinding> m_identified; // the model is known, its lot line comes next
};
