#pragma once

#include "runner/plugins/ble_device_layer.h"

#include <memory>

struct EngineHostPluginRegistrar;

// The "bluetooth_le" channel over a device layer (the system's radio, or a fake in tests).
void RegisterBluetoothLePlugin(EngineHostPluginRegistrar* registrar, std::shared_ptr<BleDeviceLayer> layer);

// The Qt Bluetooth device layer.
std::shared_ptr<BleDeviceLayer> makeQtBleDeviceLayer();
