/*
 * Asks for a code through the input dialog and returns typed text straight away. The two public
 * calls differ only in the mode handed to the camera page, so typed text is treated alike in both.
 */
#include "core/platform/scanner.h"

#include "core/app/app_navigator.h"
#include "core/platform/diy_scan_page.h"
#include "core/platform/scan_input_dialog.h"

#include <QPointer>
#include <QWidget>

bool Scanner::offersCamera()
{
    return false;
}

QCoro::Task<std::optional<QString>> Scanner::scanBarCode(QWidget* context)
{
    return scan(context, ScanMode::general);
}

QCoro::Task<std::optional<QString>> Scanner::scanQRCode(QWidget* context)
{
    return scan(context, ScanMode::paymentQr);
}

QCoro::Task<std::optional<QString>> Scanner::scan(QWidget* context, ScanMode mode)
{
    // The caller can be destroyed while the dialog is awaited; the QPointer then turns null, and
    // no page is pushed from a caller that is gone or hidden.
    QPointer<QWidget> caller = context;
    const std::optional<ScanInputResult> result = co_await ScanInputDialog::show(context, offersCamera());
    if (!result)
        co_return std::nullopt;
    if (const auto* text = std::get_if<ScanInputText>(&*result))
        co_return text->text;
    if (!caller || !caller->isVisible())
        co_return std::nullopt;
    const PageResultValue decoded = co_await AppNavigator::pushCupertinoFrom(new DIYScanPage(mode), caller);
    if (!decoded.isValid())
        co_return std::nullopt;
    co_return decoded.toString();
}
