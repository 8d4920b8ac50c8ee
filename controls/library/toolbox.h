#pragma once

// The toolbox pictures of the three classes, drawn by code at build time: 16 x 15 pixels in
// the 16 standard VGA colours (Palette below) that form designers' toolboxes show, on the
// toolbox's silver.

#include "binding/typeinfo.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvil::toolbox {

enum Colour : std::uint8_t {
    Black,
    Maroon,
    Green,
    Olive,
    Navy,
    Purple,
    Teal,
    Silver,
    Grey,
    Red,
    Lime,
    Yellow,
    Blue,
    Fuchsia,
    Aqua,
    White,
};

// 0xAARRGGBB, indexed by Colour.
inline constexpr std::array<std::uint32_t, 16> Palette = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

struct Picture
{
    static constexpr int Width = ToolboxBitmap::Width;
    static constexpr int Height = ToolboxBitmap::Height;
    std::array<std::array<std::uint8_t, Width>, Height> pixels{};

    constexpr std::uint8_t at(int x, int y) const { return pixels[y][x]; }
    // Drawing clips to the picture.
    constexpr void set(int x, int y, Colour c)
    {
        if (x >= 0 && x < Width && y >= 0 && y < Height)
            pixels[y][x] = c;
    }
    constexpr void fill(int x0, int y0, int x1, int y1, Colour c)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                set(x, y, c);
    }
    constexpr void line(int x0, int y0, int x1, int y1, Colour c)
    {
        const int dx = x1 > x0 ? x1 - x0 : x0 - x1;
        const int dy = y1 > y0 ? y0 - y1 : y1 - y0;
        const int sx = x0 < x1 ? 1 : -1;
        const int sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            set(x0, y0, c);
            if (x0 == x1 && y0 == y1)
                return;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    // The pixels whose centres lie within r (plus a little, for a rounder look) of (cx, cy).
    constexpr void disc(int cx, int cy, int r, Colour c)
    {
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r + r / 2)
                    set(x, y, c);
    }
};

// A black dial with a white needle and the green value line under the centre.
constexpr Picture meterGraphPicture()
{
    Picture p;
    p.fill(0, 0, Picture::Width - 1, Picture::Height - 1, Silver);
    p.disc(7, 7, 7, Black);
    p.line(7, 7, 11, 3, White);
    p.line(5, 11, 9, 11, Lime);
    return p;
}

// A slider: arrow boxes at both ends, the track between them, the thumb in the middle. The
// horizontal one shows its track fill up to the thumb; the vertical one has none.
constexpr Picture scrollBarPicture(bool vertical)
{
    Picture p;
    p.fill(0, 0, Picture::Width - 1, Picture::Height - 1, Silver);
    const int length = vertical ? Picture::Height : Picture::Width;
    // Along the axis / across it, mapped to x and y.
    auto put = [&](int along, int across, Colour c) {
        if (vertical)
            p.set(across, along, c);
        else
            p.set(along, across, c);
    };
    auto block = [&](int a0, int a1, int c0, int c1, Colour c) {
        for (int a = a0; a <= a1; ++a)
            for (int k = c0; k <= c1; ++k)
                put(a, k, c);
    };
    constexpr int top = 4;     // first row (column) of the bar across the axis
    constexpr int bottom = 10; // last
    constexpr int mid = 7;
    const int trackStart = 4;
    const int trackEnd = length - 5;
    const int thumbStart = trackStart + (trackEnd - trackStart + 1 - 3) / 2;

    block(0, length - 1, top, bottom, Grey); // outline
    block(1, trackStart - 2, top + 1, bottom - 1, Silver);
    block(trackEnd + 2, length - 2, top + 1, bottom - 1, Silver);
    block(trackStart, trackEnd, top + 1, bottom - 1, White);
    if (!vertical)
        block(trackStart, thumbStart - 1, top + 1, bottom - 1, Navy);
    // Arrow heads pointing outwards.
    put(1, mid, Black);
    block(2, 2, mid - 1, mid + 1, Black);
    put(length - 2, mid, Black);
    block(length - 3, length - 3, mid - 1, mid + 1, Black);
    // A raised thumb.
    block(thumbStart, thumbStart + 2, top + 1, bottom - 1, Silver);
    block(thumbStart, thumbStart, top + 1, bottom - 1, White);
    block(thumbStart + 2, thumbStart + 2, top + 1, bottom - 1, Grey);
    return p;
}

// The picture of toolbox resource `resourceId`, or nullopt for a number no class uses.
constexpr std::optional<Picture> picture(std::uint16_t resourceId)
{
    for (const ClassInfo &c : TarvilLibrary.classes) {
        if (c.toolboxBitmap != resourceId)
            continue;
        if (c.name == "MeterGraph")
            return meterGraphPicture();
        if (c.name == "GHScrollBar")
            return scrollBarPicture(false);
        if (c.name == "GVScrollBar")
            return scrollBarPicture(true);
    }
    return std::nullopt;
}

// Every class of the library has a picture.
static_assert([] {
    for (const ClassInfo &c : TarvilLibrary.classes)
        if (!picture(c.toolboxBitmap))
            return false;
    return true;
}());

} // namespace tarvil::toolbox
