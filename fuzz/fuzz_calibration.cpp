// Calibration files: arbitrary bytes read as a file. Nothing may crash, hang or throw; a refused
// file must say why. A file that is accepted must hold a calibration that passes its own check,
// and written again it must read back as the same calibration, time and program.

#include "calibration/calibrationfile.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

[[noreturn]] void fail(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "FUZZ FAILURE: %s %s\n", what, detail.toLocal8Bit().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        const CalibrationRead read = CalibrationFile::fromJson(bytes);
        if (!read.file) {
            if (read.error.isEmpty())
                fail("a file was refused without a reason");
            return 0;
        }
        if (const auto problem = logic::checkCalibration(read.file->calibration))
            fail("an accepted file fails its check", CalibrationFile::describe(*problem));
        const CalibrationRead again = CalibrationFile::fromJson(read.file->toJson());
        if (!again.file)
            fail("a file written again is refused", again.error);
        if (!(again.file->calibration == read.file->calibration) ||
            again.file->saved != read.file->saved || again.file->program != read.file->program)
            fail("a file written again reads back otherwise");
    } catch (const std::exception &e) {
        fail("an exception left the reader", QString::fromUtf8(e.what()));
    }
    return 0;
}
