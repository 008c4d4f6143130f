#include "features/marketing/widgets/marketing_state_write.h"

#include "core/l10n/common_texts.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/record_write.h"
#include "core/utils/error_text.h"
#include "features/marketing/marketing_requests.h"

#include <QPointer>

QCoro::Task<void> MarketingStateWrite::run(QWidget* page, bool stopped, QString billId) const
{
    QPointer<QWidget> self = page;
    RecordWrite::Request write{
        .code = stopped ? resumeCode : stopCode,
        .params = MarketingRequests::couponBillParams(billId),
        .purview = purview,
        .busy = busy,
        .doneText = stopped ? resumedText : stoppedText,
    };
    const QString question = stopped ? resumeQuestion : stopQuestion;
    try {
        co_await RecordWrite::removeAsked(page, question, std::move(write));
    } catch (...) {
        if (self)
            Hud::message(errorText(std::current_exception(), CommonTexts::operationFailed()));
    }
}
