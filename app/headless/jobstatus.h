#pragma once

// The exit statuses of a job run from the command line without a window. A usage error (2) is
// the command line's own (kUsageExitStatus).
enum class JobStatus : int {
    Done = 0,
    NoAnswer = 3,    // the port does not open, or the ECU does not answer in time
    FileRefused = 4, // the file is damaged, of another format, version or model, or cannot be
                     // written
    NotVerified = 5, // the ECU does not report every value restored, or some were left alone
    LinkLost = 6,    // the link was lost during the job
};

// How long the unit has to identify itself after the port opened, before the job ends with
// JobStatus::NoAnswer.
inline constexpr int kAnswerTimeMs = 5000;
