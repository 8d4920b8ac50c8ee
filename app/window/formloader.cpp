#include "window/formloader.h"

#include "host/controlhandle.h"
#include "host/controlloader.h"
#include "library/propertybag.h"
#include "window/controls.h"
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

namespace {

constexpr double kTwipsPerPixel = 15.0;

int px(double twips)
{
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

QRect pixelRect(const QJsonObject &c)
{
    return {px(c[u"left"].toDouble()), px(c[u"top"].toDouble()), px(c[u"width"].toDouble()),
            px(c[u"height"].toDouble())};
}

QString instanceName(const QJsonObject &c)
{
    const QString name = c[u"name"].toString();
    if (c.contains(u"index"))
        return QStringLiteral("%1(%2)").arg(name).arg(c[u"index"].toInt());
    return name;
}

QFont fontFrom(const QJsonObject &f)
{
    QFont font(f[u"name"].toString(QStringLiteral("Arial")));
    font.setPointSizeF(f[u"size"].toDouble(9.0));
    font.setBold(f[u"bold"].toBool());
    font.setUnderline(f[u"underline"].toBool());
    return font;
}

Qt::Alignment alignmentFrom(const QString &a)
{
    if (a == QLatin1String("center"))
        return Qt::AlignCenter;
    if (a == QLatin1String("right"))
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Where each named control of the form lands in `Form`.
template <typename T> using Slots = std::map<QString, T * Form::*>;
template <typename T, std::size_t N>
using ArraySlots = std::map<QString, std::array<T *, N> Form::*>;

const Slots<QLabel> &labelSlots()
{
    static const Slots<QLabel> s{
        {QStringLiteral("Image1"), &Form::Image1},
        {QStringLiteral("LabWeb"), &Form::LabWeb},
        {QStringLiteral("LabData"), &Form::LabData},
        {QStringLiteral("LabReg"), &Form::LabReg},
        {QStringLiteral("LabM"), &Form::LabM},
        {QStringLiteral("Lab_AdRPM"), &Form::Lab_AdRPM},
        {QStringLiteral("Lab_Dwell"), &Form::Lab_Dwell},
        {QStringLiteral("Lab_Base"), &Form::Lab_Base},
        {QStringLiteral("Lab_MaxRPM"), &Form::Lab_MaxRPM},
        {QStringLiteral("Lab_RatedRPM"), &Form::Lab_RatedRPM},
        {QStringLiteral("Lab_AdLoad"), &Form::Lab_AdLoad},
        {QStringLiteral("Lab_AfSet"), &Form::Lab_AfSet},
        {QStringLiteral("Lab_AfMax"), &Form::Lab_AfMax},
        {QStringLiteral("Lab_AfMin"), &Form::Lab_AfMin},
        {QStringLiteral("Lab_AfAdj"), &Form::Lab_AfAdj},
        {QStringLiteral("Lab_Sp"), &Form::Lab_Sp},
        {QStringLiteral("Lab_af"), &Form::Lab_af},
        {QStringLiteral("LabLot"), &Form::LabLot},
        {QStringLiteral("LabModel"), &Form::LabModel},
    };
    return s;
}

const Slots<QPushButton> &buttonSlots()
{
    static const Slots<QPushButton> s{
        {QStringLiteral("Cmd_TB"), &Form::Cmd_TB},
        {QStringLiteral("Cmd_Start"), &Form::Cmd_Start},
        {QStringLiteral("Cmd_Write"), &Form::Cmd_Write},
        {QStringLiteral("Cmd_46"), &Form::Cmd_46},
        {QStringLiteral("Cmd_End"), &Form::Cmd_End},
    };
    return s;
}

const Slots<ControlHandle> &tarvilSlots()
{
    static const Slots<ControlHandle> s{
        {QStringLiteral("MgRpm"), &Form::MgRpm},
        {QStringLiteral("MgTps"), &Form::MgTps},
        {QStringLiteral("MgO2"), &Form::MgO2},
        {QStringLiteral("MgWT"), &Form::MgWT},
        {QStringLiteral("MgAT"), &Form::MgAT},
        {QStringLiteral("MgMap"), &Form::MgMap},
        {QStringLiteral("VSc"), &Form::VSc},
        {QStringLiteral("HSc_Dwell"), &Form::HSc_Dwell},
        {QStringLiteral("HSc_Base"), &Form::HSc_Base},
        {QStringLiteral("HSc_MaxRPM"), &Form::HSc_MaxRPM},
        {QStringLiteral("HSc_RatedRPM"), &Form::HSc_RatedRPM},
        {QStringLiteral("HSc_AdLoad"), &Form::HSc_AdLoad},
        {QStringLiteral("HSc_AfSet"), &Form::HSc_AfSet},
        {QStringLiteral("Hsc_AfMax"), &Form::Hsc_AfMax},
        {QStringLiteral("Hsc_AfMin"), &Form::Hsc_AfMin},
        {QStringLiteral("Hsc_AfAdj"), &Form::Hsc_AfAdj},
        {QStringLiteral("HSTB"), &Form::HSTB},
    };
    return s;
}

template <typename T, typename S>
bool place(Form &form, const S &table, const QString &name, T *object)
{
    const auto it = table.find(name);
    if (it == table.end())
        return false;
    form.*(it->second) = object;
    return true;
}

template <typename T, std::size_t N>
bool placeIndexed(std::array<T *, N> &array, int index, T *object)
{
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return false;
    array[static_cast<std::size_t>(index)] = object;
    return true;
}

void applyCommon(QWidget *w, const QJsonObject &c)
{
    const QString name = instanceName(c);
    w->setObjectName(name);
    w->setAccessibleName(name);
    if (c.contains(u"font"))
        w->setFont(fontFrom(c[u"font"].toObject()));
    if (c.contains(u"foreColor"))
        ui::setForeColor(w, ui::colorFromText(c[u"foreColor"].toString()));
    if (c.contains(u"backColor"))
        ui::setBackColor(w, ui::colorFromText(c[u"backColor"].toString()));
    w->setEnabled(c[u"enabled"].toBool(true));
    w->setVisible(c[u"visible"].toBool(true));
}

} // namespace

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
    form.Test = window;
    window->setObjectName(win[u"name"].toString());
    window->setAccessibleName(window->objectName());
    window->setWindowTitle(win[u"caption"].toString());
    window->setFixedSize(px(win[u"width"].toDouble()), px(win[u"height"].toDouble()));
    window->setWindowIcon(QIcon(QPixmap::fromImage(pictures::byName(win[u"icon"].toString()))));

    std::map<QString, QWidget *> containers{{window->objectName(), window}};

    for (const QJsonValue tv : root[u"timers"].toArray()) {
        const QJsonObject t = tv.toObject();
        auto *timer = new QTimer(window);
        timer->setObjectName(t[u"name"].toString());
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(t[u"interval"].toInt());
        const QString name = timer->objectName();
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
        const int index = c[u"index"].toInt(-1);
        QWidget *parent = containers[c[u"container"].toString()];
        if (!parent)
            return fail(QStringLiteral("Control %1 names an unknown container %2")
                            .arg(name, c[u"container"].toString()));

        if (kind == QLatin1String("tarvil")) {
            const tarvil::PropertyBag bag = bagFromJson(c[u"bag"].toObject());
            // Extents are HIMETRIC; 1440 twips are 2540 hundredths of a millimetre.
            const int w = static_cast<int>(
                std::lround(bag.read(QStringLiteral("_extentx"), 0).toDouble() * 1440.0 / 2540.0));
            const int h = static_cast<int>(
                std::lround(bag.read(QStringLiteral("_extenty"), 0).toDouble() * 1440.0 / 2540.0));
            const QRect twips(c[u"left"].toInt(), c[u"top"].toInt(), w, h);
            QString why;
            auto handle =
                m_controls.create(c[u"classId"].toString(), parent, name, &bag, twips, &why);
            if (!handle)
                return fail(QStringLiteral("Cannot create the control %1: %2").arg(name, why));
            if (!place(form, tarvilSlots(), name, handle.get()))
                return fail(QStringLiteral("The form lists an unknown control %1").arg(name));
            handles.push_back(std::move(handle));
            continue;
        }

        QWidget *w = nullptr;
        bool placed = false;
        if (kind == QLatin1String("label") || kind == QLatin1String("picture")) {
            auto *label = new QLabel(parent);
            w = label;
            if (kind == QLatin1String("picture")) {
                label->setPixmap(QPixmap::fromImage(pictures::byName(c[u"picture"].toString())));
                label->setScaledContents(c[u"stretch"].toBool());
            } else {
                ui::setCaption(label, c[u"caption"].toString());
                label->setAlignment(alignmentFrom(c[u"alignment"].toString()));
                if (c[u"border"].toBool())
                    label->setFrameStyle(QFrame::Box | QFrame::Plain);
                if (c[u"cursor"].toString() == QLatin1String("hand"))
                    label->setCursor(pictures::handCursor());
                if (c.contains(u"url"))
                    label->setProperty("url", c[u"url"].toString());
            }
            if (name == QLatin1String("Lab_K"))
                placed = placeIndexed(form.Lab_K, index, label);
            else if (name == QLatin1String("Lab_KD"))
                placed = placeIndexed(form.Lab_KD, index, label);
            else
                placed = place(form, labelSlots(), name, label);
        } else if (kind == QLatin1String("button")) {
            auto *button = new QPushButton(parent);
            ui::setCaption(button, c[u"caption"].toString());
            button->setAutoDefault(false);
            w = button;
            placed = place(form, buttonSlots(), name, button);
        } else if (kind == QLatin1String("combo")) {
            auto *combo = new QComboBox(parent);
            for (const QJsonValue item : c[u"items"].toArray())
                combo->addItem(item.toString());
            combo->setCurrentIndex(-1);
            w = combo;
            form.ComPort = combo;
            placed = name == QLatin1String("ComPort");
        } else if (kind == QLatin1String("text")) {
            auto *edit = new QLineEdit(parent);
            edit->setText(c[u"caption"].toString());
            w = edit;
            form.Text1 = edit;
            placed = name == QLatin1String("Text1");
        } else if (kind == QLatin1String("check")) {
            auto *box = new QCheckBox(parent);
            ui::setCaption(box, c[u"caption"].toString());
            w = box;
            placed = placeIndexed(form.Che, index, box);
        } else if (kind == QLatin1String("calendar")) {
            auto *calendar = new QCalendarWidget(parent);
            w = calendar;
            form.Calendar1 = calendar;
            placed = name == QLatin1String("Calendar1");
        } else if (kind == QLatin1String("panel") || kind == QLatin1String("bar")) {
            QWidget *panel = kind == QLatin1String("panel")
                                 ? static_cast<QWidget *>(new ui::Panel(parent))
                                 : new ui::StepBar(parent);
            w = panel;
            containers[name] = panel;
            if (name == QLatin1String("Pic1"))
                form.Pic1 = panel;
            else if (name == QLatin1String("Pic2"))
                form.Pic2 = panel;
            else if (name == QLatin1String("PicSp"))
                form.PicSp = panel;
            else if (name == QLatin1String("PicAf"))
                form.PicAf = panel;
            placed = form.Pic1 == panel || form.Pic2 == panel || form.PicSp == panel ||
                     form.PicAf == panel;
        } else if (kind == QLatin1String("line")) {
            auto *line =
                new ui::Line(c[u"x1"].toInt(), c[u"y1"].toInt(), c[u"x2"].toInt(), c[u"y2"].toInt(),
                             ui::colorFromText(c[u"borderColor"].toString()),
                             c[u"borderWidth"].toInt(1), parent);
            const QString lineName = instanceName(c);
            line->setObjectName(lineName);
            line->setAccessibleName(lineName);
            if (name == QLatin1String("Line1"))
                form.Line1 = line, placed = true;
            else if (name == QLatin1String("Line2"))
                form.Line2 = line, placed = true;
            else if (name == QLatin1String("Line3"))
                form.Line3 = line, placed = true;
            else if (name == QLatin1String("Line4"))
                placed = placeIndexed(form.Line4, index, static_cast<QFrame *>(line));
            else if (name == QLatin1String("Line5"))
                placed = placeIndexed(form.Line5, index, static_cast<QFrame *>(line));
            if (!placed)
                return fail(QStringLiteral("The form lists an unknown control %1").arg(lineName));
            line->setVisible(c[u"visible"].toBool(true));
            continue;
        } else {
            return fail(QStringLiteral("Control %1 has an unknown kind %2").arg(name, kind));
        }
        if (!placed) {
            delete w;
            return fail(
                QStringLiteral("The form lists an unknown control %1").arg(instanceName(c)));
        }
        w->setGeometry(pixelRect(c));
        applyCommon(w, c);
        if (c[u"transparent"].toBool())
            w->setAutoFillBackground(false);
        if (c[u"autoSize"].toBool())
            w->adjustSize();
    }
    return true;
}
