// The window's saved form: arbitrary text read as the form JSON, first property bag by
// property bag (bagFromJson on every object in it), then as a whole by the form loader, which
// creates the controls it lists. A damaged form must be refused with a description; nothing
// may crash and no exception may leave the loader.

#include "fuzzsupport.h"

#include "host/controlhandle.h"
#include "host/controlloader.h"
#include "window/form.h"
#include "window/formloader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWidget>

#include <exception>

namespace {

QString g_formPath;

// Every object anywhere in the document, depth first.
void eachObject(const QJsonValue &v, int depth, const std::function<void(const QJsonObject &)> &f)
{
    if (depth > 64)
        return;
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        f(o);
        for (auto it = o.begin(); it != o.end(); ++it)
            eachObject(it.value(), depth + 1, f);
    } else if (v.isArray()) {
        for (const QJsonValue item : v.toArray())
            eachObject(item, depth + 1, f);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startApplication(argc, argv);
    fuzz::controls();
    static QTemporaryDir dir;
    if (!dir.isValid())
        fuzz::fail("no temporary folder");
    g_formPath = dir.filePath(QStringLiteral("fuzzed.form.json"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    try {
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        const QJsonValue root = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        eachObject(root, 0, [](const QJsonObject &o) {
            const tarvil::PropertyBag bag = FormLoader::bagFromJson(o);
            for (const auto &[key, value] : bag.entries())
                (void)value.toString();
        });
    } catch (const std::exception &e) {
        fuzz::fail("an exception left bagFromJson", QString::fromUtf8(e.what()));
    }

    QFile file(g_formPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        fuzz::fail("cannot write the fuzzed form");
    file.close();

    QWidget window;
    Form form;
    std::vector<std::unique_ptr<ControlHandle>> handles;
    QString error;
    try {
        FormLoader loader(fuzz::controls());
        if (!loader.load(g_formPath, &window, form, handles, &error) && error.isEmpty())
            fuzz::fail("the form loader refused a form without saying why");
    } catch (const std::exception &e) {
        fuzz::fail("an exception left the form loader", QString::fromUtf8(e.what()));
    }
    // The controls go before the window that contains them, as in the program.
    handles.clear();
    return 0;
}
