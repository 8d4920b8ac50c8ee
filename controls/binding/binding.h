#pragma once

// The binary contract between a host and the Tarvil control library: identifiers, result
// codes, and the few interfaces a host drives a control through. It stands in for the
// platform's component object model, with the same identifiers, members, events, lifecycle
// and saved-state convention. Everything here is plain C++ over Qt Core; a host includes it
// without linking the controls.

#include "binding/controlsite.h"
#include "binding/propertybag.h"
#include "binding/variant.h"

#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

class QWidget;

namespace tarvil {

// ---------------------------------------------------------------------------------------------
// Identifiers

// A 128-bit class, interface or library identifier, in the registry's text form
// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
struct Guid
{
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    // Accepts the text form with or without braces, in either case; nothing else.
    static constexpr std::optional<Guid> parse(std::string_view text);
    static std::optional<Guid> fromString(const QString &text);
    // Upper case, with braces: how registration records spell it.
    QString toString() const;
    // The 16 bytes in the platform's memory layout (first three fields little-endian).
    constexpr std::array<std::uint8_t, 16> bytes() const;

    constexpr bool isNull() const { return *this == Guid{}; }
    friend constexpr bool operator==(const Guid &, const Guid &) = default;
};

namespace detail {

constexpr int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads `count` hex digits at `pos`; nullopt on anything else.
constexpr std::optional<std::uint32_t> hexField(std::string_view s, std::size_t pos,
                                                std::size_t count)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int d = hexDigit(s[pos + i]);
        if (d < 0)
            return std::nullopt;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    return v;
}

} // namespace detail

constexpr std::optional<Guid> Guid::parse(std::string_view text)
{
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}')
            return std::nullopt;
        text = text.substr(1, 36);
    }
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' ||
        text[23] != '-')
        return std::nullopt;
    const auto d1 = detail::hexField(text, 0, 8);
    const auto d2 = detail::hexField(text, 9, 4);
    const auto d3 = detail::hexField(text, 14, 4);
    if (!d1 || !d2 || !d3)
        return std::nullopt;
    Guid g;
    g.data1 = *d1;
    g.data2 = static_cast<std::uint16_t>(*d2);
    g.data3 = static_cast<std::uint16_t>(*d3);
    constexpr std::size_t offsets[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (std::size_t i = 0; i < 8; ++i) {
        const auto b = detail::hexField(text, offsets[i], 2);
        if (!b)
            return std::nullopt;
        g.data4[i] = static_cast<std::uint8_t>(*b);
    }
    return g;
}

constexpr std::array<std::uint8_t, 16> Guid::bytes() const
{
    std::array<std::uint8_t, 16> b{};
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<std::uint8_t>(data1 >> (8 * i));
    for (int i = 0; i < 2; ++i) {
        b[4 + i] = static_cast<std::uint8_t>(data2 >> (8 * i));
        b[6 + i] = static_cast<std::uint8_t>(data3 >> (8 * i));
    }
    for (int i = 0; i < 8; ++i)
        b[8 + i] = data4[i];
    return b;
}

// For tables written in source: a malformed literal stops the build.
consteval Guid guid(std::string_view text)
{
    const auto g = Guid::parse(text);
    if (!g)
        throw "malformed identifier";
    return *g;
}

// A member or event identifier.
using DispId = std::int32_t;

// The identifier a class's default member answers to.
inline constexpr DispId DISPID_VALUE = 0;
// The standard identifier of an "enabled" member.
inline constexpr DispId DISPID_ENABLED = -514;

// ---------------------------------------------------------------------------------------------
// Result codes: negative is failure.

using HResult = std::int32_t;

constexpr HResult hresult(std::uint32_t bits)
{
    return static_cast<HResult>(bits);
}
constexpr bool succeeded(HResult h)
{
    return h >= 0;
}
constexpr bool failed(HResult h)
{
    return h < 0;
}

inline constexpr HResult S_OK = 0;
inline constexpr HResult S_FALSE = 1;
inline constexpr HResult E_UNEXPECTED = hresult(0x8000FFFFu);
inline constexpr HResult E_NOTIMPL = hresult(0x80004001u);
inline constexpr HResult E_NOINTERFACE = hresult(0x80004002u);
inline constexpr HResult E_POINTER = hresult(0x80004003u);
inline constexpr HResult E_FAIL = hresult(0x80004005u);
inline constexpr HResult E_OUTOFMEMORY = hresult(0x8007000Eu);
inline constexpr HResult E_INVALIDARG = hresult(0x80070057u);
inline constexpr HResult CLASS_E_CLASSNOTAVAILABLE = hresult(0x80040111u);
inline constexpr HResult CONNECT_E_NOCONNECTION = hresult(0x80040200u);
inline constexpr HResult SELFREG_E_TYPELIB = hresult(0x80040200u);
inline constexpr HResult SELFREG_E_CLASS = hresult(0x80040201u);
inline constexpr HResult CO_E_NOTINITIALIZED = hresult(0x800401F0u);
inline constexpr HResult RPC_E_WRONG_THREAD = hresult(0x8001010Eu);
inline constexpr HResult DISP_E_MEMBERNOTFOUND = hresult(0x80020003u);
inline constexpr HResult DISP_E_TYPEMISMATCH = hresult(0x80020005u);
inline constexpr HResult DISP_E_EXCEPTION = hresult(0x80020009u);
inline constexpr HResult DISP_E_OVERFLOW = hresult(0x8002000Au);

// The code a run-time error travels under when a control raises it (facility "control").
constexpr HResult controlError(int number)
{
    return hresult(0x800A0000u | (static_cast<std::uint32_t>(number) & 0xFFFFu));
}

// A short English text for a result code, for messages: "Overflow", "Class not available"...
QString describe(HResult h);

// What a control reports when a call fails with DISP_E_EXCEPTION: the run-time error raised
// inside it.
struct ExcepInfo
{
    int number = 0;       // the run-time error number (6 Overflow, 11 Division by zero...)
    QString description;  // its description
    QString source;       // the ProgID of the class that raised it
    HResult scode = S_OK; // controlError(number)

    // "Run-time error '11': Division by zero"
    QString message() const;
};

// ---------------------------------------------------------------------------------------------
// Interfaces. Objects are reference counted: a creator hands out one reference, and the object
// (with its widget) goes when the last one is released. All calls come on the GUI thread.

class IRefCounted
{
public:
    virtual std::uint32_t addRef() = 0;
    virtual std::uint32_t release() = 0;

protected:
    ~IRefCounted() = default;
};

// Owns one reference; the usual smart pointer for the interfaces above.
template <typename T> class Ref
{
public:
    Ref() = default;
    // Takes over a reference the caller already owns.
    static Ref adopt(T *p)
    {
        Ref r;
        r.m_p = p;
        return r;
    }
    // Adds a reference of its own.
    static Ref share(T *p)
    {
        if (p)
            p->addRef();
        return adopt(p);
    }
    Ref(const Ref &o) : m_p(o.m_p)
    {
        if (m_p)
            m_p->addRef();
    }
    Ref(Ref &&o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    Ref &operator=(Ref o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~Ref() { reset(); }

    void reset()
    {
        if (T *p = std::exchange(m_p, nullptr))
            p->release();
    }
    // For out parameters: drops what it held and lets the callee fill it.
    T **put()
    {
        reset();
        return &m_p;
    }
    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T *m_p = nullptr;
};

enum class InvokeKind { PropertyGet = 2, PropertyPut = 4 };

// The host side of a class's event interface. Arguments arrive in their declared order and
// by reference: what the handler leaves in them is what the control continues with.
class IEventSink
{
public:
    virtual ~IEventSink() = default;
    virtual void invoke(DispId event, std::span<Variant> args) = 0;
};

// One control instance.
class IControl : public IRefCounted
{
public:
    virtual Guid classId() const = 0;

    // The container's services and the widget the control lives in. Called once before
    // Initialize; setSite(nullptr, nullptr) detaches the services (the widget stays where it is).
    virtual HResult setSite(ControlSite *site, QWidget *container) = 0;

    // Lifecycle notifications, in the order the host drives them. A run-time error raised by the
    // control comes back as DISP_E_EXCEPTION with `excep` (if given) filled in.
    virtual HResult Initialize(ExcepInfo *excep) = 0;
    virtual HResult InitProperties(ExcepInfo *excep) = 0;
    virtual HResult ReadProperties(const PropertyBag &bag, ExcepInfo *excep) = 0;
    virtual HResult WriteProperties(PropertyBag &bag, ExcepInfo *excep) = 0;
    // Position and size in twips, relative to the container; the control gets its Resize
    // notification before this returns.
    virtual HResult setRect(const QRect &twips, ExcepInfo *excep) = 0;
    // The control's current position and size in twips (it may have resized itself).
    virtual QRect rect() const = 0;
    virtual HResult Show(ExcepInfo *excep) = 0;

    // The control's widget, or nullptr once Qt has deleted it with its container.
    virtual QWidget *widget() const = 0;

    // Late binding. A get leaves the member's value in `value`; a put converts `value` to the
    // member's type first (DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW when it can't) and a setter's
    // run-time error comes back as DISP_E_EXCEPTION. An unknown id is DISP_E_MEMBERNOTFOUND.
    virtual HResult invoke(DispId member, InvokeKind kind, Variant &value, ExcepInfo *excep) = 0;

    // Event connection. The sink must stay alive until it is unadvised.
    virtual HResult advise(IEventSink *sink, std::uint32_t *cookie) = 0;
    virtual HResult unadvise(std::uint32_t cookie) = 0;

protected:
    ~IControl() = default;
};

class IClassFactory : public IRefCounted
{
public:
    virtual HResult CreateInstance(IControl **control) = 0;
    // Keeps the library loaded (true) or lets it go again (false).
    virtual HResult LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

// ---------------------------------------------------------------------------------------------
// The library's exported entry points, looked up by name.

using DllCanUnloadNowFn = HResult (*)();
using DllGetClassObjectFn = HResult (*)(const Guid *classId, IClassFactory **factory);
using DllRegisterServerFn = HResult (*)();
using DllUnregisterServerFn = HResult (*)();

inline constexpr const char *kDllCanUnloadNow = "DllCanUnloadNow";
inline constexpr const char *kDllGetClassObject = "DllGetClassObject";
inline constexpr const char *kDllRegisterServer = "DllRegisterServer";
inline constexpr const char *kDllUnregisterServer = "DllUnregisterServer";

// The library's version resource.
struct VersionInfo
{
    std::uint16_t fileVersion[4];
    std::uint16_t productVersion[4];
    const char *fileVersionText;    // "1.00"
    const char *productVersionText; // "1.00"
    const char *productName;
    bool selfRegistering;
};
using TarvilGetVersionInfoFn = const VersionInfo *(*)();
inline constexpr const char *kTarvilGetVersionInfo = "TarvilGetVersionInfo";

// A toolbox picture: 16 x 15 pixels, each an index into a 16-colour palette (0xAARRGGBB).
struct ToolboxBitmap
{
    static constexpr int Width = 16;
    static constexpr int Height = 15;
    std::uint32_t palette[16];
    std::uint8_t pixels[Height][Width];
};
// Fills `bitmap` with the picture of resource number `resourceId`; E_INVALIDARG for a number
// the library does not hold.
using TarvilLoadBitmapFn = HResult (*)(std::uint16_t resourceId, ToolboxBitmap *bitmap);
inline constexpr const char *kTarvilLoadBitmap = "TarvilLoadBitmap";

// A named binary resource ("_IID_METERGRAPH"...): points `data` at it and sets `size`.
using TarvilFindResourceFn = HResult (*)(const char *name, const std::uint8_t **data,
                                         std::uint32_t *size);
inline constexpr const char *kTarvilFindResource = "TarvilFindResource";

} // namespace tarvil
