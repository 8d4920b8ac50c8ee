// The connection doctor against fake trees (a configuration folder, /dev, /proc, the group
// file and the folders services are installed in, all in a temporary folder), real devices
// (pseudo-terminals) and the simulated ECU. The account is given to the checks, so that the
// permission findings hold when the tests run as root.

#include "e2e/simulatedecu.h"
#include "link/connectiondoctor.h"
#include "support/logicframes.h"
#include "support/pseudoterminal.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace {

using harness::PseudoTerminal;
using Kind = DoctorFinding::Kind;

// Generous: these waits tell a hang from progress on a busy machine, they measure nothing.
constexpr int kDeadlineMs = 20000;

// Not the owner of the pseudo-terminals, whoever runs the tests.
constexpr uid_t kTechnician = 4321;
// The process id written into the account, so that a fake proc entry under this number counts as
// this program rather than as another holder; no real process has to carry it.
constexpr qint64 kThisProgram = 999999;

// Builds fake configuration, dev, proc, group-file, binary and unit folders inside a temporary
// folder, with a pseudo-terminal as the real device. Cases add links and files to it, then hand
// paths and account to checkPort.
class DoctorTree
{
public:
    DoctorTree()
    {
        paths.configHome = root.filePath(QStringLiteral("config"));
        paths.dev = root.filePath(QStringLiteral("dev"));
        paths.proc = root.filePath(QStringLiteral("proc"));
        paths.groupFile = root.filePath(QStringLiteral("group"));
        paths.binaryFolders = {root.filePath(QStringLiteral("sbin"))};
        paths.unitFolders = {root.filePath(QStringLiteral("units"))};
        // The group file is not created here; only technician() writes one.
        for (const QString &folder :
             {paths.dev, paths.proc, paths.binaryFolders[0], paths.unitFolders[0], portsFolder()})
            QDir().mkpath(folder);
        // The account starts as the running user's, with only the pid replaced.
        account = DoctorAccount::current();
        account.pid = kThisProgram;
    }

    QString portsFolder() const { return paths.configHome + QStringLiteral("/orvane/ports"); }
    QString com1() const { return portsFolder() + QStringLiteral("/com1"); }
    // An ASSERT failure here only leaves this helper; the parameterised test checks
    // HasFatalFailure after arranging so it stops on a half-built tree.
    static void link(const QString &target, const QString &at)
    {
        QDir().mkpath(QFileInfo(at).path());
        ASSERT_TRUE(QFile::link(target, at)) << at.toStdString();
    }
    static void write(const QString &file, const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The group that owns the pseudo-terminal's device node, read afresh on each call.
    gid_t deviceGroup() const
    {
        struct stat st = {};
        ::stat(QFile::encodeName(pty.slave()).constData(), &st);
        return st.st_gid;
    }
    // The technician's account, with the device's group named dialout, the account listed in
    // it or not, and the group in this session or not.
    void technician(bool listed, bool inSession, mode_t mode)
    {
        // The mode set here is what the mode and group cases are judged against.
        ASSERT_EQ(::chmod(QFile::encodeName(pty.slave()).constData(), mode), 0);
        // The account is listed in another group whatever happens: only the device's counts.
        write(paths.groupFile, QStringLiteral("video:x:%1:tech\ndialout:x:%2:ann%3\n")
                                   .arg(deviceGroup() + 1)
                                   .arg(deviceGroup())
                                   .arg(listed ? QStringLiteral(",tech") : QString())
                                   .toUtf8());
        // The uid and primary group are kTechnician, not the device's owner, so only the group
        // bits of the mode can grant access. For device group 5 with listed true, the group file
        // reads "video:x:6:tech" and "dialout:x:5:ann,tech".
        account.uid = kTechnician;
        account.name = QStringLiteral("tech");
        account.primaryGroup = kTechnician;
        account.sessionGroups = {kTechnician};
        if (inSession)
            account.sessionGroups.push_back(deviceGroup());
    }
    // Points port 1's link, com1, straight at the pseudo-terminal.
    void linkPortToPty() { link(pty.slave(), com1()); }

    QTemporaryDir root;
    PseudoTerminal pty;
    DoctorPaths paths;
    DoctorAccount account;
};

// Returns the first finding of the given kind, or nullptr when there is none.
const DoctorFinding *findKind(const std::vector<DoctorFinding> &findings, Kind kind)
{
    for (const DoctorFinding &f : findings)
        if (f.kind == kind)
            return &f;
    return nullptr;
}

// Renders the kinds as numbers for failure messages, e.g. "3 7 ".
std::string kinds(const std::vector<DoctorFinding> &findings)
{
    std::string text;
    for (const DoctorFinding &f : findings)
        text += std::to_string(static_cast<int>(f.kind)) + ' ';
    return text;
}

// One parameterised row. arrange shapes the tree, expected names the finding that must appear
// exactly once, and field with value picks one of its members to compare. opens says whether
// checkPort should find the port openable.
struct Case
{
    const char *name;
    std::function<void(DoctorTree &)> arrange;
    Kind expected;
    QString DoctorFinding::*field = nullptr; // a field of the finding, and what it holds
    std::function<QString(const DoctorTree &)> value;
    bool opens = false; // the ECU is worth asking
};

// Lets gtest print a row by its name instead of its bytes.
std::ostream &operator<<(std::ostream &out, const Case &c)
{
    return out << c.name;
}

QString ptyPath(const DoctorTree &t)
{
    return t.pty.slave();
}

// Port 1 without a link defaults to ttyUSB0 under the fake dev folder, as the first two rows show.
// Every row with opens false must also yield a Problem finding, and every row with opens true must
// yield none.
const Case kCases[] = {
    {"NoDeviceForThePort", [](DoctorTree &) {}, Kind::NoDevice, &DoctorFinding::path,
     [](const DoctorTree &t) { return t.paths.dev + QStringLiteral("/ttyUSB0"); }},
    {"DeviceOfThePortWithoutLink",
     [](DoctorTree &t) { DoctorTree::link(t.pty.slave(), t.paths.dev + "/ttyUSB0"); },
     Kind::PortDefault, &DoctorFinding::path,
     [](const DoctorTree &t) { return t.paths.dev + QStringLiteral("/ttyUSB0"); }, true},
    {"DanglingLink",
     [](DoctorTree &t) { DoctorTree::link(t.root.filePath("unplugged"), t.com1()); },
     Kind::LinkDangling, &DoctorFinding::target,
     [](const DoctorTree &t) { return t.root.filePath(QStringLiteral("unplugged")); }},
    {"RegularFile",
     [](DoctorTree &t) {
         // A regular file behind com1 is reported with detail "file".
         DoctorTree::write(t.root.filePath("notes.txt"), "not a device\n");
         DoctorTree::link(t.root.filePath("notes.txt"), t.com1());
     },
     Kind::NotCharacterDevice, &DoctorFinding::detail,
     [](const DoctorTree &) { return QStringLiteral("file"); }},
    {"CharacterDeviceThatIsNoTerminal",
     [](DoctorTree &t) { DoctorTree::link(QStringLiteral("/dev/null"), t.com1()); },
     Kind::NotTerminal, &DoctorFinding::path,
     [](const DoctorTree &) { return QStringLiteral("/dev/null"); }},
    {"SerialDeviceFreeToOpen", [](DoctorTree &t) { t.linkPortToPty(); }, Kind::NotHeld,
     &DoctorFinding::path, ptyPath, true},
    {"AccountNotInTheDevicesGroup",
     [](DoctorTree &t) {
         // The account is neither listed in dialout nor holding it in the session, so the finding
         // names dialout.
         t.linkPortToPty();
         t.technician(false, false, 0660);
     },
     Kind::NotInGroup, &DoctorFinding::group,
     [](const DoctorTree &) { return QStringLiteral("dialout"); }},
    {"GroupJoinedButNotInThisSession",
     [](DoctorTree &t) {
         // Listed in the group file but missing from sessionGroups, as after joining a group
         // without logging in again.
         t.linkPortToPty();
         t.technician(true, false, 0660);
     },
     Kind::GroupNotInSession, &DoctorFinding::group,
     [](const DoctorTree &) { return QStringLiteral("dialout"); }},
    {"GroupInThisSession",
     [](DoctorTree &t) {
         t.linkPortToPty();
         t.technician(true, true, 0660);
     },
     Kind::Accessible, &DoctorFinding::path, ptyPath, true},
    {"ModeLetsNobodyIn",
     [](DoctorTree &t) {
         // Even with group membership in the session, mode 0000 is reported as "c---------": a
         // character device with no permission bits.
         t.linkPortToPty();
         t.technician(true, true, 0000);
     },
     Kind::ModeForbids, &DoctorFinding::detail,
     [](const DoctorTree &) { return QStringLiteral("c---------"); }},
    {"HeldByAnotherProcess",
     [](DoctorTree &t) {
         // Process 4242 holds the pty through fd 7 among a plain fd entry, while process 77 holds
         // only /dev/null and must not be reported.
         t.linkPortToPty();
         DoctorTree::write(t.paths.proc + "/4242/comm", "minicom\n");
         DoctorTree::write(t.paths.proc + "/4242/fd/0", "");
         DoctorTree::link(t.pty.slave(), t.paths.proc + "/4242/fd/7");
         DoctorTree::link(QStringLiteral("/dev/null"), t.paths.proc + "/77/fd/1");
     },
     Kind::HeldBy, &DoctorFinding::process,
     [](const DoctorTree &) { return QStringLiteral("minicom"); }},
    {"HeldByThisProgram",
     [](DoctorTree &t) {
         // The same kind of holding, but under the pid given in the account, so it is reported as
         // this program's.
         t.linkPortToPty();
         const QString self = t.paths.proc + QStringLiteral("/%1").arg(kThisProgram);
         DoctorTree::write(self + "/comm", "orvane\n");
         DoctorTree::link(t.pty.slave(), self + "/fd/9");
     },
     Kind::HeldByThisProgram, &DoctorFinding::path, ptyPath},
    {"ModemManagerInstalled",
     [](DoctorTree &t) {
         // Finding the binary installed gives a finding with opens still true, so it is not a
         // Problem.
         t.linkPortToPty();
         DoctorTree::write(t.paths.binaryFolders[0] + "/ModemManager", "");
     },
     Kind::ModemManager, &DoctorFinding::target,
     [](const DoctorTree &t) { return t.paths.binaryFolders[0] + QStringLiteral("/ModemManager"); },
     true},
    {"BrlttyRulesInstalled",
     [](DoctorTree &t) { DoctorTree::write(t.paths.unitFolders[0] + "/brltty-udev.service", ""); },
     Kind::Brltty, &DoctorFinding::target,
     [](const DoctorTree &t) {
         // No port link is made here, so opens is false because port 1 has no device, not because
         // of this unit file.
         return t.paths.unitFolders[0] + QStringLiteral("/brltty-udev.service");
     }},
    {"StableNameThePortDoesNotUse",
     [](DoctorTree &t) {
         t.linkPortToPty();
         // A stable name exists for the pty, yet com1 points at the pty directly.
         DoctorTree::link(t.pty.slave(), t.paths.dev + "/serial/by-id/usb-FTDI_FT232R_A50-port0");
     },
     Kind::StableNameUnused, &DoctorFinding::target,
     [](const DoctorTree &t) {
         return t.paths.dev + QStringLiteral("/serial/by-id/usb-FTDI_FT232R_A50-port0");
     },
     true},
    {"StableNameThePortUses",
     [](DoctorTree &t) {
         const QString stable = t.paths.dev + "/serial/by-id/usb-FTDI_FT232R_A50-port0";
         DoctorTree::link(t.pty.slave(), stable);
         // com1 goes through the stable name, which is reported as its target.
         DoctorTree::link(stable, t.com1());
     },
     Kind::StableName, &DoctorFinding::target,
     [](const DoctorTree &t) {
         return t.paths.dev + QStringLiteral("/serial/by-id/usb-FTDI_FT232R_A50-port0");
     },
     true},
};

// Carries no state of its own; each row builds a fresh DoctorTree.
class DoctorChecksTest : public ::testing::TestWithParam<Case>
{
};

} // namespace

TEST_P(DoctorChecksTest, FindsWhatStandsInTheWay)
{
    DoctorTree tree;
    ASSERT_TRUE(tree.root.isValid());
    ASSERT_TRUE(tree.pty.ok());
    // The arrange step's helpers assert without ending the test, so a fatal failure has to be
    // caught here.
    GetParam().arrange(tree);
    if (::testing::Test::HasFatalFailure())
        return;

    const DoctorChecks checks = checkPort(1, tree.paths, tree.account);
    const DoctorFinding *found = findKind(checks.findings, GetParam().expected);
    ASSERT_NE(found, nullptr) << "findings: " << kinds(checks.findings);
    // The pointer-to-member from the row picks which QString of the finding to compare.
    EXPECT_EQ(found->*GetParam().field, GetParam().value(tree));
    // Found once: a process holding another device (/dev/null) is no holder of this one.
    EXPECT_EQ(std::count_if(checks.findings.begin(), checks.findings.end(),
                            [](const DoctorFinding &f) { return f.kind == GetParam().expected; }),
              1)
        << "findings: " << kinds(checks.findings);
    EXPECT_EQ(checks.opens, GetParam().opens);
    // A problem found is the port's problem; none is claimed where there is none.
    const bool problem = std::any_of(checks.findings.begin(), checks.findings.end(), [](auto &f) {
        return f.severity() == DoctorFinding::Severity::Problem;
    });
    EXPECT_EQ(problem, !GetParam().opens) << "findings: " << kinds(checks.findings);
}

INSTANTIATE_TEST_SUITE_P(Ports, DoctorChecksTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Another opener of the pty holds an exclusive non-blocking flock on it.
TEST(DoctorChecks, AnotherOpenersLockIsInUse)
{
    DoctorTree tree;
    ASSERT_TRUE(tree.pty.ok());
    tree.linkPortToPty();
    const int fd = ::open(QFile::encodeName(tree.pty.slave()).constData(),
                          O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    // The descriptor is closed only after checkPort, so the lock is held during the check.
    const DoctorChecks checks = checkPort(1, tree.paths, tree.account);
    ::close(fd);
    EXPECT_NE(findKind(checks.findings, Kind::Locked), nullptr) << kinds(checks.findings);
    EXPECT_FALSE(checks.opens);
}

// Comment lines, blank lines and the malformed "broken" line are skipped. Members are split on
// commas with spaces trimmed and a trailing empty name dropped. An unknown gid or a missing file
// gives an empty result.
TEST(DoctorChecks, GroupFileNamesGroupsAndMembers)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("group"));
    DoctorTree::write(file, "# comment\n\nbroken\nplugdev:x:46:\ndialout:x:20:ann, bob,\n");
    const auto dialout = findGroup(file, 20);
    ASSERT_TRUE(dialout);
    EXPECT_EQ(dialout->name, QStringLiteral("dialout"));
    EXPECT_EQ(dialout->members, QStringList({QStringLiteral("ann"), QStringLiteral("bob")}));
    EXPECT_EQ(findGroup(file, 46)->members, QStringList());
    EXPECT_FALSE(findGroup(file, 21));
    EXPECT_FALSE(findGroup(dir.filePath(QStringLiteral("missing")), 20));
}

namespace {

// Runs the whole ConnectionDoctor, which reports through the finished signal after asking the ECU.
class DoctorAskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.root.isValid());
        ASSERT_TRUE(tree.pty.ok());
    }

    // Runs the doctor on port 1 and waits for its report; finished() never comes from start().
    const DoctorFinding &run()
    {
        QSignalSpy done(&doctor, &ConnectionDoctor::finished);
        doctor.start(1);
        // A port that cannot be opened can already have its findings when start returns; otherwise
        // the doctor is still running.
        EXPECT_EQ(done.count(), 0);
        EXPECT_TRUE(doctor.running() || !doctor.findings().empty());
        if (!done.wait(kDeadlineMs))
            ADD_FAILURE() << "no report";
        EXPECT_EQ(done.count(), 1);
        EXPECT_FALSE(doctor.running());
        // The last finding is the ECU verdict. The reference stays valid only while the doctor
        // lives and is not started again.
        return doctor.findings().back();
    }

    DoctorTree tree;
    // tree is declared first, so its paths and account exist when doctor is initialised with them.
    ConnectionDoctor doctor{tree.paths, tree.account};
};

} // namespace

TEST_F(DoctorAskTest, AnEcuThatAnswersIsNamedWithItsLot)
{
    // The port link is not made here; only the simulator is given the configuration folder.
    SimulatedEcu sim(tree.paths.configHome);
    QString error;
    ASSERT_TRUE(sim.start({QStringLiteral("--model"), QStringLiteral("ign6")}, &error))
        << error.toStdString();

    const DoctorFinding &last = run();
    ASSERT_EQ(last.kind, Kind::EcuAnswers) << last.detail.toStdString();
    // The "ign6" model makes the simulator answer with model byte 6.
    EXPECT_EQ(last.modelByte, 6);
    EXPECT_FALSE(last.model.isEmpty());
    EXPECT_TRUE(last.lot.startsWith(QStringLiteral("LOT: "))) << last.lot.toStdString();
    // The port is given back: the window's Connect finds it free.
    EXPECT_TRUE(checkPort(1, tree.paths, tree.account).opens);
}

TEST_F(DoctorAskTest, ALineNobodyAnswersOnIsSilent)
{
    tree.linkPortToPty();
    // Nothing writes back on the pty, so the wait ends with EcuSilent.
    EXPECT_EQ(run().kind, Kind::EcuSilent);
    // The connect command went out, as Connect sends it.
    EXPECT_FALSE(tree.pty.readWaiting().empty());
}

TEST_F(DoctorAskTest, FramesOfAnUnknownUnitNameTheirModelByte)
{
    tree.linkPortToPty();
    QSignalSpy done(&doctor, &ConnectionDoctor::finished);
    doctor.start(1);
    ASSERT_TRUE(doctor.running());
    // A well-formed frame whose model byte 0x33 the doctor does not know is reported with that
    // byte.
    const FrameBuilder frame(0x33);
    const auto &bytes = frame.bytes();
    tree.pty.write({bytes.begin(), bytes.end()});
    ASSERT_TRUE(done.wait(kDeadlineMs));
    EXPECT_EQ(doctor.findings().back().kind, Kind::EcuForeignFrames);
    EXPECT_EQ(doctor.findings().back().modelByte, 0x33);
}

TEST_F(DoctorAskTest, BytesThatAreNoFramesAreNoAnswer)
{
    tree.linkPortToPty();
    QSignalSpy done(&doctor, &ConnectionDoctor::finished);
    doctor.start(1);
    ASSERT_TRUE(doctor.running());
    // Forty 0x41 bytes contain no frame, so they count as garbage rather than silence.
    tree.pty.write(PseudoTerminal::Bytes(40, 0x41));
    ASSERT_TRUE(done.wait(kDeadlineMs));
    EXPECT_EQ(doctor.findings().back().kind, Kind::EcuGarbage);
}

TEST_F(DoctorAskTest, APortThatDoesNotOpenIsNotAsked)
{
    // No link and no device: the open fails, the ECU is not asked, and NoDevice is among the
    // findings.
    const DoctorFinding &last = run();
    EXPECT_EQ(last.kind, Kind::EcuNotAsked);
    EXPECT_NE(findKind(doctor.findings(), Kind::NoDevice), nullptr);
}
