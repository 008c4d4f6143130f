#pragma once

// The server work of the cashier pages: what is sent, under which names, and what comes back.

#include <QByteArray>
#include <QString>

namespace PosRequests {

// Bill photos are server images of this folder, named by the bill's identifier.
inline const QString kBillImageFolder = QStringLiteral("billimage");

// Starts the upload and returns at once; a failure is only logged, the sale is already made.
void uploadBillPhoto(QByteArray bytes, QString billId);

} // namespace PosRequests
