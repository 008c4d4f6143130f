// A network printer's transport is made by the module of the network client, which holds the
// sockets' library (linked into the library for the tests).

#include "core/l10n/l10n.h"
#include "core/net/net_transport.h"
#include "core/platform/data_module.h"
#include "core/print/print_exception.h"
#include "core/print/transport/tcp_print_transport.h"

#include <QDebug>

using TcpPrintEntry = TcpPrintTransport* (*)(const QString& text, TcpPrintTransport::Connector connector);

// A weak reference: where the function is not linked in, its address is null instead of a link
// error. C linkage keeps the symbol name equal to the string looked up below, and the signature
// must stay that of TcpPrintEntry, since a lookup by name cannot check it.
extern "C" [[gnu::weak]] TcpPrintTransport* tessaroTcpPrintTransport(const QString& text,
                                                                     TcpPrintTransport::Connector connector);

std::unique_ptr<TcpPrintTransport> TcpPrintTransport::fromAddress(const QString& text, Connector connector)
{
    // Looked up once per process. A failed lookup is remembered as well, so the warning is logged
    // once and later calls throw without trying again.
    static const TcpPrintEntry entry = [] {
        QString error;
        const auto found = DataModule::entry<TcpPrintEntry>(tessaroTcpPrintTransport, kNetTransportModule,
                                                            "tessaroTcpPrintTransport", &error);
        if (!found)
            qWarning().noquote() << "Network printers are left out:" << error;
        return found;
    }();
    // The same exception and message as for a text that does not parse as an address, so callers
    // have one failure to handle.
    if (!entry)
        throw PrintException(unreachableMessage());
    // The entry hands over a plain pointer made with new; it is owned from here on.
    return std::unique_ptr<TcpPrintTransport>(entry(text, std::move(connector)));
}

// Also what prepare reports for any failed connection attempt.
QString TcpPrintTransport::unreachableMessage()
{
    return L10n::text(QStringLiteral("无法连接网络打印机，请检查地址、端口和网络"),
                      QStringLiteral("無法連線至網路印表機，請檢查位址、連接埠與網路"),
                      QStringLiteral("Cannot reach the network printer. Check the address, port and network"));
}

// For a write before any prepare has succeeded.
QString TcpPrintTransport::notSelectedMessage()
{
    return L10n::text(QStringLiteral("未选择网络打印机"), QStringLiteral("未選擇網路印表機"),
                      QStringLiteral("No network printer selected"));
}

// For a write that failed without the printer cutting it short, including one that never got a
// connection.
QString TcpPrintTransport::sendFailedMessage()
{
    return L10n::text(QStringLiteral("发送失败，请检查网络打印机是否开机并在同一网络"),
                      QStringLiteral("傳送失敗，請檢查網路印表機是否開機並在同一網路"),
                      QStringLiteral("Send failed. Check that the network printer is on and on the same network"));
}

// Kept apart from the plain send failure because part of the job may already be on paper, so the
// user should know before printing again.
QString TcpPrintTransport::cutShortMessage()
{
    return L10n::text(
        QStringLiteral("网络打印机在打印任务结束前断开了连接，可能只打印了开头部分；重新打印时开头部分可能会打印两次"),
        QStringLiteral("網路印表機在列印工作結束前中斷了連線，可能只列印了開頭部分；重新列印時開頭部分可能會列印兩次"),
        QStringLiteral("The network printer closed the connection before the end of the job, so only its start may "
                       "have printed. Printing again may print the start twice"));
}
