/*
 * Reads the saved form as JSON, sizes and titles the window, creates its timers, then walks the
 * controls array in order, creating each widget or Tarvil control under its named container and
 * storing it in its Form member. Two static tables, built on first use, map control names to their
 * Form slots: one for plain widgets, type-checked through qobject_cast, and one for Tarvil
 * handles; the editors' names come from kEditorControls. A container is known only once created,
 * so a control must come after its panel or bar in the array. An unknown name, kind or container,
 * or a failed creation, stops loading with a message.
 */
#include "window/formloader.h"

#include "binding/propertybag.h"
#include "binding/units.h"
#include "host/controlhandle.h"
#include "host/controlloader.h"
#include "window/controls.h"
#include "window/editorcontrols.h"
#include "window/pictures.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <map>
#include <string_view>
#include <type_traits>
#include <utility>

namespace {

using tarvil::units::kTwipsPerPixel;

int px(double twips)
{
    // Rounds to the nearest pixel, halves away from zero: 2.5 pixels' worth of twips becomes 3.
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

QRect pixelRect(const QJsonObject &c)
{
    // Each field is rounded on its own, so the right edge (left plus width) can land a pixel away
    // from the rounded twip edge.
    return {px(c[u"left"].toDouble()), px(c[u"top"].toDouble()), px(c[u"width"].toDouble()),
            px(c[u"height"].toDouble())};
}

QString instanceName(const QJsonObject &c)
{
    const QString name = c[u"name"].toString();
    // An indexed control is named like "Che(3)"; slot lookup still uses the plain name and the
    // index separately.
    if (c.contains(u"index"))
        return QStringLiteral("%1(%2)").arg(name).arg(c[u"index"].toInt());
    return name;
}

QFont fontFrom(const QJsonObject &f)
{
    // A font object without name or size gives Arial at 9 points; bold and underline default to
    // off.
    QFont font(f[u"name"].toString(QStringLiteral("Arial")));
    font.setPointSizeF(f[u"size"].toDouble(9.0));
    font.setBold(f[u"bold"].toBool());
    font.setUnderline(f[u"underline"].toBool());
    return font;
}

Qt::Alignment alignmentFrom(const QString &a)
{
    // "center" centres on both axes; any other value, including a missing one, gives left
    // alignment, vertically centred.
    if (a == QLatin1String("center"))
        return Qt::AlignCenter;
    if (a == QLatin1String("right"))
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Where each named control of the form lands in `Form`: a function that stores the widget in
// its member (or array element) when it is of the member's type.
using Assign = bool (*)(Form &, int index, QObject *);

template <auto Member> bool assign(Form &form, int, QObject *object)
{
    using T = std::remove_pointer_t<std::remove_reference_t<decltype(form.*Member)>>;
    // qobject_cast gives null when the object is not of the member's type, so a control whose kind
    // does not fit its member is rejected and loading fails. The index is ignored.
    auto *typed = qobject_cast<T *>(object);
    if (!typed)
        return false;
    form.*Member = typed;
    return true;
}

template <auto Member> bool assignIndexed(Form &form, int index, QObject *object)
{
    auto &array = form.*Member;
    using T = std::remove_pointer_t<typename std::remove_reference_t<decltype(array)>::value_type>;
    auto *typed = qobject_cast<T *>(object);
    // Rejects a wrong type and any index outside the array, including the -1 that load passes for
    // a control without an index.
    if (!typed || index < 0 || static_cast<std::size_t>(index) >= array.size())
        return false;
    array[static_cast<std::size_t>(index)] = typed;
    return true;
}

QString controlName(std::string_view name)
{
    // The length is passed explicitly because a string_view need not end in a null character.
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// The editors' labels, found by the names the editor table gives them.
template <std::size_t... I>
void addEditorLabels(std::map<QString, Assign> &s, std::index_sequence<I...>)
{
    (s.emplace(controlName(kEditorControls[I].labelName), &assign<kEditorControls[I].label>), ...);
}

const std::map<QString, Assign> &widgetSlots()
{
    // Built once, on the first call; the editors' labels are added from the editor table rather
    // than listed here.
    static const std::map<QString, Assign> s = [] {
        std::map<QString, Assign> named{
            {QStringLiteral("Image1"), &assign<&Form::Image1>},
            {QStringLiteral("Lab_K"), &assignIndexed<&Form::Lab_K>},
            {QStringLiteral("LabWeb"), &assign<&Form::LabWeb>},
            {QStringLiteral("LabData"), &assign<&Form::LabData>},
            {QStringLiteral("Cmd_TB"), &assign<&Form::Cmd_TB>},
            {QStringLiteral("LabReg"), &assign<&Form::LabReg>},
            {QStringLiteral("ComPort"), &assign<&Form::ComPort>},
            {QStringLiteral("Cmd_Start"), &assign<&Form::Cmd_Start>},
            {QStringLiteral("Calendar1"), &assign<&Form::Calendar1>},
            {QStringLiteral("LabM"), &assign<&Form::LabM>},
            {QStringLiteral("Text1"), &assign<&Form::Text1>},
            {QStringLiteral("Line2"), &assign<&Form::Line2>},
            {QStringLiteral("Pic1"), &assign<&Form::Pic1>},
            {QStringLiteral("Che"), &assignIndexed<&Form::Che>},
            {QStringLiteral("PicSp"), &assign<&Form::PicSp>},
            {QStringLiteral("PicAf"), &assign<&Form::PicAf>},
            {QStringLiteral("Lab_Sp"), &assign<&Form::Lab_Sp>},
            {QStringLiteral("Lab_af"), &assign<&Form::Lab_af>},
            {QStringLiteral("LabLot"), &assign<&Form::LabLot>},
            {QStringLiteral("LabModel"), &assign<&Form::LabModel>},
            {QStringLiteral("Cmd_Write"), &assign<&Form::Cmd_Write>},
            {QStringLiteral("Cmd_46"), &assign<&Form::Cmd_46>},
            {QStringLiteral("Cmd_End"), &assign<&Form::Cmd_End>},
            {QStringLiteral("Line1"), &assign<&Form::Line1>},
            {QStringLiteral("Line3"), &assign<&Form::Line3>},
            {QStringLiteral("Pic2"), &assign<&Form::Pic2>},
            {QStringLiteral("Lab_KD"), &assignIndexed<&Form::Lab_KD>},
            {QStringLiteral("Line4"), &assignIndexed<&Form::Line4>},
            {QStringLiteral("Line5"), &assignIndexed<&Form::Line5>},
        };
        addEditorLabels(named, std::make_index_sequence<kEditorControls.size()>{});
        return named;
    }();
    return s;
}

// False when the name has no slot or its assign function rejects the object's type or index.
bool placeWidget(Form &form, const QString &name, int index, QObject *object)
{
    const auto it = widgetSlots().find(name);
    return it != widgetSlots().end() && it->second(form, index, object);
}

const std::map<QString, ControlHandle * Form::*> &tarvilSlots()
{
    // Every member here has the same type, so no type check is needed; no Tarvil control is
    // indexed.
    static const std::map<QString, ControlHandle *Form::*> s = [] {
        std::map<QString, ControlHandle * Form::*> named{
            {QStringLiteral("MgRpm"), &Form::MgRpm}, {QStringLiteral("MgTps"), &Form::MgTps},
            {QStringLiteral("MgO2"), &Form::MgO2},   {QStringLiteral("MgWT"), &Form::MgWT},
            {QStringLiteral("MgAT"), &Form::MgAT},   {QStringLiteral("MgMap"), &Form::MgMap},
            {QStringLiteral("HSTB"), &Form::HSTB},
        };
        // The editors' sliders, found by the names the editor table gives them.
        for (const EditorControls &c : kEditorControls)
            named.emplace(controlName(c.sliderName), c.slider);
        return named;
    }();
    return s;
}

// A plain widget of the form, by its kind; nullptr for a kind the form may not use.
QWidget *createWidget(const QJsonObject &c, QWidget *parent)
{
    const QString kind = c[u"kind"].toString();
    if (kind == QLatin1String("picture")) {
        auto *picture = new QLabel(parent);
        // An unknown picture name gives whatever pictures::byName returns for it; stretch scales
        // the image to the label's size.
        picture->setPixmap(QPixmap::fromImage(pictures::byName(c[u"picture"].toString())));
        picture->setScaledContents(c[u"stretch"].toBool());
        return picture;
    }
    if (kind == QLatin1String("label")) {
        auto *label = new QLabel(parent);
        ui::setCaption(label, c[u"caption"].toString());
        label->setAlignment(alignmentFrom(c[u"alignment"].toString()));
        if (c[u"border"].toBool())
            label->setFrameStyle(QFrame::Box | QFrame::Plain);
        if (c[u"cursor"].toString() == QLatin1String("hand"))
            label->setCursor(pictures::handCursor());
        if (c.contains(u"url"))
            label->setProperty("url", c[u"url"].toString());
        return label;
    }
    if (kind == QLatin1String("button")) {
        auto *button = new QPushButton(parent);
        ui::setCaption(button, c[u"caption"].toString());
        // Keeps the button from acting as an auto-default button when it takes the focus.
        button->setAutoDefault(false);
        return button;
    }
    // Controls whose content the user or a handler changes keep their description with it.
    if (kind == QLatin1String("combo")) {
        auto *combo = new QComboBox(parent);
        // Connected before the items are added: the first addItem makes item 0 current and the
        // description follows it, and setCurrentIndex(-1) then clears both, so the combo starts
        // blank with an empty description.
        QObject::connect(combo, &QComboBox::currentTextChanged, combo,
                         [combo](const QString &text) { combo->setAccessibleDescription(text); });
        for (const QJsonValue item : c[u"items"].toArray())
            combo->addItem(item.toString());
        combo->setCurrentIndex(-1);
        return combo;
    }
    if (kind == QLatin1String("text")) {
        auto *edit = new QLineEdit(parent);
        QObject::connect(edit, &QLineEdit::textChanged, edit,
                         [edit](const QString &text) { edit->setAccessibleDescription(text); });
        // setText emits textChanged only when the text differs, so an empty caption fires nothing;
        // the next line sets the description either way.
        edit->setText(c[u"caption"].toString());
        edit->setAccessibleDescription(edit->text());
        return edit;
    }
    if (kind == QLatin1String("check")) {
        auto *box = new QCheckBox(parent);
        ui::setCaption(box, c[u"caption"].toString());
        return box;
    }
    if (kind == QLatin1String("calendar")) {
        auto *calendar = new QCalendarWidget(parent);
        const auto describe = [calendar] {
            calendar->setAccessibleDescription(
                calendar->selectedDate().toString(QStringLiteral("yyyy-MM-dd")));
        };
        QObject::connect(calendar, &QCalendarWidget::selectionChanged, calendar, describe);
        // Called once by hand so the starting selection, which defaults to today, is described
        // before any change.
        describe();
        return calendar;
    }
    if (kind == QLatin1String("panel")) {
        auto *panel = new ui::Panel(parent);
        // A click on a panel's own surface takes the focus to it, so that whatever held the
        // focus (a slider, the calendar) lets go of it, as on any other control.
        panel->setFocusPolicy(Qt::ClickFocus);
        return panel;
    }
    if (kind == QLatin1String("bar"))
        return new ui::StepBar(parent);
    // load turns nullptr into an "unknown kind" error.
    return nullptr;
}

void applyCommon(QWidget *w, const QJsonObject &c)
{
    const QString name = instanceName(c);
    // Object name and accessible name are both the indexed form, e.g. "Lab_KD(4)".
    w->setObjectName(name);
    w->setAccessibleName(name);
    if (c.contains(u"font"))
        w->setFont(fontFrom(c[u"font"].toObject()));
    if (c.contains(u"foreColor"))
        ui::setForeColor(w, ui::colorFromText(c[u"foreColor"].toString()));
    if (c.contains(u"backColor"))
        ui::setBackColor(w, ui::colorFromText(c[u"backColor"].toString()));
    // What a control with fixed content, such as a picture, shows.
    if (c.contains(u"description"))
        w->setAccessibleDescription(c[u"description"].toString());
    // Enabled and visible default to true when the form omits them.
    w->setEnabled(c[u"enabled"].toBool(true));
    w->setVisible(c[u"visible"].toBool(true));
}

} // namespace

// Booleans and strings are copied as they are; a whole number within ±2147483647 becomes an int32
// (3.0 gives 3), any other number a double (3.5 stays 3.5); arrays, objects and nulls are dropped.
tarvil::PropertyBag FormLoader::bagFromJson(const QJsonObject &json)
{
    tarvil::PropertyBag bag;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const QJsonValue v = it.value();
        if (v.isBool()) {
            bag.write(it.key(), tarvil::Variant(v.toBool()));
        } else if (v.isDouble()) {
            const double d = v.toDouble();
            if (d == std::floor(d) && std::fabs(d) <= 2147483647.0)
                bag.write(it.key(), tarvil::Variant(static_cast<std::int32_t>(d)));
            else
                bag.write(it.key(), tarvil::Variant(d));
        } else if (v.isString()) {
            bag.write(it.key(), tarvil::Variant(v.toString()));
        }
    }
    return bag;
}

bool FormLoader::load(const QString &path, QWidget *window, Form &form,
                      std::vector<std::unique_ptr<ControlHandle>> &handles, QString *error)
{
    // Writes the reason only when the caller passed an error string, and returns false so each
    // check can end in `return fail(...)`.
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(
            QStringLiteral("Cannot read the window's form %1: %2").arg(path, file.errorString()));
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (doc.isNull())
        return fail(QStringLiteral("The window's form %1 is damaged: %2")
                        .arg(path, parseError.errorString()));
    const QJsonObject root = doc.object();

    const QJsonObject win = root[u"window"].toObject();
    // Set first, so the Form holds the window even when loading stops part way.
    form.Test = window;
    window->setObjectName(win[u"name"].toString());
    window->setAccessibleName(window->objectName());
    window->setWindowTitle(win[u"caption"].toString());
    // The window cannot be resized; its size is the form's twips converted to pixels.
    window->setFixedSize(px(win[u"width"].toDouble()), px(win[u"height"].toDouble()));
    window->setWindowIcon(QIcon(QPixmap::fromImage(pictures::byName(win[u"icon"].toString()))));

    // Seeded with the window under its own name; panels and bars join as they are created.
    // operator[] on an unknown container name yields nullptr, which fails below.
    std::map<QString, QWidget *> containers{{window->objectName(), window}};

    for (const QJsonValue tv : root[u"timers"].toArray()) {
        const QJsonObject t = tv.toObject();
        auto *timer = new QTimer(window);
        timer->setObjectName(t[u"name"].toString());
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(t[u"interval"].toInt());
        const QString name = timer->objectName();
        // A timer with another name is still created and parented to the window but has no Form
        // slot.
        if (name == QLatin1String("Tim"))
            form.Tim = timer;
        else if (name == QLatin1String("TimOut"))
            form.TimOut = timer;
        else if (name == QLatin1String("Ti"))
            form.Ti = timer;
        // Timers the form enables start with the event loop: their first tick comes one
        // interval after start-up, as for any timer.
        if (t[u"enabled"].toBool())
            timer->start();
    }

    for (const QJsonValue cv : root[u"controls"].toArray()) {
        const QJsonObject c = cv.toObject();
        const QString kind = c[u"kind"].toString();
        const QString name = c[u"name"].toString();
        // -1 when the control carries no index.
        const int index = c[u"index"].toInt(-1);
        QWidget *parent = containers[c[u"container"].toString()];
        if (!parent)
            return fail(QStringLiteral("Control %1 names an unknown container %2")
                            .arg(name, c[u"container"].toString()));

        if (kind == QLatin1String("tarvil")) {
            const tarvil::PropertyBag bag = bagFromJson(c[u"bag"].toObject());
            // Extents are HIMETRIC.
            const auto twipsOf = [&bag](const QString &key) {
                return static_cast<int>(
                    std::lround(tarvil::units::himetricToTwips(bag.read(key, 0).toDouble())));
            };
            // Extents are read from the bag in HIMETRIC and rounded to whole twips; a missing key
            // gives 0.
            const int w = twipsOf(QStringLiteral("_extentx"));
            const int h = twipsOf(QStringLiteral("_extenty"));
            // Unlike plain widgets, left and top stay in twips here; the control loader receives
            // the rectangle unconverted.
            const QRect twips(c[u"left"].toInt(), c[u"top"].toInt(), w, h);
            QString why;
            auto handle =
                m_controls.create(c[u"classId"].toString(), parent, name, &bag, twips, &why);
            if (!handle)
                return fail(QStringLiteral("Cannot create the control %1: %2").arg(name, why));
            const auto slot = tarvilSlots().find(name);
            if (slot == tarvilSlots().end())
                return fail(QStringLiteral("The form lists an unknown control %1").arg(name));
            // Form keeps only a raw pointer; the handle is owned by `handles`, so the pointer
            // stays valid while that vector holds it.
            form.*(slot->second) = handle.get();
            handles.push_back(std::move(handle));
            continue;
        }

        if (kind == QLatin1String("line")) {
            // Endpoints go to ui::Line in twips; a line gets only its name, slot and visibility,
            // without the common font, colour or geometry settings.
            auto *line =
                new ui::Line(c[u"x1"].toInt(), c[u"y1"].toInt(), c[u"x2"].toInt(), c[u"y2"].toInt(),
                             ui::colorFromText(c[u"borderColor"].toString()),
                             c[u"borderWidth"].toInt(1), parent);
            const QString lineName = instanceName(c);
            line->setObjectName(lineName);
            line->setAccessibleName(lineName);
            if (!placeWidget(form, name, index, line))
                return fail(QStringLiteral("The form lists an unknown control %1").arg(lineName));
            line->setVisible(c[u"visible"].toBool(true));
            continue;
        }

        QWidget *w = createWidget(c, parent);
        if (!w)
            return fail(QStringLiteral("Control %1 has an unknown kind %2").arg(name, kind));
        // The rejected widget is deleted, so a control the Form cannot hold leaves nothing on the
        // window.
        if (!placeWidget(form, name, index, w)) {
            delete w;
            return fail(
                QStringLiteral("The form lists an unknown control %1").arg(instanceName(c)));
        }
        // Registered by the plain name, so later controls can name this panel or bar as their
        // container.
        if (kind == QLatin1String("panel") || kind == QLatin1String("bar"))
            containers[name] = w;
        w->setGeometry(pixelRect(c));
        applyCommon(w, c);
        // Comes after applyCommon, so the form's transparent flag has the last word on background
        // filling.
        if (c[u"transparent"].toBool())
            w->setAutoFillBackground(false);
        // Runs after the caption and font are set, so the size fits the final content and replaces
        // the saved width and height.
        if (c[u"autoSize"].toBool())
            w->adjustSize();
    }
    // Members for controls absent from the file stay null.
    return true;
}
