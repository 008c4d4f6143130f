#include "core/print/printer_bluetooth.h"

#include <stdexcept>

// Unfinished: the connection and scanning logic is being written.

namespace {
[[noreturn]] void unfinished()
{
    throw std::logic_error("printer connections are not finished");
}
} // namespace

PrinterConnection::PrinterConnection(PrinterBluetooth& hub, PrinterRole role) : hub_(hub), role_(role) {}
PrinterConnection::~PrinterConnection() = default;

QCoro::Task<bool> PrinterConnection::connect(QString, QString, std::optional<std::chrono::milliseconds>)
{
    unfinished();
    co_return false;
}
QCoro::Task<bool> PrinterConnection::connectEndpoint(PrinterEndpoint, std::optional<std::chrono::milliseconds>)
{
    unfinished();
    co_return false;
}
QCoro::Task<bool> PrinterConnection::tryAutoConnect()
{
    unfinished();
    co_return false;
}
void PrinterConnection::enableAutoConnect()
{
    autoConnect_ = true;
}
QCoro::Task<void> PrinterConnection::send(QByteArray)
{
    unfinished();
    co_return;
}
bool PrinterConnection::isReady() const
{
    return currentId_ && transport_ && transport_->isReady();
}
std::optional<PrintTransportKind> PrinterConnection::transportKind() const
{
    if (currentId_ && transport_)
        return transport_->kind();
    return std::nullopt;
}
std::optional<QString> PrinterConnection::savedDeviceId() const
{
    unfinished();
}
QString PrinterConnection::savedDeviceName() const
{
    unfinished();
}
QString PrinterConnection::notConnectedMessage()
{
    unfinished();
}
void PrinterConnection::seeScanHit(const BleScanHit&)
{
    unfinished();
}

PrinterBluetooth::PrinterBluetooth(Services services) : services_(std::move(services)) {}

PrinterBluetooth& PrinterBluetooth::instance()
{
    unfinished();
}
void PrinterBluetooth::resetForTests(Services)
{
    unfinished();
}
PrinterConnection& PrinterBluetooth::connection(PrinterRole)
{
    unfinished();
}
QCoro::Task<void> PrinterBluetooth::startScan(FailureCallback, ScanStateCallback, QObject*)
{
    unfinished();
    co_return;
}
QCoro::Task<void> PrinterBluetooth::stopScan(QObject*)
{
    unfinished();
    co_return;
}
