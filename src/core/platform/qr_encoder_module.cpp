// The module of the QR codes' modules: the one caller of libqrencode.

#include "core/platform/qr_encoder.h"

#include <qrencode.h>

extern "C" Q_DECL_EXPORT int tessaroQrEncode(const char* data, int size, int correction, unsigned char* dark,
                                             int capacity)
{
    // Version 0: the smallest that holds the bytes.
    QRcode* code = QRcode_encodeData(size, reinterpret_cast<const unsigned char*>(data), 0,
                                     correction == 1 ? QR_ECLEVEL_H : QR_ECLEVEL_M);
    if (!code)
        return 0;
    const int width = code->width;
    const bool fits = width > 0 && width * width <= capacity;
    if (fits) {
        for (int i = 0; i < width * width; ++i)
            dark[i] = code->data[i] & 1;
    }
    QRcode_free(code);
    return fits ? width : 0;
}
