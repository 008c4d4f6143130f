#include "core/print/print_dispatch.h"

#include "core/app/app_navigator.h"
#include "core/print/bluetooth_printer_list_page.h"
#include "core/print/print_exception.h"
#include "core/print/printer_bluetooth.h"
#include "core/ui/dialogs/hud.h"
#include "core/utils/time_limit.h"

#include <exception>

using namespace std::chrono_literals;

namespace {

std::chrono::milliseconds connectWait = 7s;

// Gives the connection its chance to become ready: the connect already running, bounded, or a
// silent reconnect to the saved printer. Neither outcome is reported here; the page shows them.
QCoro::Task<void> waitForConnection(PrinterConnection& connection, PrinterRole role)
{
    const std::optional<SharedTask<bool>> pending = connection.pendingConnect();
    if (!pending && !(role.savedEndpoint() && !connection.currentId()))
        co_return;
    // Dispatches waiting for a connection share one overlay.
    const HudWaitScope overlay;
    try {
        if (pending) {
            // Named arguments: g++ 12 destroys a temporary argument of a co_await twice.
            QCoro::Task<bool> connect = pending->result();
            std::function<void(bool&&)> late;
            co_await withTimeLimit(std::move(connect), connectWait, std::move(late));
        } else
            co_await connection.tryAutoConnect();
    } catch (const std::exception&) {}
}

} // namespace

void setDispatchConnectWait(std::chrono::milliseconds wait)
{
    connectWait = wait;
}

QCoro::Task<PrintDispatchResult> dispatchPrintResult(PrinterRole role, QByteArray bytes)
{
    PrinterConnection& connection = PrinterBluetooth::instance().connection(role);
    if (!connection.isReady() && !BluetoothPrinterListPage::isOpen(role))
        co_await waitForConnection(connection, role);

    if (connection.isReady()) {
        try {
            co_await connection.send(bytes);
            co_return PrintDispatchResult::sent;
        } catch (const PrintException& e) {
            Hud::loading(e.message());
            co_return PrintDispatchResult::failed;
        }
    }
    // An open page of the role takes the job; it prints when the user says so.
    if (BluetoothPrinterListPage::updateOpenPage(role, bytes))
        co_return PrintDispatchResult::queued;
    AppPage* page = nullptr;
    if (role == PrinterRole::receipt)
        page = new ShowPrinterPage(std::move(bytes));
    else
        page = new ShowTagPrinterPage(std::move(bytes));
    const PageResultValue result = co_await AppNavigator::pushAdaptive(page, PresentKind::dialog);
    const bool printed = result.typeId() == QMetaType::Bool && result.toBool();
    co_return printed ? PrintDispatchResult::sent : PrintDispatchResult::cancelled;
}

QCoro::Task<bool> dispatchPrint(QByteArray bytes)
{
    co_return co_await dispatchPrintResult(PrinterRole::receipt, std::move(bytes)) == PrintDispatchResult::sent;
}
