#pragma once

#include "window/form.h"

#include <QString>

#include <memory>
#include <vector>

class ControlLoader;
class QJsonObject;
class QWidget;

namespace tarvil {
class PropertyBag;
}

// Builds the window "Test" from its saved form: every control with its kind, name, container,
// position in twips and start state, and each Tarvil control from its class id, extents and
// property bag through the control loader. The form is the one place that lists the window's
// controls.
class FormLoader
{
public:
    explicit FormLoader(ControlLoader &controls) : m_controls(controls) {}

    // Fills `form` and `handles`; on failure returns false with a description and leaves the
    // window as far as it got (the caller shows the error and quits). `window` is the form's
    // client area: it takes the form's size, and its caption and icon for the main window.
    bool load(const QString &path, QWidget *window, Form &form,
              std::vector<std::unique_ptr<ControlHandle>> &handles, QString *error);

    static tarvil::PropertyBag bagFromJson(const QJsonObject &json);

private:
    ControlLoader &m_controls;
};
