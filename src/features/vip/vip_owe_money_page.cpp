// The member debt page: the ledger page by page beside (or under) the repayment form.

#include "features/vip/vip_owe_money_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/pay/choose_pay_type_sheet.h"
#include "core/pay/pay_money.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_colors.h"
#include "core/utils/a11y_format.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/account/account_card.h"
#include "features/account/account_expense.h"
#include "features/account/account_figures.h"
#include "features/account/account_history_text.h"
#include "features/account/account_requests.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>

#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {
// Compared with the page's own width, not with that of the screen or of the centred body.
constexpr double kWideFrom = 840;

// Colours ledger amounts below zero. A theme may leave tertiary unset, which shows as an invalid
// colour, and secondary then takes its place.
QColor tertiaryOf(const QWidget* w)
{
    const AppTheme& t = AppTheme::of(w);
    return t.scheme.tertiary.isValid() ? t.scheme.tertiary : t.scheme.secondary;
}
} // namespace

// The list controller has to exist before setupContent(), which connects to it and hands it to the
// view.
VipOweMoneyPage::VipOweMoneyPage(VipInfoModel member, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), PendingScanPayGuard(this), member_(std::move(member))
{
    setObjectName(u"VipOweMoneyPage"_s);
    QPointer<VipOweMoneyPage> self(this);
    // The loader keeps its own copy of the member and a guarded pointer to the page, so a fetch
    // that runs late does not reach into a deleted page.
    list_ = new PagedListController<VipOweMoneyModel>(
        [self, member = member_](int page) -> QCoro::Task<PageResult<VipOweMoneyModel>> {
            // The number of rows already held goes along with the page number. It falls back to 0
            // when the page is gone.
            const int loaded = self && self->list_ ? self->list_->itemCount() : 0;
            return AccountRequests::oweMoneyPage(loaded, page, member);
        });
    // Ownership goes to the page as Qt parent, which is why the destructor disposes of the list
    // but does not delete it.
    list_->setParent(this);
    setupContent();
}

// The list is a child and is freed later, by the QObject destructor, so it is still valid here and
// can be shut down first.
VipOweMoneyPage::~VipOweMoneyPage()
{
    list_->dispose();
    dispose();
}

// Both conditions must hold. A width of 900 at scale 1.4 is wide, while 1200 at scale 1.5 is
// stacked, because large text needs the full width for each part.
bool VipOweMoneyPage::isWide(double width, double textScale)
{
    return width >= kWideFrom && textScale < 1.5;
}

// Shared by the sheet, which passes no clientSn, and by onPayResult(), which passes the one from
// the choice. Both requests therefore have the same shape.
JsonMap VipOweMoneyPage::buildRepayParams(const std::optional<QString>& clientSn, const QString& amount,
                                          const PayTypeModel& payType, const QString& note, const VipInfoModel& member)
{
    return AccountRequests::repayParams(clientSn, amount, AccountExpense::rawStr(payType, u"ID"_s), note, member);
}

// The form and the header are built first because the later steps use their widgets. place() comes
// last: it needs the body layout, the form's scroll area and column, and the page body all in
// place.
void VipOweMoneyPage::setupContent()
{
    QWidget* form = buildRepaymentForm();
    QWidget* ledgerHeader = buildLedgerHeader();
    connect(list_, &PagedListNotifier::changed, this, [this] { refreshLedgerHeader(); });
    // The signal reports later changes only, so the header is brought up to date once by hand;
    // with no page loaded yet this hides the empty summary.
    refreshLedgerHeader();
    auto* view = new PagedListView(list_, [this](int index) { return cell(index); });
    view->setObjectName(u"vipOweList"_s);
    bindPagedListRefresh(this, list_);

    // The form scrolls by itself beside the ledger; place() sizes it.
    formColumn_ = PageLayout::column({form, PageLayout::stretch()}, Gap::snug);
    formScroll_ = PageBody::scrolling(formColumn_, QWIDGETSIZE_MAX, false);
    // The form keeps its Tab stop ahead of its fields, from which the keys scroll it.
    formScroll_->setFocusPolicy(Qt::StrongFocus);
    // The view takes the spare height in this column, so the header keeps its own height and the
    // rows scroll beneath it.
    QWidget* ledger = PageLayout::column({ledgerHeader, PageLayout::part(view, 1)}, Gap::snug);
    // Side by side or stacked, as place() decides.
    body_ = PageLayout::columnLayout({formScroll_, PageLayout::part(ledger, 1)});
    auto* content = new QWidget;
    content->setLayout(body_);
    // The form keeps its distance from the window's edges in every look.
    pageBody_ = new PageBody(content, AppTheme::of(this).components.bodyWidth);
    pageBody_->setKeepsSidePadding(true);
    // The ledger scrolls its own rows in the height the form leaves.
    pageBody_->setChildFillsHeight(true);

    // The bar's action holds a guarded pointer, and a press that is handled after the page has
    // gone does nothing.
    QPointer<VipOweMoneyPage> self(this);
    bar_ = BottomButtonBar::single(
        L10n::text(u"确定还款"_s, u"確定還款"_s, u"Confirm repayment"_s),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->confirm();
        },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->button(0)->setObjectName(u"vipOweConfirm"_s);

    NavScaffoldOptions o;
    o.title = L10n::text(u"会员欠款"_s, u"會員欠款"_s, u"Member debt"_s);
    o.body = pageBody_;
    o.bottomBar = bar_;
    NavScaffold::mount(this, o);
    place();
}

// Also sets amount_ and note_, which confirm() and onPayResult() read, so it must run once before
// either can be reached.
QWidget* VipOweMoneyPage::buildRepaymentForm()
{
    auto* amountRow =
        new FormInputRow(L10n::text(u"还款金额"_s, u"還款金額"_s, u"Repayment amount"_s),
                         {.hint = L10n::text(u"请输入还款金额"_s, u"請輸入還款金額"_s, u"Enter repayment amount"_s),
                          .keyboardType = KeyboardType::decimal,
                          // What is typed is what the sheet charges and the request sends.
                          .inputFormat = InputFormats::money,
                          .required = true});
    amount_ = amountRow->field();
    amount_->setObjectName(u"vipOweAmount"_s);
    auto* noteRow = new FormInputRow(L10n::text(u"还款说明"_s, u"還款說明"_s, u"Repayment note"_s),
                                     {.hint = L10n::text(u"选填"_s, u"選填"_s, u"Optional"_s)});
    note_ = noteRow->field();
    note_->setObjectName(u"vipOweNote"_s);
    auto* form =
        new FormSection({amountRow, noteRow}, false,
                        new GradientSectionHeader(L10n::text(u"还款信息"_s, u"還款資訊"_s, u"Repayment details"_s)));
    form->setObjectName(u"vipOwe.repaymentForm"_s);
    return form;
}

// The ledger's title over the page's summary and the member's debt.
QWidget* VipOweMoneyPage::buildLedgerHeader()
{
    // Left empty here; refreshLedgerHeader() writes the text and decides whether the label shows.
    summary_ = new QLabel;
    summary_->setObjectName(u"vipOweSummary"_s);
    summary_->setWordWrap(true);
    // The figure comes from the member given to the constructor. Reloading the ledger does not
    // change it.
    auto* debt = new AccountLabel(L10n::text(u"欠款"_s, u"欠款"_s, u"Debt "_s) + vipbF2(member_.OWEMONEY()),
                                  AccountLabel::titleSmall(), [](const QWidget* w) { return UiColors::error(w); });
    debt->setObjectName(u"vipOweDebt"_s);
    debt->setWordWrap(false);
    QWidget* headerRow = PageLayout::row({PageLayout::part(summary_, 1), debt}, Gap::snug, Inset::row);
    return new FormSection({headerRow}, false,
                           new GradientSectionHeader(L10n::text(u"欠款流水"_s, u"欠款流水"_s, u"Debt history"_s)));
}

// A new width can cross the wide limit or change the form's share, so the layout is worked out
// again after the base has handled the event.
void VipOweMoneyPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    place();
}

// Switches between side by side and stacked with the same widgets, so typed text and scroll
// positions are not lost to a rebuild. Each branch has to undo the size limits set by the other.
void VipOweMoneyPage::place()
{
    wide_ = isWide(width(), UiText::scale());
    const ComponentLooks& looks = AppTheme::of(this).components;
    // Set before childRect() is asked for the inner width, which depends on this limit.
    pageBody_->setMaxContentWidth(wide_ ? looks.wideBodyWidth : looks.bodyWidth);
    const int inner = pageBody_->childRect(size()).width();
    body_->setDirection(wide_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    const int gap = PageLayout::spacingOf(Gap::loose, this);
    body_->setSpacing(wide_ ? gap : 0);
    if (wide_) {
        // The form gets two fifths of the width left after the gap, held between 320 and 420. With
        // a gap of 20, an inner width of 1000 gives 392, 700 gives 272 and is raised to 320, and
        // 1200 gives 472 and is cut to 420.
        const int formWidth = std::clamp(int((inner - gap) * 0.4), 320, 420);
        formScroll_->setFixedWidth(formWidth);
        // The stacked branch fixes the height, which sets both minimum and maximum. Both are
        // released here, or the form would keep its stacked height beside the ledger.
        formScroll_->setMaximumHeight(QWIDGETSIZE_MAX);
        formScroll_->setMinimumHeight(0);
    } else {
        // Releases the fixed width of the wide branch in the same way, so the form can fill the
        // row.
        formScroll_->setMinimumWidth(0);
        formScroll_->setMaximumWidth(QWIDGETSIZE_MAX);
        // Stacked, the form is given exactly the height its content asks for, and the ledger takes
        // what remains.
        const int formHeight = formColumn_->sizeHint().height();
        formScroll_->setFixedHeight(formHeight);
    }
}

// pageData() can be empty, as before a first page arrives. The label is then blank and hidden,
// leaving the debt figure alone in the row.
void VipOweMoneyPage::refreshLedgerHeader()
{
    const auto& page = list_->pageData();
    const QString label = page ? page->label() : QString();
    summary_->setText(label);
    summary_->setVisible(!label.isEmpty());
}

// Builds a fresh card on each call from a copy of the row, so the card holds no reference into the
// list. The index must be within the loaded items.
QWidget* VipOweMoneyPage::cell(int index) const
{
    const VipOweMoneyModel row = list_->items.at(index);
    auto* card = new AccountCard;
    card->setObjectName(u"vipOweRow-"_s + QString::number(index));
    QVBoxLayout* c = card->column();
    // The start widget stretches and the end one keeps its natural width at the right edge.
    auto pair = [c](QWidget* start, QWidget* end) {
        auto* line = new QHBoxLayout;
        line->addWidget(start, 1);
        line->addWidget(end, 0, Qt::AlignRight);
        c->addLayout(line);
    };
    const QString rowText = L10n::text(u"行号 "_s, u"行號 "_s, u"Row "_s) + Fmt::zi(row.RN());
    const QString timePrefix = L10n::text(u"操作时间 "_s, u"操作時間 "_s, u"Operation time "_s);
    pair(new AccountLabel(rowText, AccountLabel::bodySmall()),
         new AccountLabel(timePrefix + row.BILLDATESTR(), AccountLabel::bodySmall()));
    const Json money = row.raw(u"MONEY"_s);
    // Zero counts as a gain. A value of zero or more gets a plus sign and the error colour; one
    // below zero gets no added sign and the tertiary colour.
    const bool gain = J::dbl(money) >= 0;
    auto* amount = new AccountLabel((gain ? u"+"_s : QString()) + vipbF2(money), AccountLabel::titleMedium(),
                                    [gain](const QWidget* w) { return gain ? UiColors::error(w) : tertiaryOf(w); });
    amount->setObjectName(u"vipOweMoney"_s);
    pair(new AccountLabel(row.BILLTYPE(), AccountLabel::titleMedium()), amount);
    const QString operatorText = L10n::text(u"操作员:"_s, u"操作員:"_s, u"Operator: "_s) + row.USERNAME();
    const QString debtPrefix = L10n::text(u"当前欠款:"_s, u"當前欠款:"_s, u"Current debt: "_s);
    pair(new AccountLabel(operatorText, AccountLabel::bodySmall()),
         new AccountLabel(
             debtPrefix + vipbF2(row.CURROWEMONEY()),
             [](const AppTheme& t) { return UiText::withWeight(t.textTheme.bodyMedium, 600); },
             [](const QWidget* w) { return UiColors::error(w); }));
    // Tests for null and not for empty text, so an empty remark still gets its line.
    const bool hasRemark = !row.REMARK().isNull();
    if (hasRemark)
        c->addWidget(new AccountLabel(J::str(row.REMARK()), AccountLabel::bodyMedium()));

    const S& s = L10n::current();
    const QString sep = AccountHistoryText::separator();
    // The card is read out as one sentence in the order it is shown. The date and the amounts go
    // through spoken formats, because the printed figures and the colours say little to a screen
    // reader.
    QStringList spoken{rowText,        timePrefix + AccountHistoryText::spokenDate(row.BILLDATESTR()),
                       row.BILLTYPE(), A11yFormat::money(money, s),
                       operatorText,   debtPrefix + A11yFormat::money(row.CURROWEMONEY(), s)};
    if (hasRemark)
        spoken << J::str(row.REMARK());
    card->setAccessibleName(spoken.join(sep));
    return card;
}

// The constructor builds the list without calling reload(); rows are requested here, and again
// each time this hook runs.
void VipOweMoneyPage::viewWillAppear()
{
    list_->reload();
}

// Only checks the amount and opens the pay type sheet. The repayment request itself is sent from
// onPayResult(), once a pay type has been chosen.
QCoro::Task<void> VipOweMoneyPage::confirm()
{
    // A repayment in progress ends the press silently. The pending payment check is reached only
    // when the page is not busy.
    if (busy_ || !ensureNoPendingScanPay())
        co_return;
    // Taken once, so the amount shown by the sheet and the one in the parameters it builds come
    // from the same text, even if the field changes meanwhile.
    const QString amountText = amount_->text();
    if (J::dbl(Json(amountText)) == 0) {
        Hud::toast(L10n::text(u"还款金额不能为空或为零"_s, u"還款金額不能為空或為零"_s,
                              u"Repayment amount cannot be empty or zero."_s));
        co_return;
    }
    QPointer<VipOweMoneyPage> self(this);
    ChoosePayTypeArgs args;
    args.context = this;
    args.bizInterface = AccountRequests::kRepayCode;
    // Called by the sheet for the pay type picked. The amount is the captured text, but the note
    // is read at the time of the call. Without the page there are no parameters to give.
    args.buildParams = [self, amountText](const PayTypeModel& payType, const Decimal&, qint64,
                                          const Decimal&) -> std::optional<JsonMap> {
        if (!self)
            return std::nullopt;
        return buildRepayParams(std::nullopt, amountText, payType, self->note_->text(), self->member_);
    };
    args.descStr = member_.NAME();
    args.memberPoints = J::integer(member_.raw(u"INTEGRAL"_s));
    args.allowPoints = false;
    args.amount = PayMoney::parse(amountText);
    // Debt is left out of the choices, since settling a debt with debt would repay nothing.
    args.hiddenSystemPayTypeNames = QStringList{u"欠款"_s};
    args.onChoice = [self](const PayChoice& choice) {
        if (self)
            self->onPayResult(choice);
    };
    args.onPendingScanPay = pendingScanPayCallback();
    args.subject = u"还款"_s;
    co_await ChoosePayTypeSheet::show(std::move(args));
}

// Takes the parameters the sheet already built when it has them, and otherwise builds them from
// the fields and the clientSn of the choice. Then it sends the request and keeps the page locked
// until the answer comes.
void VipOweMoneyPage::onPayResult(const PayChoice& choice)
{
    const JsonMap params = choice.params
        ? *choice.params
        : buildRepayParams(choice.clientSn, amount_->text(), choice.payType, note_->text(), member_);
    // Marked before the request goes out, so that a failed request leaves a record of the payment
    // and the details to send again.
    markPendingScanPay(choice.clientSn, params);
    // Read after the mark and captured by value, so the error branch knows the state at sending
    // even when the page has gone.
    const bool scanPending = hasPendingScanPay();
    busy_ = true;
    bar_->setButtonEnabled(0, false);
    QPointer<VipOweMoneyPage> self(this);
    // This is a plain callback and cannot await. The task runs on its own with copies of the
    // parameters, and touches the page only through the guarded pointer.
    launchDetached([self, params, scanPending]() -> QCoro::Task<void> {
        try {
            QCoro::Task<void> call = AccountRequests::sendAccountChange(AccountRequests::kRepayCode, params);
            co_await std::move(call);
        } catch (const ApiException& e) {
            // The way out is offered only for a payment that was charged and is still pending.
            Hud::message(scanPending ? PendingScanPayGuard::syncHint(e.message()) : e.message());
            // The button comes back but the pending mark stays. The next press therefore meets
            // ensureNoPendingScanPay() before a new payment can start.
            if (self) {
                self->busy_ = false;
                self->bar_->setButtonEnabled(0, true);
            }
            co_return;
        }
        // The request went through, but with the page closed there is no mark to clear and nothing
        // to pop.
        if (!self)
            co_return;
        Hud::loading(L10n::text(u"还款成功!"_s, u"還款成功!"_s, u"Repayment successful!"_s));
        // Cleared only on success and before the pop, so the page does not close with a settled
        // payment still marked. The busy flag is left set because the page is leaving.
        self->clearPendingScanPay();
        AppNavigator::pop(self);
    });
}
