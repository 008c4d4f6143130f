/*
 * Declares the print transport for one BLE device, whose stage advances while prepare runs. It is
 * ready only at the last stage and with a write target; write does not check the stage, only the
 * target.
 */
#pragma once

#include "core/print/ble/ble_adapter.h"
#include "core/print/transport/print_transport.h"

#include <memory>

// A BLE printer: bytes go as writes to the last writable characteristic of its services.
class BlePrintTransport : public PrintTransport
{
    Q_OBJECT
public:
    // With negotiateMtu false, prepare asks for no MTU and slices stay at kDefaultChunkSize.
    BlePrintTransport(std::shared_ptr<BleAdapter> adapter, QString deviceId, bool negotiateMtu = false);

    static QString notWritableMessage();
    static QString sendFailedMessage();
    // Also the upper limit: a larger negotiated MTU does not raise the slice size above it.
    static constexpr int kDefaultChunkSize = 146;

    PrintTransportKind kind() const override { return PrintTransportKind::ble; }
    bool isReady() const override { return stage_ == PrinterStage::characteristics && writeTarget_.has_value(); }
    QCoro::Task<void> prepare(IsCurrent isCurrent = {}) override;
    QCoro::Task<void> write(QByteArray bytes) override;

    const QString& deviceId() const { return deviceId_; }
    PrinterStage stage() const { return stage_; }
    const std::optional<BleWriteTarget>& writeTarget() const { return writeTarget_; }
    int chunkSize() const { return chunkSize_; }

    // The pause after a slice written without response.
    std::chrono::milliseconds unacknowledgedPause{20};

private:
    // Shared ownership keeps the adapter, and the plugin it holds, alive as long as this
    // transport.
    std::shared_ptr<BleAdapter> adapter_;
    QString deviceId_;
    bool negotiateMtu_;
    PrinterStage stage_ = PrinterStage::connection;
    std::optional<BleWriteTarget> writeTarget_;
    int chunkSize_ = kDefaultChunkSize;
};
