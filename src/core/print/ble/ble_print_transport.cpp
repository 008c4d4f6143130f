/*
 * Gets a connected BLE printer ready for writing and sends it print data in slices. prepare
 * settles the slice size, discovers the services and picks the characteristic; write depends on
 * that target and size, so it must follow a prepare that found one.
 */
#include "core/print/ble/ble_print_transport.h"

#include "core/l10n/l10n.h"
#include "core/print/print_exception.h"

#include <QDebug>
#include <algorithm>
#include <qcoro/qcorotimer.h>

BlePrintTransport::BlePrintTransport(std::shared_ptr<BleAdapter> adapter, QString deviceId, bool negotiateMtu)
    : adapter_(std::move(adapter)), deviceId_(std::move(deviceId)), negotiateMtu_(negotiateMtu)
{
    // The signal carries a device id, so changes of other devices are dropped here.
    connect(&adapter_->plugin(), &BlePlugin::connectionStateChanged, this, [this](const QString& id, bool connected) {
        if (id == deviceId_)
            emit connectionChanged(connected);
    });
}

QString BlePrintTransport::notWritableMessage()
{
    return L10n::text(QStringLiteral("该蓝牙设备不支持写入数据"), QStringLiteral("此藍牙裝置不支援寫入資料"),
                      QStringLiteral("This Bluetooth device does not support writing data"));
}

QString BlePrintTransport::sendFailedMessage()
{
    return L10n::text(QStringLiteral("发送失败"), QStringLiteral("傳送失敗"), QStringLiteral("Failed to send data"));
}

QCoro::Task<void> BlePrintTransport::prepare(IsCurrent isCurrent)
{
    int chunk = kDefaultChunkSize;
    if (negotiateMtu_) {
        std::optional<int> mtu;
        try {
            // A failed request is only logged: mtu stays empty and preparation goes on.
            mtu = co_await adapter_->plugin().requestMtu(deviceId_, 512);
        } catch (const std::exception& e) {
            qDebug().noquote() << QStringLiteral("BLE requestMtu failed: ") + QString::fromUtf8(e.what());
        }
        co_await adapter_->requestHighPriority(deviceId_);
        // No reported MTU counts as 23, the smallest in BLE. A write spends 3 bytes on its header,
        // so 23 leaves 20 and 100 leaves 97, while 247 would leave 244 but is capped at 146.
        const int m = mtu.value_or(23);
        chunk = m >= 23 ? std::min(m - 3, kDefaultChunkSize) : 20;
    }
    chunkSize_ = chunk;
    const auto services = co_await adapter_->discoverServices(deviceId_);
    if (isCurrent && !isCurrent())
        co_return;
    // An outdated prepare has returned above, so it cannot overwrite the stage and target of a
    // newer one. Without a writable characteristic the stage stays here and isReady stays false.
    stage_ = PrinterStage::services;
    writeTarget_ = pickWriteCharacteristic(services);
    if (writeTarget_)
        stage_ = PrinterStage::characteristics;
}

QCoro::Task<void> BlePrintTransport::write(QByteArray bytes)
{
    if (!writeTarget_)
        throw PrintException(notWritableMessage());
    // Copied so that a prepare running during an await cannot switch the target halfway through a
    // job.
    const BleWriteTarget target = *writeTarget_;
    for (const QByteArray& slice : splitIntoChunks(bytes, chunkSize_)) {
        bool failed = false;
        try {
            co_await adapter_->plugin().writeCharacteristic(deviceId_, target.serviceUuid, target.characteristicUuid,
                                                            slice, target.withoutResponse);
        } catch (const std::exception& e) {
            qDebug().noquote() << QStringLiteral("BLE write failed: ") + QString::fromUtf8(e.what());
            // The first failed slice ends the job; slices already written are not taken back.
            failed = true;
        }
        if (failed)
            throw PrintException(sendFailedMessage());
        if (target.withoutResponse)
            co_await QCoro::sleepFor(unacknowledgedPause);
    }
}
