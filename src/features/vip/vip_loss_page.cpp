// The card loss report: which of the two operations it offers is fixed by the record it opened with.

#include "features/vip/vip_loss_page.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/switches.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/form_submit.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_colors.h"
#include "core/utils/detached_task.h"
#include "features/account/account_card.h"
#include "features/account/account_requests.h"
#include "features/account/account_submit.h"
#include "features/vip/vip_info_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {
// The room for the button, in pixels, below which it fills the bar even in a wide window.
constexpr int kFullWidthBelow = 600;
} // namespace

// isLoss_ is read from member_ because the parameter has been moved from by then; this needs
// member_ declared before isLoss_. A STATUS of 2 makes the page offer to unblock the card, and any
// other value to report it lost.
VipLossPage::VipLossPage(VipInfoModel member, QWidget* parent)
    : AppPage(parent), member_(std::move(member)), isLoss_(J::integer(member_.raw(u"STATUS"_s)) == 2)
{
    setObjectName(u"VipLossPage"_s);
    setupContent();
}

// Gives the length so far and then the limit: "abc" shows as 3/ followed by the limit. The length
// is in UTF-16 units, so most emoji count as two or more.
QString VipLossPage::remainText(const QString& text)
{
    return QString::number(text.size()) + u"/"_s + QString::number(kReasonLimit);
}

void VipLossPage::setupContent()
{
    QList<QWidget*> rows;
    // When the card is being unblocked there is no reason field, and reason_ and counter_ are
    // never created; submit() allows for that.
    if (!isLoss_)
        rows << reasonBlock();
    auto* smsRow = new FormSwitchRow(L10n::text(u"短信通知"_s, u"簡訊通知"_s, u"SMS notification"_s),
                                     Session::instance().loginModelOrEmpty().CompanyConfig().AUTOSENDCHANAGESMS(), {});
    sms_ = smsRow->switchView();
    sms_->setObjectName(u"vipLossSms"_s);
    rows << smsRow;
    QWidget* column =
        PageLayout::column({new VipInfoView(member_), new FormSection(rows), PageLayout::stretch()}, Gap::snug);

    // The order matters: the bar is made around button_, and placeButton() uses both without a
    // check, so they have to exist before the first resize event.
    buildButton();
    buttonBar_ = PageLayout::row({button_}, Gap::snug, Inset::page);

    NavScaffoldOptions o;
    o.title = L10n::text(u"会员挂失"_s, u"會員掛失"_s, u"Report lost member card"_s);
    o.body = PageBody::scrolling(column, AppTheme::of(this).components.bodyWidth);
    o.bottomBar = buttonBar_;
    NavScaffold::mount(this, o);
}

// The reason, required, with its counter of what is left of the limit.
QWidget* VipLossPage::reasonBlock()
{
    const QString label = L10n::text(u"挂失原因"_s, u"掛失原因"_s, u"Loss reason"_s);
    auto* name = new AccountLabel(label, AccountLabel::titleSmall());
    name->setWordWrap(false);
    auto* mark =
        new AccountLabel(u" *"_s, AccountLabel::titleSmall(), [](const QWidget* w) { return UiColors::error(w); });
    mark->setWordWrap(false);
    reason_ = new AppTextField({.keyboardType = KeyboardType::multiline,
                                .maxLines = std::nullopt,
                                .minLines = 4,
                                .semanticLabel = label,
                                .required = true});
    reason_->setObjectName(u"vipLossReason"_s);
    counter_ = new AccountLabel(remainText({}), AccountLabel::bodySmall(), AccountLabel::onSurfaceVariant());
    counter_->setObjectName(u"vipLossCounter"_s);
    counter_->setAlignment(Qt::AlignRight);
    connect(reason_, &AppTextField::textChanged, this, [this](const QString& text) {
        // Typing stops at the limit; a paste is cut back to it.
        if (text.size() > kReasonLimit) {
            // The counter is not updated on this path. That is left to the textChanged that
            // setText brings, whose text is within the limit, so the nesting ends there.
            reason_->setText(text.left(kReasonLimit));
            // Replacing the text of a QPlainTextEdit puts the cursor at the start; moving it to
            // the end lets the user go on where the cut text stops.
            if (QPlainTextEdit* edit = reason_->textEdit())
                edit->moveCursor(QTextCursor::End);
            return;
        }
        counter_->setText(remainText(text));
    });
    return PageLayout::column({PageLayout::rowLayout({name, mark, PageLayout::stretch()}), reason_, counter_},
                              Gap::snug, Inset::card);
}

void VipLossPage::buildButton()
{
    button_ = new PaintedButton(isLoss_ ? L10n::text(u"取消挂失"_s, u"取消掛失"_s, u"Unblock card"_s)
                                        : L10n::text(u"确认挂失"_s, u"確認掛失"_s, u"Confirm card loss"_s),
                                PaintedButton::filledLook([](const QWidget* w) { return UiColors::primary(w); }));
    button_->setObjectName(u"vipLossConfirm"_s);
    button_->setMinimumSize(120, 48);
    QPointer<VipLossPage> self(this);
    connect(button_, &QPushButton::clicked, this, [self] {
        if (!self || self->saving_)
            return;
        // The field gives up its focus and its pending edit before the reason is read.
        FormSubmit::start(self.data(), &VipLossPage::submit);
    });
}

void VipLossPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    placeButton();
}

// Fits the button bar to the page's width; resizeEvent calls it on each change of size. The bar's
// content lines up with the centred body column, and the button either fills the bar or sits at
// its right.
void VipLossPage::placeButton()
{
    const int gap = PageLayout::spacingOf(Gap::section);
    const int barMaxWidth = AppTheme::of(this).components.bodyWidth;
    // Were bodyWidth 840 and the gap 16, a page 1000 wide would get sides of 80, and one 400 wide
    // would keep the gap of 16, as half the difference is negative.
    const int side = std::max(gap, (width() - barMaxWidth) / 2);
    buttonBar_->layout()->setContentsMargins(side, gap, side, gap);
    const int available = std::min(width(), barMaxWidth) - 2 * gap;

    const bool full = !WindowClass::of(this).isWide() || available < kFullWidthBelow;
    // Without an alignment the layout stretches the button over its whole cell. AlignRight
    // together with the fixed policy below leaves it at its own width.
    buttonBar_->layout()->setAlignment(button_, full ? Qt::Alignment() : Qt::AlignRight);
    button_->setSizePolicy(full ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Checks the reason, sends the request and keeps the page locked while it travels. After a success
// the lock stays on, so the same operation cannot be sent twice from this page.
QCoro::Task<void> VipLossPage::submit()
{
    // Checked again because the click handler looks at saving_ before FormSubmit::start, while it
    // is set only further down.
    if (saving_)
        co_return;
    const QString reason = reason_ ? reason_->text() : QString();
    // A reason of spaces counts as empty. Trimming serves this test alone; the text is passed on
    // as typed.
    if (!isLoss_ && reason.trimmed().isEmpty()) {
        Hud::toast(L10n::text(u"挂失原因不能为空"_s, u"掛失原因不可為空"_s, u"Please enter a loss reason."_s));
        co_return;
    }
    const JsonMap params = AccountRequests::lossParams(member_, isLoss_, {reason, sms_->value()});
    // Set before the wait, so that a click while the request travels is ignored.
    saving_ = true;
    button_->setEnabled(false);
    QPointer<VipLossPage> self(this);
    const QString notice = isLoss_ ? L10n::text(u"取消挂失成功"_s, u"取消掛失成功"_s, u"Member card unblocked"_s)
                                   : L10n::text(u"挂失成功"_s, u"掛失成功"_s, u"Member card reported as lost"_s);
    const bool done = co_await AccountSubmit::send(this, AccountRequests::kLossCode, params, notice);
    // After a failure the user can try again. The page may have been closed during the wait, so
    // its members are reached through self.
    if (!done && self) {
        self->saving_ = false;
        self->button_->setEnabled(true);
    }
}
