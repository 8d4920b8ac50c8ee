// Shows the Assign adapters dialog on its own, for the README's screenshot
// (scripts/screenshot.sh --adapters) and for a look at it without a serial adapter at hand. A
// tool of the test suite; the program opens the dialog from its Port menu.
//
//   show_adapter_dialog                          the adapters the system lists
//   show_adapter_dialog --sample-adapters DIR    two sample USB adapters on pseudo-terminals,
//                                                their stable names made as links in DIR, as
//                                                udev makes them in /dev/serial/by-id
//
// The links are written to the configuration folder ($XDG_CONFIG_HOME, else ~/.config), as
// the program writes them. Ends when the dialog is closed.

#include "support/pseudoterminal.h"
#include "workshop/adapterdialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>

namespace {

struct Sample
{
    const char *stableName;
    const char *description;
    const char *manufacturer;
    const char *serialNumber;
    quint16 vendorId;
    quint16 productId;
};

constexpr Sample kSamples[] = {
    {"usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "FT232R USB UART", "FTDI", "A50285BI", 0x0403,
     0x6001},
    {"usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0",
     "CP2102 USB to UART Bridge Controller", "Silicon Labs", "0001", 0x10c4, 0xea60},
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();

    AdapterDialog::Services services;
    std::vector<std::unique_ptr<harness::PseudoTerminal>> terminals;
    if (args.size() == 3 && args[1] == QStringLiteral("--sample-adapters")) {
        const QDir byId(args[2]);
        if (!QDir().mkpath(byId.path())) {
            std::fprintf(stderr, "show_adapter_dialog: cannot make %s\n", qPrintable(args[2]));
            return 1;
        }
        std::vector<SerialAdapter> samples;
        for (const Sample &s : kSamples) {
            auto terminal = std::make_unique<harness::PseudoTerminal>();
            if (!terminal->ok()) {
                std::fprintf(stderr, "show_adapter_dialog: no pseudo-terminal\n");
                return 1;
            }
            SerialAdapter a;
            a.device = terminal->slave();
            a.description = QString::fromLatin1(s.description);
            a.manufacturer = QString::fromLatin1(s.manufacturer);
            a.serialNumber = QString::fromLatin1(s.serialNumber);
            a.vendorId = s.vendorId;
            a.productId = s.productId;
            a.stablePath = byId.absoluteFilePath(QString::fromLatin1(s.stableName));
            QFile::remove(a.stablePath);
            if (!QFile::link(a.device, a.stablePath)) {
                std::fprintf(stderr, "show_adapter_dialog: cannot make %s\n",
                             qPrintable(a.stablePath));
                return 1;
            }
            samples.push_back(std::move(a));
            terminals.push_back(std::move(terminal));
        }
        services.listAdapters = [samples] { return samples; };
    } else if (args.size() != 1) {
        std::fprintf(stderr, "usage: show_adapter_dialog [--sample-adapters DIR]\n");
        return 2;
    }

    AdapterDialog dialog(services);
    dialog.exec();
    return 0;
}
