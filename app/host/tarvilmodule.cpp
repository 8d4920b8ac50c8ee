/*
 * Opens the control library with dlopen and resolves its entry points into a TarvilModule shared
 * by its users. The constructor is private, so the only way to get a module is open(), and open()
 * hands one out only once both stored function pointers are non-null. That is why the inline calls
 * need no null checks.
 */
#include "host/tarvilmodule.h"

#include <QFile>

#include <dlfcn.h>

namespace host_detail {

std::shared_ptr<TarvilModule> TarvilModule::open(const QString &path, QString *error)
{
    auto fail = [&](const QString &why) -> std::shared_ptr<TarvilModule> {
        if (error)
            *error = why;
        return nullptr;
    };
    // Never unmapped: Qt keeps pointers into the library (accessibility factories, meta types)
    // for the rest of the process, even once all its objects are gone.
    void *handle =
        dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle)
        return fail(
            QStringLiteral("cannot load %1: %2").arg(path, QString::fromLocal8Bit(dlerror())));

    // Built with new because the constructor is private, and make_shared cannot reach it.
    std::shared_ptr<TarvilModule> m(new TarvilModule);
    m->m_handle = handle;
    m->m_path = path;
    m->m_canUnloadNow =
        reinterpret_cast<tarvil::DllCanUnloadNowFn>(dlsym(handle, tarvil::kDllCanUnloadNow));
    m->m_getClassObject =
        reinterpret_cast<tarvil::DllGetClassObjectFn>(dlsym(handle, tarvil::kDllGetClassObject));
    // The register and unregister exports are only checked for presence and never stored: if any
    // of the four is missing, the file is refused as not a control library.
    const bool server = m->m_canUnloadNow && m->m_getClassObject &&
                        dlsym(handle, tarvil::kDllRegisterServer) &&
                        dlsym(handle, tarvil::kDllUnregisterServer);
    if (!server)
        return fail(
            QStringLiteral("%1 is not a control library (its entry points are missing)").arg(path));
    return m;
}

QString TarvilModule::version() const
{
    // Looked up on each call instead of in open() because the version export is optional: without
    // it, or without its text, the version is empty and nothing fails.
    const auto versionInfo = reinterpret_cast<tarvil::TarvilGetVersionInfoFn>(
        dlsym(m_handle, tarvil::kTarvilGetVersionInfo));
    const tarvil::VersionInfo *info = versionInfo ? versionInfo() : nullptr;
    if (!info || !info->productVersionText)
        return {};
    return QString::fromUtf8(info->productVersionText);
}

TarvilModule::~TarvilModule()
{
    // With RTLD_NODELETE this only drops dlopen's reference count; the code stays mapped.
    if (m_handle)
        dlclose(m_handle);
}

} // namespace host_detail
