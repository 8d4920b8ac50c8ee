#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/<target>/.

The seeds are plausible inputs each target's decoder understands (see the comment at the top
of each fuzz_*.cpp); the fuzzer mutates from there. Run again after changing an input format.
"""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


# --- receive path ------------------------------------------------------------------------------

def frame(kind, **fields):
    f = bytearray(32)
    f[0], f[1], f[31] = 0x55, kind, 0xAA
    for offset, value in fields.get("bytes", {}).items():
        f[offset] = value & 0xFF
    for (high, low), value in fields.get("words", {}).items():
        f[high], f[low] = value >> 8, value & 0xFF
    return bytes(f)


def ignition(model=6):
    # 4096 at w15,14 (engine speed), all cylinders in use, lot 2024-03-21, Max/Rated RPM words.
    return frame(model, bytes={19: 0xFF},
                 words={(15, 14): 4096, (17, 16): 24 * 512 + 3 * 32 + 21, (22, 21): 1034,
                        (24, 23): 1200, (5, 4): 6553, (13, 12): 3000})


def air_fuel(model=16, mode=255):
    return frame(model, bytes={19: mode, 2: 255 - 120, 3: 255 - 60},
                 words={(15, 14): 4096, (22, 21): 2000, (24, 23): 2500})


def table():
    return frame(0xA5, bytes={i: 20 + i for i in range(4, 31)})


def piece(data):
    """Records delivering `data` in pieces of at most 192 bytes."""
    out = bytearray()
    for i in range(0, len(data), 192):
        chunk = data[i:i + 192]
        out += bytes([len(chunk) - 1]) + chunk
    return bytes(out)


def pieces(data, size):
    out = bytearray()
    for i in range(0, len(data), size):
        chunk = data[i:i + size]
        out += bytes([len(chunk) - 1]) + chunk
    return bytes(out)


TIM, TIMOUT, EVENT, LOST, TURN, SLIDE = 0xC0, 0xD0, 0xE0, 0xF0, 0xF1, 0xF8
write("fuzz_receive", "ignition6-one-frame", piece(ignition(6)))
write("fuzz_receive", "ignition4-three-frames-in-sevens", pieces(ignition(4) * 3, 7))
write("fuzz_receive", "airfuel-turbo-with-table", piece(air_fuel(16, 253) + table() + air_fuel(16, 253)))
write("fuzz_receive", "airfuel-offer", piece(air_fuel(14, 251) * 2))
write("fuzz_receive", "garbage-then-reopen", piece(b"\x13\x37\x00" + ignition()) + bytes([TIM]) + piece(ignition() * 2))
write("fuzz_receive", "bad-trailer-timeout", piece(ignition()[:31] + b"\x00") + bytes([TIMOUT]) + piece(ignition()))
write("fuzz_receive", "unknown-model", piece(frame(5) + ignition()))
write("fuzz_receive", "framing-error", piece(ignition()) + bytes([EVENT + 4]) + piece(ignition()))
write("fuzz_receive", "short-block-notified", bytes([9]) + ignition()[:10] + bytes([EVENT]) + bytes([TURN]))
write("fuzz_receive", "device-lost", piece(ignition()) + bytes([LOST]) + piece(ignition()))
write("fuzz_receive", "zero-words", piece(frame(6) + frame(16)))
# Two editors moved after the unit is identified: their parameter frames follow, one a frame.
write("fuzz_receive", "ignition6-slides-paced",
      piece(ignition(6)) + bytes([SLIDE, 3, 0x40, SLIDE, 5, 0xC0]) + piece(ignition(6) * 3))

# --- the receive path's logic ------------------------------------------------------------------
EDIT, LOSS, TABLE, SWITCH = 0xC0, 0xD0, 0xE0, 0xF0


def edit(editor, value):
    return bytes([EDIT, editor, value >> 8, value & 0xFF])


write("fuzz_logic", "ignition6-edit-paced", piece(ignition(6)) + edit(3, 1200) + piece(ignition(6) * 3))
write("fuzz_logic", "ignition4-pieces", pieces(ignition(4) * 3, 7))
write("fuzz_logic", "airfuel-table", piece(air_fuel(16, 253)) + bytes([TABLE]) + piece(table() + air_fuel(16, 253)))
write("fuzz_logic", "garbage-resync", piece(b"\x13\x37\x00" + ignition() + ignition()))
write("fuzz_logic", "loss-then-switch", piece(ignition()) + edit(0, 40) + bytes([LOSS]) + piece(ignition()) + bytes([SWITCH]) + piece(air_fuel(14, 251)))

# --- property bags -----------------------------------------------------------------------------

# The key table the target builds: the two extents, then the members of each class in the
# library's order.
KEYS = ["_extentx", "_extenty",
        "Min", "Max", "LargeChange", "SmallChange", "Value", "Enabled",   # GHScrollBar
        "Min", "Max", "LargeChange", "SmallChange", "Value", "Enabled",   # GVScrollBar
        "THi", "LSep", "TSep", "TMax", "Min", "Max", "Fmt", "TFmt", "LFmt", "Value"]  # MeterGraph


def key(name, cls):
    base = {0: 2, 1: 8, 2: 14}[cls]
    if name.startswith("_"):
        return KEYS.index(name)
    return KEYS.index(name, base)


def i32(k, v):
    return bytes([k, 2]) + struct.pack("<i", v)


def i16(k, v):
    return bytes([k, 1]) + struct.pack("<h", v)


def f32(k, v):
    return bytes([k, 3]) + struct.pack("<f", v)


def f64(k, v):
    return bytes([k, 4]) + struct.pack("<d", v)


def boolean(k, v):
    return bytes([k, 5]) + struct.pack("<h", -1 if v else 0)


def text(k, s):
    b = s.encode()
    return bytes([k, 6, len(b)]) + b


ext = i32(0, 5106) + i32(1, 5106)
write("fuzz_bag", "hscroll-defaults", bytes([0]))
write("fuzz_bag", "hscroll-range", bytes([0]) + i32(key("Min", 0), 50) + i32(key("Max", 0), 250) +
      i32(key("Value", 0), 150) + i32(key("LargeChange", 0), 10) + boolean(key("Enabled", 0), False))
write("fuzz_bag", "vscroll-reversed", bytes([0x81]) + i32(0, 423) + i32(1, 2540) +
      i32(key("Min", 1), 255) + i32(key("Max", 1), 0) + i16(key("Value", 1), 100))
write("fuzz_bag", "gauge-rpm", bytes([0x82]) + ext + text(key("TFmt", 2), "RPM") +
      text(key("Fmt", 2), "0 r/min") + f32(key("Max", 2), 7000) + f32(key("TMax", 2), 70) +
      f32(key("THi", 2), 55) + f32(key("TSep", 2), 2))
write("fuzz_bag", "gauge-temperature", bytes([2]) + text(key("TFmt", 2), "WaterT") +
      text(key("Fmt", 2), "0.0 \u2103") + f64(key("Min", 2), -40) + f64(key("Max", 2), 100) +
      f32(key("TMax", 2), 28) + text(key("LFmt", 2), "0"))
write("fuzz_bag", "gauge-text-numbers", bytes([2]) + text(key("Max", 2), "125") +
      text(key("TMax", 2), "25.5") + bytes([key("TSep", 2), 0]))

# --- the form ----------------------------------------------------------------------------------

write("fuzz_form", "empty-window", '{"window":{"name":"Test","width":1500,"height":1500},"controls":[]}')
write("fuzz_form", "one-gauge", '{"window":{"name":"Test","width":6000,"height":6000},"controls":['
      '{"kind":"tarvil","name":"MgRpm","container":"Test","classId":"Tarvil.MeterGraph",'
      '"left":0,"top":0,"bag":{"_extentx":5106,"_extenty":5106,"tfmt":"RPM","max":7000,'
      '"tmax":70,"fmt":"0 r/min"}}]}')
write("fuzz_form", "panel-and-slider", '{"window":{"name":"Test","width":9000,"height":6000},'
      '"timers":[{"name":"Tim","interval":40}],"controls":['
      '{"kind":"panel","name":"Pic1","container":"Test","left":0,"top":0,"width":6000,"height":3000},'
      '{"kind":"tarvil","name":"VSc","container":"Pic1","classId":"Tarvil.GVScrollBar",'
      '"left":120,"top":120,"bag":{"_extentx":423,"_extenty":2540,"max":255,"value":100}},'
      '{"kind":"label","name":"Lab_KD","index":0,"container":"Pic1","caption":"2000","border":true}]}')
write("fuzz_form", "unknown-kind", '{"window":{"name":"Test"},"controls":[{"kind":"wheel","name":"X","container":"Test"}]}')
# The window's own form, as shipped.
shutil.copy(os.path.join(ROOT, "app", "window", "test.form.json"),
            os.path.join(HERE, "corpus", "fuzz_form", "test.form.json"))

# --- calibration files -------------------------------------------------------------------------

# The four valid seeds (vr606-ignition, vr404-ignition, vr404-af-idle, vr606-af-turbo .orvcal)
# were saved by Orvane itself from the simulator's fresh units and are kept as they are; the
# broken ones are made from them here.
cal = os.path.join(HERE, "corpus", "fuzz_calibration")
with open(os.path.join(cal, "vr404-ignition.orvcal"), encoding="utf-8") as f:
    ignition_file = f.read()
write("fuzz_calibration", "broken-truncated", ignition_file[:len(ignition_file) // 2])
write("fuzz_calibration", "broken-newer-version", ignition_file.replace('"version": 1', '"version": 2'))
write("fuzz_calibration", "broken-other-format", ignition_file.replace("orvane-calibration", "orvane-datalog"))
write("fuzz_calibration", "broken-byte-out-of-range", ignition_file.replace('"bytes": [8]', '"bytes": [300]'))
write("fuzz_calibration", "broken-shown-by-hand", ignition_file.replace('"shown": "150"', '"shown": "151"'))
write("fuzz_calibration", "broken-other-model", ignition_file.replace('"modelByte": 4', '"modelByte": 6'))
# A name given twice, the second time spelled with an escape: Qt alone would keep one of them.
write("fuzz_calibration", "broken-duplicate-name",
      ignition_file.replace('"dwell": {"label": "Dwell"', '"dwell": {"label": "Dwell", "l\\u0061bel": "Dwell"'))

# --- format ------------------------------------------------------------------------------------

def fmt_double(x, pattern):
    return bytes([0]) + struct.pack("<d", x) + pattern.encode()


def fmt_single(x, pattern):
    return bytes([1]) + struct.pack("<f", x) + pattern.encode()


for name, data in {
    "rpm": fmt_double(1831.0546875, "0 r/min"),
    "volts": fmt_double(1.0, "0.00 V"),
    "half-up": fmt_double(0.125, "0.00"),
    "kpa": fmt_single(24.7311827957, "0.0 KPa"),
    "celsius": fmt_single(-39.95, "0.0 \u2103"),
    "lot-year": fmt_double(24, "000"),
    "leading-point": fmt_double(0.25, ".0"),
    "hash": fmt_double(7.5, "#.##"),
    "empty-pattern": fmt_single(1.1, ""),
    "negative-to-zero": fmt_double(-0.004, "0.00"),
    "huge": fmt_double(1e300, "0"),
}.items():
    write("fuzz_format", name, data)
