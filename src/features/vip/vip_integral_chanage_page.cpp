// The points adjustment: whole points, any text typed, only its leading number counts.

#include "features/vip/vip_integral_chanage_page.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/bottom_button_bar.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/hud.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/switches.h"
#include "core/utils/fmt.h"
#include "features/account/account_submit.h"
#include "features/account/vipb_figures.h"
#include "features/account/vipb_negative_button.h"
#include "features/vip/vip_requests.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Builds a form that shows a member's current points, takes a signed change and previews the
// resulting total, then sends the change with the remark and the SMS choice. The preview follows
// committed_, which commit() copies from the input when it loses focus or its sign is flipped, so
// it can lag behind typing. confirm() reads the input itself, not committed_, and lets one request
// run at a time through saving_.
QString zeroText()
{
    return L10n::text(u"调整积分不能为空或为零"_s, u"調整積分不能為空或為零"_s, u"Points adjustment must be nonzero."_s);
}
} // namespace

VipIntegralChanagePage::VipIntegralChanagePage(VipInfoModel member, QWidget* parent)
    : AppPage(parent), member_(std::move(member))
{
    setObjectName(u"VipIntegralChanagePage"_s);
    setupContent();
}

void VipIntegralChanagePage::setupContent()
{
    auto* current = new FormTextRow(L10n::text(u"当前积分"_s, u"目前積分"_s, u"Current points"_s),
                                    Fmt::zi(member_.raw(u"INTEGRAL"_s)));
    current->setObjectName(u"vipIntegralCurrent"_s);
    // Flipping the sign replaces the text from code, so commit() is called here to bring the
    // preview along without waiting for the input to lose focus.
    auto* negative = new VipbNegativeButton([this] {
        points_->setText(vipbNegateText(points_->text()));
        commit();
    });
    auto* pointsRow = new FormInputRow(L10n::text(u"调整积分"_s, u"調整積分"_s, u"Points adjustment"_s),
                                       {.hint = L10n::text(u"请输入调整积分"_s, u"請輸入調整積分"_s,
                                                           u"Enter points to adjust"_s),
                                        .keyboardType = KeyboardType::decimal,
                                        .onChanged =
                                            [this](const QString&) {
                                                // isHidden() tells whether the label itself was
                                                // hidden, whatever its parents' state, so the error
                                                // is cleared once at the first edit and not on each
                                                // key.
                                                if (!points_->errorLabel()->isHidden())
                                                    points_->setErrorText({});
                                            },
                                        .textAlign = Qt::AlignRight,
                                        .trailing = negative,
                                        .selectAllOnFocus = true});
    points_ = pointsRow->field();
    points_->setObjectName(u"vipIntegralPoints"_s);
    // Focus events go to the inner line edit, not to the field around it, so the filter has to sit
    // there for eventFilter() to see them.
    points_->lineEdit()->installEventFilter(this);

    // committed_ is still empty here, so the row opens with the total for an empty change.
    after_ = new FormTextRow(L10n::text(u"调后积分"_s, u"調整後積分"_s, u"Points after adjustment"_s),
                             vipbAfterIntegral(member_.raw(u"INTEGRAL"_s), committed_));
    after_->setObjectName(u"vipIntegralAfter"_s);
    auto* remarkRow = new FormTextAreaRow(L10n::text(u"备注说明"_s, u"備註說明"_s, u"Remark"_s),
                                          L10n::text(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter a remark"_s), 2);
    remark_ = remarkRow->field();
    remark_->setObjectName(u"vipIntegralRemark"_s);
    // The company setting only gives the starting position; confirm() sends whatever the switch
    // shows at that moment.
    auto* smsRow = new FormSwitchRow(L10n::text(u"短信通知"_s, u"簡訊通知"_s, u"SMS notification"_s),
                                     Session::instance().loginModelOrEmpty().CompanyConfig().AUTOSENDCHANAGESMS(), {});
    sms_ = smsRow->switchView();
    sms_->setObjectName(u"vipIntegralSms"_s);
    auto* section = new FormSection({current, pointsRow, after_, remarkRow, smsRow});

    auto* column = new QWidget;
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(section);
    v->addStretch(1);

    QPointer<VipIntegralChanagePage> self(this);
    bar_ = BottomButtonBar::single(
        L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->confirm();
        },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->button(0)->setObjectName(u"vipIntegralConfirm"_s);

    NavScaffoldOptions o;
    o.title = L10n::text(u"积分调整"_s, u"積分調整"_s, u"Adjust points"_s);
    o.body = PageBody::scrolling(column, 720);
    o.bottomBar = bar_;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new NavScaffold(o));
}

// Only watches: the event is always passed on to the base class, so the line edit still handles
// its own loss of focus.
bool VipIntegralChanagePage::eventFilter(QObject* watched, QEvent* event)
{
    if (points_ && watched == points_->lineEdit() && event->type() == QEvent::FocusOut)
        commit();
    return AppPage::eventFilter(watched, event);
}

void VipIntegralChanagePage::commit()
{
    committed_ = points_->text();
    after_->setValue(vipbAfterIntegral(member_.raw(u"INTEGRAL"_s), committed_));
}

// The flag and the button change together: the flag stops a second confirm() even if it is started
// by something other than the button.
void VipIntegralChanagePage::setSaving(bool on)
{
    saving_ = on;
    bar_->setButtonEnabled(0, !on);
}

QCoro::Task<void> VipIntegralChanagePage::confirm()
{
    if (saving_)
        co_return;
    // Only zero is refused, so a converted value of -5 goes on as a deduction.
    const qint64 points = J::integer(Json(points_->text()));
    if (points == 0) {
        points_->setErrorText(zeroText());
        points_->editor()->setFocus();
        QPointer<QWidget> error(points_->errorLabel());
        // The zero timer lets the event loop run first, so the scroll happens after the error
        // label has been shown. Both the page as context and the guarded pointer keep the call
        // from reaching a deleted widget.
        QTimer::singleShot(0, this, [error] {
            if (error)
                PageBody::reveal(error);
        });
        Hud::toast(zeroText());
        co_return;
    }
    const JsonMap params = VipRequests::integralChangeParams(member_, points, {remark_->text(), sms_->value()});
    // Must come before the await: while the request is pending the event loop runs on, and another
    // press would otherwise send the same change twice.
    setSaving(true);
    points_->setErrorText({});
    QPointer<VipIntegralChanagePage> self(this);
    const bool done =
        co_await AccountSubmit::send(self, VipRequests::kIntegralChangeCode, params, AccountSubmit::adjustedNotice());
    // The page may be gone when the await resumes, so self is tested before use. After success the
    // page stays locked, as unlocking would allow the same change again; after a failure it is
    // unlocked for another try.
    if (!done && self)
        self->setSaving(false);
}
