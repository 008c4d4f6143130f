/*
 * Turns bytes into QR modules through an encoder function that is looked up once and then kept for
 * the run. encode() lends that function a buffer of the largest size and trims it to the width it
 * reports.
 */
#include "core/platform/qr_encoder.h"

#include "core/platform/data_module.h"

#include <QDebug>

// Defined where the encoder is linked into this library (the tests' and benches' build); the
// program's library loads it from its module.
extern "C" [[gnu::weak]] int tessaroQrEncode(const char* data, int size, int correction, unsigned char* dark,
                                             int capacity);

namespace {

QrEncodeEntry encoder()
{
    static const QrEncodeEntry found = [] {
        // Runs on the first call only, so a failed lookup is kept too: later calls get null
        // without another try or warning.
        QString error;
        const auto entry = DataModule::entry<QrEncodeEntry>(tessaroQrEncode, kQrEncoderModule, kQrEncoderEntry, &error);
        if (!entry)
            qWarning().noquote() << "QR codes are left out:" << error;
        return entry;
    }();
    return found;
}

} // namespace

std::optional<QrModules> QrEncoder::encode(const QByteArray& data, Correction correction)
{
    const QrEncodeEntry encode = encoder();
    if (!encode)
        return std::nullopt;
    QrModules modules;
    modules.dark.resize(kQrMostModules);
    modules.width = encode(data.constData(), int(data.size()), correction == Correction::h ? 1 : 0, modules.dark.data(),
                           kQrMostModules);
    if (modules.width <= 0)
        return std::nullopt;
    // The modules lie row by row from the start, so a width of 21 keeps the first 441 of the 31329
    // bytes and loses none.
    modules.dark.resize(size_t(modules.width) * size_t(modules.width));
    modules.dark.shrink_to_fit();
    return modules;
}
