/*
 * Gives each MeterGraph member its dispatch id from dispid and forwards it through ControlFacade's
 * read and write. A getter narrows the returned Variant with toSingle. A setter passes the double
 * unchanged in a Variant, so the control does the narrowing to single, and a value beyond single's
 * range comes back as the put's failure instead of being cut here.
 */
#include "host/gauge.h"

#include "host/dispids.h"

float Gauge::value(bool *ok) const
{
    return read(dispid::GaugeValue, ok).toSingle();
}

bool Gauge::setValue(double v, QString *error)
{
    return write(dispid::GaugeValue, tarvil::Variant(v), error);
}

float Gauge::min(bool *ok) const
{
    return read(dispid::GaugeMin, ok).toSingle();
}

float Gauge::max(bool *ok) const
{
    return read(dispid::GaugeMax, ok).toSingle();
}

bool Gauge::setMax(double v, QString *error)
{
    return write(dispid::GaugeMax, tarvil::Variant(v), error);
}

float Gauge::tMax(bool *ok) const
{
    return read(dispid::GaugeTMax, ok).toSingle();
}

bool Gauge::setTMax(double v, QString *error)
{
    return write(dispid::GaugeTMax, tarvil::Variant(v), error);
}

float Gauge::tSep(bool *ok) const
{
    return read(dispid::GaugeTSep, ok).toSingle();
}

bool Gauge::setTSep(double v, QString *error)
{
    return write(dispid::GaugeTSep, tarvil::Variant(v), error);
}

float Gauge::tHi(bool *ok) const
{
    return read(dispid::GaugeTHi, ok).toSingle();
}

bool Gauge::setTHi(double v, QString *error)
{
    return write(dispid::GaugeTHi, tarvil::Variant(v), error);
}
