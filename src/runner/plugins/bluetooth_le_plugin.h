#pragma once

#include "runner/plugins/ble_device_layer.h"

#include <memory>

struct EngineHostPluginRegistrar;

// The "bluetooth_le" channel over a device layer (the system's radio, or a fake in tests).
void RegisterBluetoothLePlugin(EngineHostPluginRegistrar* registrar, std::shared_ptr<BleDeviceLayer> layer);

// The Qt Bluetooth device layer. It lives in a module of its own, loaded from `modulePath` on the
// layer's first use: Qt Bluetooth and the system libraries it brings are then not loaded at start.
// Without the module the radio reads as unsupported and every operation fails with its reason.
std::shared_ptr<BleDeviceLayer> makeQtBleDeviceLayer(const QString& modulePath);
// The module in the program's data folder.
std::shared_ptr<BleDeviceLayer> makeQtBleDeviceLayer();

// The module's file name and the name of its factory, `BleDeviceLayer* ()`.
inline constexpr char kQtBleModuleName[] = "bluetooth_le_radio";
inline constexpr char kQtBleModuleEntry[] = "tessaroQtBleDeviceLayer";
