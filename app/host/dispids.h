#pragma once

#include "binding/typeinfo.h"

// The members and events of Tarvil's controls the program uses, by dispatch id, taken from
// the library's type description. They live on the host side, below the window, so that the
// typed facades (host/gauge.h, host/slider.h) and the window name them from the same place.
namespace dispid {

inline constexpr tarvil::DispId GaugeValue = tarvil::memberId("MeterGraph", "Value");
inline constexpr tarvil::DispId GaugeMin = tarvil::memberId("MeterGraph", "Min");
inline constexpr tarvil::DispId GaugeMax = tarvil::memberId("MeterGraph", "Max");
inline constexpr tarvil::DispId GaugeTMax = tarvil::memberId("MeterGraph", "TMax");
inline constexpr tarvil::DispId GaugeTSep = tarvil::memberId("MeterGraph", "TSep");
inline constexpr tarvil::DispId GaugeTHi = tarvil::memberId("MeterGraph", "THi");

inline constexpr tarvil::DispId SliderValue = tarvil::memberId("GHScrollBar", "Value");
inline constexpr tarvil::DispId SliderMax = tarvil::memberId("GHScrollBar", "Max");
inline constexpr tarvil::DispId SliderEnabled = tarvil::memberId("GHScrollBar", "Enabled");

inline constexpr tarvil::DispId SliderChange = tarvil::eventId("GHScrollBar", "Change");
inline constexpr tarvil::DispId SliderScroll = tarvil::eventId("GHScrollBar", "Scroll");

} // namespace dispid
