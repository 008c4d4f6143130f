/*
 * Turns a printer link into its stored name and back, the second by comparing against the first.
 */
#include "core/print/transport/print_transport.h"

QString printTransportKindName(PrintTransportKind kind)
{
    switch (kind) {
    case PrintTransportKind::ble:
        return QStringLiteral("ble");
    case PrintTransportKind::usb:
        return QStringLiteral("usb");
    case PrintTransportKind::tcp:
        return QStringLiteral("tcp");
    }
    return QString();
}

std::optional<PrintTransportKind> printTransportKindFromName(const QString& name)
{
    // A new kind must be added here too, or its stored name reads back as none. The match is
    // exact: "TCP" gives none.
    for (auto kind : {PrintTransportKind::ble, PrintTransportKind::usb, PrintTransportKind::tcp}) {
        if (printTransportKindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}
