#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks of the window at start, or of the program without a window.
struct StartOptions
{
    std::optional<int> port;        // --port N: the port chosen in the port list
    bool connect = false;           // --connect: Connect pressed once the window is shown
    std::optional<QString> datalog; // --datalog FILE: a datalog from the first accepted frame
    std::optional<QString> capture; // --capture FILE: every block received and frame sent
    bool overwrite = false;         // --overwrite: the files above and --save's may be replaced
    // --save FILE, --restore FILE: the program runs without a window, saves the unit's
    // calibration or restores one, and ends.
    std::optional<QString> save{};
    std::optional<QString> restore{};
    bool write = false; // --write: Write once a restore is verified
    bool quiet = false; // --quiet: no line per step, only the errors
    // --job PLATE: the work is recorded in the job of that vehicle, opened if none is open
    // today; --jobs-db URL: the job store to use instead of the settings file's.
    std::optional<QString> job{};
    std::optional<QString> jobsDatabase{};
    // --report FILE: without a window, the job's installation report is written at the end.
    std::optional<QString> report{};

    // --view FILE: a datalog or a calibration file shown without a link, and nothing else.
    std::optional<QString> view{};

    bool windowless() const { return save || restore || report; }
};

// The command line read: either the program runs with `options`, or it ends at once with
// `exitCode`, having printed `output` on standard output (--help, --version) and `error` on
// standard error (a usage error).
struct CommandLine
{
    std::optional<StartOptions> options;
    int exitCode = 0;
    QString output;
    QString error;
};

// The exit status of a usage error: an unknown option, a missing or bad value, options that do
// not go together.
inline constexpr int kUsageExitStatus = 2;
// The port chosen when the command line names none: the first in the port list, as the window.
inline constexpr int kDefaultPort = 1;

// Why the files of --datalog and --capture cannot be used as given, empty when they can: a
// file that exists (without --overwrite; a named pipe or a device is written to, not
// replaced), a folder, or both options naming the same file, however it is spelled; and the
// file of --save when it exists (without --overwrite), is a folder or is no regular file; the
// file of --view when there is none or it is a folder (what it holds is judged once it is read).
QString recordingFilesProblem(const StartOptions &options);

// `arguments` as the program got them, its own name first. Every option is listed in one
// table in commandline.cpp: an option is added there, with a member of StartOptions, and taken
// up in MainWindow::applyStartOptions or, without a window, in main.cpp.
CommandLine readCommandLine(const QStringList &arguments);
