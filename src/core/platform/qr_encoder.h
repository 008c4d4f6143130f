#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>
#include <vector>

// The modules of one QR code, row by row, 1 = black.
struct QrModules
{
    int width = 0;
    std::vector<quint8> dark;
};

// QR codes from libqrencode, which is used only by the module `qr_encoder` of the data folder
// (loaded with the first code made; linked into the library for the tests), so no start loads it.
class QrEncoder
{
public:
    enum class Correction { m, h };

    // The smallest version that holds `data`; none when nothing does, or without the module.
    static std::optional<QrModules> encode(const QByteArray& data, Correction correction);
};

// The module's entry: the modules of `size` bytes at `data` (correction 0 = M, 1 = H) written row
// by row into `dark`; returns the width, or 0 when the bytes fit no QR code or `capacity` cannot
// hold its modules.
using QrEncodeEntry = int (*)(const char* data, int size, int correction, unsigned char* dark, int capacity);
inline constexpr char kQrEncoderEntry[] = "tessaroQrEncode";
inline constexpr char kQrEncoderModule[] = "qr_encoder";
// The largest code, version 40: 177 modules a side.
inline constexpr int kQrMostModules = 177 * 177;
