// The library as a control server: its live-object count, the class factories and the
// exported entry points.

#include "binding/registry.h"
#include "binding/typeinfo.h"
#include "library/controlbase.h"
#include "library/entrypoints.h"
#include "library/toolbox.h"

#include <QApplication>
#include <QFileInfo>
#include <QThread>

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <new>

namespace tarvil {
namespace server {
namespace {

// The state a shared library inherently has: how many of its objects live and how many locks
// its hosts hold.
std::atomic<long> liveObjects{0};
// Both counters are atomic, so a factory or control created or released on one thread does not
// race with canUnloadNow reading the counts on another.
std::atomic<long> locks{0};

} // namespace

// Each ControlBase and each ClassFactory calls this in its constructor and objectDestroyed in its
// destructor, so a factory the host still holds keeps the library loaded just as a live control
// does.
void objectCreated()
{
    ++liveObjects;
}

void objectDestroyed()
{
    --liveObjects;
}

bool lock()
{
    ++locks;
    return true;
}

// Decrements only while the count is above zero: on failure compare_exchange_weak reloads the
// current count into `held`, and the loop retries with it. With 2 locks the result is 1 and true;
// with 0 nothing changes and false is returned, so an unmatched unlock never makes the count
// negative.
bool unlock()
{
    long held = locks.load();
    while (held > 0)
        if (locks.compare_exchange_weak(held, held - 1))
            return true;
    return false;
}

bool canUnloadNow()
{
    return liveObjects.load() == 0 && locks.load() == 0;
}

} // namespace server

namespace {

// Pairs a class name from the type description with the function that builds that class's control.
struct Creator
{
    std::string_view className;
    ControlBase *(*create)(const ClassInfo &info);
};

constexpr Creator Creators[] = {
    {"GHScrollBar", &createGHScrollBar},
    {"GVScrollBar", &createGVScrollBar},
    {"MeterGraph", &createMeterGraph},
};

// Evaluated at compile time: every class in TarvilLibrary must find a creator by name, and the
// counts must match, so adding a class without a creator, or a creator without a class, fails the
// build.
static_assert([] {
    for (const ClassInfo &c : TarvilLibrary.classes) {
        bool found = false;
        for (const Creator &k : Creators)
            found = found || k.className == c.name;
        if (!found)
            return false;
    }
    return std::size(Creators) == TarvilLibrary.classes.size();
}());

// Holds one reference when made, owned by the caller of DllGetClassObject; the destructor is
// private, so only release ends it.
class ClassFactory final : public IClassFactory
{
public:
    ClassFactory(const ClassInfo &info, const Creator &creator) : m_info(info), m_creator(creator)
    {
        server::objectCreated();
    }

    std::uint32_t addRef() override { return ++m_refs; }
    std::uint32_t release() override
    {
        const std::uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    // The out pointer is cleared before any check, so every failing path leaves it null. A
    // QCoreApplication that is not a QApplication cannot host widgets, hence the qobject_cast
    // rather than a null test.
    HResult CreateInstance(IControl **control) override
    {
        if (!control)
            return E_POINTER;
        *control = nullptr;
        // Widgets need the host's widget application, on its thread.
        const QCoreApplication *app = QCoreApplication::instance();
        if (!qobject_cast<const QApplication *>(app))
            return CO_E_NOTINITIALIZED;
        if (QThread::currentThread() != app->thread())
            return RPC_E_WRONG_THREAD;
        try {
            *control = m_creator.create(m_info);
            return S_OK;
        } catch (const std::bad_alloc &) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;
        }
    }

    // Taking a lock always succeeds; releasing one when none is held answers E_UNEXPECTED.
    HResult LockServer(bool lock) override
    {
        if (lock)
            return server::lock() ? S_OK : E_FAIL;
        return server::unlock() ? S_OK : E_UNEXPECTED;
    }

private:
    ~ClassFactory() { server::objectDestroyed(); }

    const ClassInfo &m_info;
    // Refers to an entry of the static Creators table, which outlives every factory.
    const Creator &m_creator;
    std::atomic<std::uint32_t> m_refs{1};
};

// This library's own file, as the loader mapped it.
QString libraryPath()
{
    // dladdr on a function this library exports names the file that contains it; any failure
    // yields an empty path, which DllRegisterServer turns into SELFREG_E_CLASS.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&DllRegisterServer), &info) == 0 || !info.dli_fname ||
        !*info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

constexpr VersionInfo Version = {
    {1, 0, 0, 0}, {1, 0, 0, 0}, "1.00", "1.00", "Tarvil", true,
};

constexpr auto NamedResources = namedResources();

} // namespace
} // namespace tarvil

using namespace tarvil;

extern "C" {

HResult DllCanUnloadNow()
{
    return server::canUnloadNow() ? S_OK : S_FALSE;
}

// Each successful call makes a new factory; a class the description knows but no creator serves
// also ends in CLASS_E_CLASSNOTAVAILABLE.
HResult DllGetClassObject(const Guid *classId, IClassFactory **factory)
{
    if (!classId || !factory)
        return E_POINTER;
    *factory = nullptr;
    const ClassInfo *info = findClass(*classId);
    if (!info)
        return CLASS_E_CLASSNOTAVAILABLE;
    for (const Creator &c : Creators) {
        if (c.className != info->name)
            continue;
        try {
            *factory = new ClassFactory(*info, c);
            return S_OK;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HResult DllRegisterServer()
{
    try {
        const QString path = libraryPath();
        if (path.isEmpty())
            return SELFREG_E_CLASS;
        return registry::writeRecords(registry::recordsFile(),
                                      registry::registrationRecords(TarvilLibrary, path));
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

HResult DllUnregisterServer()
{
    try {
        // The keys do not depend on where the library is, so any copy unregisters the classes.
        return registry::removeRecords(registry::recordsFile(),
                                       registry::registrationRecords(TarvilLibrary, {}));
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

const VersionInfo *TarvilGetVersionInfo()
{
    return &Version;
}

// Copies the palette, then every pixel row by row; the picture is read as at(x, y) while the
// bitmap is indexed [y][x].
HResult TarvilLoadBitmap(std::uint16_t resourceId, ToolboxBitmap *bitmap)
{
    if (!bitmap)
        return E_POINTER;
    const auto picture = toolbox::picture(resourceId);
    if (!picture)
        return E_INVALIDARG;
    for (std::size_t i = 0; i < toolbox::Palette.size(); ++i)
        bitmap->palette[i] = toolbox::Palette[i];
    for (int y = 0; y < ToolboxBitmap::Height; ++y)
        for (int x = 0; x < ToolboxBitmap::Width; ++x)
            bitmap->pixels[y][x] = picture->at(x, y);
    return S_OK;
}

// Names match regardless of case; the returned data points into NamedResources inside this
// library, so it stays valid only while the library is loaded.
HResult TarvilFindResource(const char *name, const std::uint8_t **data, std::uint32_t *size)
{
    if (!name || !data || !size)
        return E_POINTER;
    for (const NamedResource &r : NamedResources) {
        if (detail::equalsIgnoreCase(r.nameView(), name)) {
            *data = r.data.data();
            *size = static_cast<std::uint32_t>(r.data.size());
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

} // extern "C"
