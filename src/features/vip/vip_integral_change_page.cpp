// The points adjustment: whole points, any text typed, only its leading number counts.

#include "features/vip/vip_integral_change_page.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/form/form_rows.h"
#include "core/utils/fmt.h"
#include "features/account/account_figures.h"
#include "features/account/account_negative_button.h"
#include "features/account/account_requests.h"
#include "features/account/account_submit.h"

#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {
// Supplies the points part of a member account form: the current total, the signed change and a
// preview of the total after it. The base class provides the remark and SMS rows, the confirm bar,
// the busy state and the sending. The preview is computed from committed_, which commit()
// refreshes on focus loss or a sign flip, while confirm() converts the live text.
QString zeroText()
{
    return L10n::text(u"调整积分不能为空或为零"_s, u"調整積分不能為空或為零"_s,
                      u"Points adjustment must be nonzero."_s);
}
} // namespace

// The parameter has been moved into the base class, so everything after that reads member_. The
// rows are built in this constructor, not the base one, because they need this class's fields.
VipIntegralChanagePage::VipIntegralChanagePage(VipInfoModel member, QWidget* parent)
    : VipAccountChanagePage(std::move(member), u"vipIntegral"_s, parent)
{
    setObjectName(u"VipIntegralChanagePage"_s);
    setupContent();
}

void VipIntegralChanagePage::setupContent()
{
    auto* current = new FormTextRow(L10n::text(u"当前积分"_s, u"目前積分"_s, u"Current points"_s),
                                    Fmt::zi(member_.raw(u"INTEGRAL"_s)));
    current->setObjectName(u"vipIntegralCurrent"_s);
    // A text set from code does not move the focus, so the preview is updated here by hand.
    auto* negative = new VipbNegativeButton([this] {
        points_->setText(vipbNegateText(points_->text()));
        commit();
    });
    auto* pointsRow =
        new FormInputRow(L10n::text(u"调整积分"_s, u"調整積分"_s, u"Points adjustment"_s),
                         {.hint = L10n::text(u"请输入调整积分"_s, u"請輸入調整積分"_s, u"Enter points to adjust"_s),
                          .keyboardType = KeyboardType::decimal,
                          .onChanged =
                              [this](const QString&) {
                                  // Typing removes an error left by a refused confirm(); the test
                                  // skips the call while none is shown.
                                  if (!points_->errorLabel()->isHidden())
                                      points_->setErrorText({});
                              },
                          .textAlign = Qt::AlignRight,
                          .trailing = negative,
                          .selectAllOnFocus = true,
                          // Points are counted whole: a fraction typed stays as typed and
                          // counts by its whole part, as the preview shows.
                          .numberRule = NumberRule{9, 6, true}});
    points_ = pointsRow->field();
    points_->setObjectName(u"vipIntegralPoints"_s);
    commitOnFocusOut(points_->lineEdit(), [this] { commit(); });

    // Built after points_ but before any commit(), so it starts from the empty committed_.
    after_ = new FormTextRow(L10n::text(u"调后积分"_s, u"調整後積分"_s, u"Points after adjustment"_s),
                             vipbAfterIntegral(member_.raw(u"INTEGRAL"_s), committed_));
    after_->setObjectName(u"vipIntegralAfter"_s);
    auto* section = new FormSection({current, pointsRow, after_, remarkAreaRow(), smsRow()});

    install(L10n::text(u"积分调整"_s, u"積分調整"_s, u"Adjust points"_s),
            PageLayout::column({section, PageLayout::stretch()}), confirmBar());
}

// Needs both points_ and after_, so it may run only once setupContent() has created them.
void VipIntegralChanagePage::commit()
{
    committed_ = points_->text();
    after_->setValue(vipbAfterIntegral(member_.raw(u"INTEGRAL"_s), committed_));
}

QCoro::Task<void> VipIntegralChanagePage::confirm()
{
    if (saving())
        co_return;
    const qint64 points = J::integer(Json(points_->text()));
    // A negative result is a valid deduction; only zero stops here, before any request is built.
    if (points == 0) {
        refuse(points_, points_->errorLabel(), zeroText());
        co_return;
    }
    // The values are taken before sending, so edits made while the request runs do not alter it.
    const JsonMap params = AccountRequests::integralChangeParams(member_, points, change());
    points_->setErrorText({});
    // params lives in this coroutine's frame and therefore outlasts the awaited task. Nothing of
    // the page is used after the await; code added there must first make sure that the page still
    // exists.
    QCoro::Task<void> sending = submit(AccountRequests::kIntegralChangeCode, params, AccountSubmit::adjustedNotice());
    co_await std::move(sending);
}
