/*
 * Sends a coupon issue through RecordWrite and reports any exception that comes out of it.
 */
#include "features/marketing/widgets/marketing_coupon_issue.h"

#include "core/l10n/l10n.h"
#include "core/session/permission_codes.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/record_write.h"
#include "core/utils/error_text.h"
#include "features/marketing/marketing_requests.h"

#include <QPointer>

using namespace Qt::StringLiterals;

QCoro::Task<void> MarketingCouponIssue::submit(QWidget* page, JsonMap params, QString doneText,
                                               std::function<void(bool)> busy)
{
    // Becomes null if the page is destroyed while the coroutine waits, so no failure message is
    // shown for a page that is gone.
    QPointer<QWidget> self = page;
    // The by-value parameters live in the coroutine frame and are moved on into the request.
    RecordWrite::Request write{
        .code = MarketingRequests::kIssueCouponCode,
        .params = std::move(params),
        .purview = PermissionCodes::kCoupons,
        .busy = std::move(busy),
        .doneText = std::move(doneText),
    };
    try {
        co_await RecordWrite::submit(page, std::move(write));
    } catch (...) {
        // Any other failure is told too, and the button works again with the input kept.
        if (self)
            Hud::message(
                errorText(std::current_exception(), L10n::text(u"发行失败"_s, u"發行失敗"_s, u"Issue failed"_s)));
    }
}
