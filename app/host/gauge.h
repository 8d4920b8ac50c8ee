#pragma once

#include "host/controlfacade.h"

// A MeterGraph gauge by its members' names.
//
// A getter that fails gives 0 with false in `ok`, as the late-bound get's empty value reads.
// A setter returns what the put returns. Setters take double, as the window's live values
// are: the control rounds to single itself and reports a value outside single's range as
// Overflow (false, "Run-time error '6': Overflow"), where narrowing here would be undefined.
// The gauge clamps what it is given (Value within Min..Max, TMax within 0..100, TSep and THi
// within 0..TMax), so a getter may read back less than was set.
class Gauge : public ControlFacade
{
public:
    explicit Gauge(ControlHandle *control) : ControlFacade(control) {}

    float value(bool *ok = nullptr) const;
    bool setValue(double v, QString *error = nullptr);

    float min(bool *ok = nullptr) const;

    float max(bool *ok = nullptr) const;
    bool setMax(double v, QString *error = nullptr);

    // The number of scale divisions.
    float tMax(bool *ok = nullptr) const;
    bool setTMax(double v, QString *error = nullptr);

    // The divisions between two labelled ones.
    float tSep(bool *ok = nullptr) const;
    bool setTSep(double v, QString *error = nullptr);

    // The division where the red zone starts.
    float tHi(bool *ok = nullptr) const;
    bool setTHi(double v, QString *error = nullptr);
};
