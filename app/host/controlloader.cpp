/*
 * Loads the Tarvil control library once and builds ControlHandles from it. load() tries the
 * requested path, or else the registered and default candidates, and keeps the first module that
 * opens; every handle shares that module. create() turns a class id or ProgID into a Guid, gets
 * the class factory, then sets up the control in a fixed order: site, initialize, read or init
 * properties, size, show and event connection. Any failing step returns nullptr with "name:
 * reason" in error, and the half-built handle is destroyed, which releases the control.
 */
#include "host/controlloader.h"
#include "host/controlhandle.h"

#include "binding/location.h"
#include "binding/registry.h"
#include "binding/typeinfo.h"
#include "binding/units.h"
#include "host/tarvilmodule.h"
#include "numeric/runtimeerror.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QWidget>

#include <optional>

using namespace tarvil;

namespace {

// Where to look for the library when no path was given: what the user's registration records
// name as the server of its classes, then beside the program (the build tree), then in the
// installed layout's private folder.
QStringList candidateLibraries()
{
    QStringList paths;
    const QString records = registry::recordsFile();
    for (const ClassInfo &c : TarvilLibrary.classes) {
        // Each class's in-process server record is read. Empty and repeated paths are skipped, so
        // each candidate is tried once, registered ones before the defaults.
        const auto server = registry::readRecord(records, registry::inprocServerKey(c.classId));
        if (server && !server->isEmpty() && !paths.contains(*server))
            paths << *server;
    }
    for (const QString &path : defaultLibraryPaths(QCoreApplication::applicationDirPath())) {
        if (!paths.contains(path))
            paths << path;
    }
    return paths;
}

std::optional<Guid> resolveClass(const QString &classId)
{
    // A string that parses as a Guid is used as is; otherwise it is trimmed and looked up as a
    // ProgID.
    if (const auto g = Guid::fromString(classId))
        return g;
    const QByteArray progId = classId.trimmed().toUtf8();
    if (const ClassInfo *c = findClass(std::string_view(progId.constData(), progId.size())))
        return c->classId;
    return std::nullopt;
}

// The size the saved extents give, in twips; nullopt when the bag has none.
std::optional<QSize> savedExtent(const PropertyBag &bag)
{
    const auto x = bag.read(QStringLiteral("_extentx"));
    const auto y = bag.read(QStringLiteral("_extenty"));
    if (!x || !y)
        return std::nullopt;
    // A conversion that raises RuntimeError counts as no saved extent, so create() falls back to
    // the widget's size hint.
    try {
        return QSize(units::himetricToTwips(x->toInt32()), units::himetricToTwips(y->toInt32()));
    } catch (const numeric::RuntimeError &) {
        return std::nullopt;
    }
}

} // namespace

ControlLoader::ControlLoader(QString libraryPath) : m_requestedPath(std::move(libraryPath)) {}

ControlLoader::~ControlLoader() = default;

bool ControlLoader::load(QString *error)
{
    // The module is loaded only once; later calls reuse it.
    if (m_module)
        return true;
    const QStringList candidates =
        m_requestedPath.isEmpty() ? candidateLibraries() : QStringList{m_requestedPath};
    QStringList failures;
    for (const QString &path : candidates) {
        QString why;
        if (auto module =
                host_detail::TarvilModule::open(QFileInfo(path).absoluteFilePath(), &why)) {
            m_module = std::move(module);
            return true;
        }
        // Every candidate's reason is kept, and the error lists them all joined by "; ".
        failures << why;
    }
    if (error)
        *error = QStringLiteral("The control library could not be loaded: ") +
                 failures.join(QStringLiteral("; "));
    return false;
}

QString ControlLoader::loadedPath() const
{
    return m_module ? m_module->path() : QString();
}

QString ControlLoader::loadedVersion() const
{
    return m_module ? m_module->version() : QString();
}

bool ControlLoader::canUnloadNow() const
{
    return m_module && m_module->canUnloadNow() == S_OK;
}

std::unique_ptr<ControlHandle> ControlLoader::create(const QString &classId, QWidget *container,
                                                     const QString &name, const PropertyBag *bag,
                                                     const QRect &twipsGeometry, QString *error)
{
    auto fail = [&](const QString &why) -> std::unique_ptr<ControlHandle> {
        if (error)
            *error = QStringLiteral("%1: %2").arg(name, why);
        return nullptr;
    };
    QString loadError;
    if (!load(&loadError))
        return fail(loadError);
    const auto clsid = resolveClass(classId);
    if (!clsid)
        return fail(QStringLiteral("'%1' is neither a class id nor a ProgID").arg(classId));

    Ref<IClassFactory> factory;
    HResult h = m_module->getClassObject(*clsid, factory.put());
    if (failed(h))
        return fail(QStringLiteral("class %1: %2").arg(clsid->toString(), describe(h)));

    // The handle is built before CreateInstance, so the new control goes straight into its Ref;
    // after any later failure, the handle's destructor releases it.
    std::unique_ptr<ControlHandle> handle(new ControlHandle(m_module, name));
    h = factory->CreateInstance(handle->m_control.put());
    factory.reset();
    if (failed(h))
        return fail(QStringLiteral("class %1: %2").arg(clsid->toString(), describe(h)));
    IControl &control = *handle->m_control.get();

    ExcepInfo excep;
    // Reports the first step that fails. excep is shared by the steps and filled by the call that
    // failed.
    auto step = [&](const char *what, HResult result) {
        if (failed(result))
            fail(QStringLiteral("%1 failed: %2")
                     .arg(QLatin1String(what), describeFailure(result, excep)));
        return succeeded(result);
    };

    // The site and container come first, so the control has them before Initialize.
    if (!step("SetSite", control.setSite(handle->site(), container)))
        return nullptr;
    if (QWidget *w = control.widget()) {
        w->setObjectName(name);
        w->setAccessibleName(name);
    }
    if (!step("Initialize", control.Initialize(&excep)))
        return nullptr;
    // A saved bag restores the state; without one, the control sets its own defaults.
    if (bag) {
        if (!step("ReadProperties", control.ReadProperties(*bag, &excep)))
            return nullptr;
    } else if (!step("InitProperties", control.InitProperties(&excep))) {
        return nullptr;
    }

    QRect rect = twipsGeometry;
    // A zero or negative size means the size is chosen here: the saved extents first, else the
    // widget's size hint converted from pixels, keeping the given position.
    if (rect.width() <= 0 || rect.height() <= 0) {
        std::optional<QSize> size = bag ? savedExtent(*bag) : std::nullopt;
        if (!size) {
            const QSize hint = control.widget() ? control.widget()->sizeHint() : QSize();
            // Negative hint sizes, as an invalid QSize gives, are clamped to 0.
            size = QSize(units::pixelsToTwips(qMax(hint.width(), 0)),
                         units::pixelsToTwips(qMax(hint.height(), 0)));
        }
        rect.setSize(*size);
    }
    if (!step("Resize", control.setRect(rect, &excep)))
        return nullptr;
    if (!step("Show", control.Show(&excep)))
        return nullptr;
    // Events are connected last, after Show. The cookie is kept for the destructor's unadvise.
    if (!step("Connect", control.advise(handle->sink(), &handle->m_cookie)))
        return nullptr;
    return handle;
}
