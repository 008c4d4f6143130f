#include "features/pos/pos_requests.h"

#include "core/platform/server_image.h"

namespace PosRequests {

void uploadBillPhoto(QByteArray bytes, QString billId)
{
    ServerImage::uploadInBackground(std::move(bytes), kBillImageFolder, std::move(billId));
}

} // namespace PosRequests
