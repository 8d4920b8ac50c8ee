#pragma once

#include "host/controlhandle.h"

#include <QRect>
#include <QString>

#include <memory>

class QWidget;

namespace host_detail {
class TarvilModule;
}

// Opens the Tarvil control library at run time and creates its controls by class id, driving
// each through its lifecycle: site, Initialize, ReadProperties (or InitProperties for a new
// instance), size and position (Resize), Show, event connection. The program never links the
// control classes; it reaches them only through the handles.
class ControlLoader
{
public:
    // An empty path: the library the user's registration records name, else libtarvil.so
    // beside the program (the build tree), else in the installed layout's private folder
    // (lib/<multiarch>/orvane/ next to the program's bin/).
    explicit ControlLoader(QString libraryPath = {});
    ~ControlLoader();
    ControlLoader(const ControlLoader &) = delete;
    ControlLoader &operator=(const ControlLoader &) = delete;

    // Opens the library and looks up its entry points; true if it is (already) loaded.
    bool load(QString *error);
    bool isLoaded() const { return m_module != nullptr; }
    // The file that was loaded (empty before).
    QString loadedPath() const;
    // The loaded library's version ("1.00"; empty before, or when it reports none).
    QString loadedVersion() const;

    // Creates the control of `classId` ("{...}", or a ProgID such as "Tarvil.MeterGraph") in
    // `container`, named `name` (its objectName and accessibleName). `bag` is its saved state,
    // nullptr for a new instance. `twipsGeometry` places and sizes it; an empty size falls back
    // to the saved extents. The control is shown. nullptr with `error` on failure.
    std::unique_ptr<ControlHandle> create(const QString &classId, QWidget *container,
                                          const QString &name, const tarvil::PropertyBag *bag,
                                          const QRect &twipsGeometry, QString *error = nullptr);

    // The library's own DllCanUnloadNow: true when none of its objects is alive.
    bool canUnloadNow() const;

private:
    QString m_requestedPath;
    std::shared_ptr<host_detail::TarvilModule> m_module;
};
