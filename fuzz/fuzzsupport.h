#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

class ControlLoader;

namespace fuzz {

// Creates the one QApplication of the fuzzing process on the offscreen platform. Call from
// LLVMFuzzerInitialize.
void startApplication(int *argc, char ***argv);

// The control library, loaded once for the whole run (like the program's own). Ends the run
// when it does not load.
ControlLoader &controls();

// Lets posted events and due timers run.
void settle(int rounds = 4);

// Ends the run as a crash, so that the fuzzer keeps the input that led here.
[[noreturn]] void fail(const char *what, const QString &detail = {});

// How many warnings the program itself ("orvane: ...") logged since the last call: a handler
// that caught an exception says so that way.
int takeProgramWarnings();

} // namespace fuzz
