#pragma once

#include "binding/binding.h"

#include <QString>

#include <memory>

namespace host_detail {

// The opened library and its entry points. Shared by the loader and every handle, so the code
// stays mapped while any of its objects lives.
class TarvilModule
{
public:
    // Opens `path` and looks up the four entry points; nullptr with `error` on failure.
    static std::shared_ptr<TarvilModule> open(const QString &path, QString *error);
    ~TarvilModule();
    TarvilModule(const TarvilModule &) = delete;
    TarvilModule &operator=(const TarvilModule &) = delete;

    QString path() const { return m_path; }
    // The library's product version ("1.00"); empty when it reports none.
    QString version() const;
    tarvil::HResult canUnloadNow() const { return m_canUnloadNow(); }
    tarvil::HResult getClassObject(const tarvil::Guid &classId,
                                   tarvil::IClassFactory **factory) const
    {
        return m_getClassObject(&classId, factory);
    }

private:
    TarvilModule() = default;

    void *m_handle = nullptr;
    QString m_path;
    tarvil::DllCanUnloadNowFn m_canUnloadNow = nullptr;
    tarvil::DllGetClassObjectFn m_getClassObject = nullptr;
};

} // namespace host_detail
