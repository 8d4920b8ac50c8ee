/*
 * Forwards GHScrollBar's Value, Max and Enabled through ControlFacade's read and write by their
 * dispatch ids. Getters convert the Variant with toInt32 or toBool, and setters wrap the argument
 * in a Variant of the same type.
 */
#include "host/slider.h"

#include "host/dispids.h"

std::int32_t Slider::value(bool *ok) const
{
    return read(dispid::SliderValue, ok).toInt32();
}

bool Slider::setValue(std::int32_t v, QString *error)
{
    return write(dispid::SliderValue, tarvil::Variant(v), error);
}

std::int32_t Slider::max(bool *ok) const
{
    return read(dispid::SliderMax, ok).toInt32();
}

bool Slider::setMax(std::int32_t v, QString *error)
{
    return write(dispid::SliderMax, tarvil::Variant(v), error);
}

bool Slider::enabled(bool *ok) const
{
    return read(dispid::SliderEnabled, ok).toBool();
}

bool Slider::setEnabled(bool on, QString *error)
{
    return write(dispid::SliderEnabled, tarvil::Variant(on), error);
}
