// The purchase bill editor. Every money keystroke refreshes the totals in place; adding,
// deleting and reopening lines rebuild only the lines. Bill actions guard the page after each
// await, so an answer that comes after the page closed is dropped.

#include "features/stock/purchase/pur_bill_editor.h"
#include "features/stock/purchase/pur_bill_editor_parts.h"

#include "features/stock/suppliers/choose_supplier_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/session/permission_codes.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/swipe_delete_row.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_submit.h"
#include "core/ui/form/number_input.h"
#include "core/ui/form/record_write.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/route.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/ui_colors.h"
#include "core/utils/a11y_format.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/goods/choose_goods_page.h"
#include "features/pickers/choose_pay_type_page.h"
#include "features/stock/purchase/pur_goods_editor.h"
#include "features/stock/stock_fmt.h"
#include "features/stock/stock_requests.h"
#include "features/stock/stock_scan_panel.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace PurBillEditorParts {

// Without a login the shop id is empty text.
QString loginShopId()
{
    const auto& login = Session::instance().loginModel();
    return login ? login->ShopID() : QString();
}

QColor moneyColor()
{
    return semanticColorsOf(AppTheme::of(nullptr)).money;
}

} // namespace PurBillEditorParts

// ---- the editor ----

PurBillEditor::PurBillEditor(const PurBillConfig& config, std::optional<PurStockModel> bill, QWidget* parent)
    : StockBillEditor(parent), config_(config), bill_(std::move(bill))
{
    setObjectName(u"PurBillEditor"_s);
    // Not allowed, it leaves without the exit question.
    RecordWrite::guardOpen(this, config_.purview, [this] { leave(QVariant()); });
    billDate_ = QDateTime::currentDateTime();
    // Only a bill that is neither checked nor cancelled can be edited. This first guess comes from
    // the record passed in; load() decides again from the full bill.
    if (bill_)
        editing_ = !(bill_->ISCHECK() || bill_->ISCANCEL());
    // A new bill has nothing to fetch and counts as loaded at once. An existing one stays unloaded
    // until load() succeeds, and refuseUnloaded() blocks saving until then.
    loaded_ = isAdd();
    // The widgets must exist before loading starts, because load() writes into the entry fields.
    setupContent();
    // The detached task is not tied to the page's lifetime, so it holds a QPointer and does
    // nothing if the page is already gone when it starts.
    if (bill_)
        launchDetached([self = QPointer<PurBillEditor>(this)]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            QCoro::Task<void> loading = self->load();
            co_await std::move(loading);
        });
}

PurBillEditor::~PurBillEditor() = default;

QString PurBillEditor::title() const
{
    return config_.isIn ? L10n::text(u"采购入库"_s, u"採購入庫"_s, u"Purchase receipt"_s)
                        : L10n::text(u"采购退货"_s, u"採購退貨"_s, u"Purchase return"_s);
}

QString PurBillEditor::exitQuestion() const
{
    return L10n::text(u"您是否要退出【"_s + title() + u"】？单据未保存将会丢失。"_s,
                      u"您是否要退出【"_s + title() + u"】？單據未儲存將會遺失。"_s,
                      u"Exit "_s + title() + u"? Unsaved changes will be lost."_s);
}

bool PurBillEditor::isWide() const
{
    return WindowClass::of(this).isWide();
}

// Computed afresh from the members on each call and never stored, so the labels, the full payment
// and the save request all rest on the same arithmetic.
PurTotals PurBillEditor::totals() const
{
    const PurBalanceRule rule = isAdd() ? config_.newBillRule : config_.existingBillRule;
    return purCalcTotal(favor_, lines_, supplier_.has_value(), other_, pay_, rule,
                        supplier_ ? supplier_->CURRMONEY() : Json());
}

// Runs one line through the shared calculation with zero extras, so a row's amount is worked out
// just as its share of the goods total: 3 at 2.5 gives 7.5.
Decimal PurBillEditor::lineAmount(const GoodsModel& line) const
{
    return purCalcTotal(u"0"_s, {line}, false, u"0"_s, u"0"_s).goodsMoney;
}

QString PurBillEditor::priceLabel() const
{
    return config_.isIn ? L10n::text(u"进货价"_s, u"進貨價"_s, u"Purchase price"_s)
                        : L10n::text(u"退货价"_s, u"退貨價"_s, u"Return price"_s);
}

// ---- refresh ----

void PurBillEditor::refresh()
{
    // Brings the labels in line with the members without touching the text of the remark and money
    // fields, so it can run on each keystroke. Code that changes a member shown on the page has to
    // call this afterwards.
    const PurTotals tot = totals();
    const S& s = L10n::current();
    if (auto* date = findChild<QLabel*>(u"purBill.date.value"_s))
        date->setText(billDate_ ? Fmt::dateToDateStr(*billDate_) : QString());
    if (dateButton_)
        dateButton_->setAccessibleName(billDate_ ? s.pick(u"单据日期，"_s, u"單據日期，"_s, u"Document date: "_s)
                                               + A11yFormat::date(*billDate_, s)
                                                 : s.pick(u"单据日期"_s, u"單據日期"_s, u"Document date"_s));
    if (supplier_) {
        supplierName_->setText(supplier_->NAME() + u"["_s + supplier_->CODE() + u"]"_s);
        supplierBalance_->setText(s.pick(u"上期结余：¥"_s, u"上期結餘：¥"_s, u"Previous balance: ¥"_s)
                                  + StockOtherFmt::f2(supplier_->CURRMONEY()));
        supplierBalance_->setAccessibleName(s.pick(u"上期结余 "_s, u"上期結餘 "_s, u"Previous balance "_s)
                                            + A11yFormat::money(supplier_->CURRMONEY(), s));
        supplierBalance_->show();
    } else {
        supplierName_->setText(s.pick(u"请选择供应商"_s, u"請選擇供應商"_s, u"Select a supplier"_s));
        supplierBalance_->hide();
    }
    if (payType_)
        payTypeValue_->setText(payType_->NAME());
    else
        payTypeValue_->setText(
            config_.isIn ? s.pick(u"请选择支付账户"_s, u"請選擇支付帳戶"_s, u"Select a payment account"_s)
                         : s.pick(u"请选择收款账户"_s, u"請選擇收款帳戶"_s, u"Select a collection account"_s));
    // payEdited_ changes only the spacing after the colon in the Chinese texts; the English text
    // and the amount are the same either way.
    const QString balancePrefix = payEdited_ ? s.pick(u"本期结余: ¥"_s, u"本期結餘: ¥"_s, u"Current balance: ¥"_s)
                                             : s.pick(u"本期结余:¥"_s, u"本期結餘:¥"_s, u"Current balance: ¥"_s);
    // The spoken amount is made from the same formatted text as the visible one, so a screen
    // reader announces the figure that is shown.
    const QString balance = StockOtherFmt::sum(tot.balance);
    balance_->setText(balancePrefix + balance);
    balance_->setAccessibleName(s.pick(u"本期结余 "_s, u"本期結餘 "_s, u"Current balance "_s)
                                + A11yFormat::money(Json(balance), s));

    goodsTitle_->setText(s.pick(u"商品明细（"_s, u"商品明細（"_s, u"Items ("_s) + QString::number(tot.count)
                         + s.pick(u"）"_s, u"）"_s, u")"_s));
    // English needs a singular and a plural, 1 product type but 2 product types, so it is built
    // apart from the Chinese texts.
    if (s.kind() == S::Kind::En)
        totalCount_->setText(QString::number(tot.count) + (tot.count == 1 ? u" product type"_s : u" product types"_s));
    else
        totalCount_->setText(s.pick(u"合计："_s, u"合計："_s, QString()) + QString::number(tot.count)
                             + s.pick(u"个品种"_s, u"個品種"_s, QString()));
    totalQty_->setText(s.pick(u"数量:"_s, u"數量:"_s, u"Quantity: "_s) + StockOtherFmt::sum(tot.qty));
    const QString goodsMoney = StockOtherFmt::sum(tot.goodsMoney);
    const QString spokenGoods =
        s.pick(u"商品总金额 "_s, u"商品總金額 "_s, u"Product total "_s) + A11yFormat::money(Json(goodsMoney), s);
    totalMoney_->setText(s.pick(u"金额:¥"_s, u"金額:¥"_s, u"Amount: ¥"_s) + goodsMoney);
    totalMoney_->setAccessibleName(spokenGoods);
    // The bar amount is optional and is skipped when it was not built.
    if (barAmount_) {
        barAmount_->setText(u"¥"_s + goodsMoney);
        barAmount_->setAccessibleName(spokenGoods);
    }
    // Bounded by both lists, since lines_ can change before rebuildLines() has made the matching
    // labels.
    for (int i = 0; i < amountLabels_.size() && i < lines_.size(); ++i)
        amountLabels_[i]->setText(u"¥"_s + StockOtherFmt::sum(lineAmount(lines_.at(i))));
    for (PurInlineNumberField* cell : cells_)
        cell->sync();
    relayout();
}

// Derives what is visible and enabled from scanning_, editing_, busy() and the window width. It
// sets each state outright rather than toggling it, so repeated calls do no harm.
void PurBillEditor::relayout()
{
    // A button does not size itself to the rows laid inside it.
    for (QPushButton* b : {dateButton_, supplierButton_, payTypeButton_})
        b->setMinimumHeight(std::max(56, b->layout()->sizeHint().height()));
    const bool wide = isWide();
    documentRow_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // While scanning, the document and settlement sections and the bottom bar give way to the scan
    // panel.
    documentSection_->setVisible(!scanning_);
    settlementSection_->setVisible(!scanning_);
    if (bottomBar_)
        bottomBar_->setVisible(!scanning_);
    // At most one of the two button rows shows: the goods buttons outside scanning, the scan
    // buttons during it, and neither on a bill that cannot be edited.
    goodsButtons_->setVisible(editing_ && !scanning_);
    scanButtons_->setVisible(editing_ && scanning_);
    scanPanel_->setVisible(scanning_);
    desktopBox_->setVisible(wide && editing_);
    // The header is needed for the scan panel or for the desktop entry box; on a narrow window
    // outside scanning it is hidden.
    headerBox_->setVisible(scanning_ || (wide && editing_));
    for (QWidget* w : QList<QWidget*>{dateButton_, supplierButton_, payTypeButton_, fullPayButton_})
        w->setEnabled(editing_);
    for (AppTextField* f : {remarkField_, favorField_, otherField_, payField_})
        f->setEnabledField(editing_);
    // The write actions call refresh() when they start and finish, which leads here, so the
    // buttons are locked while a request is running.
    for (QPushButton* b : actionButtons_)
        b->setEnabled(!busy());
}

void PurBillEditor::showEvent(QShowEvent* event)
{
    StockBillEditor::showEvent(event);
    // The width class may differ from the one the lines were last built for, so it is compared
    // again once the page is shown.
    if (builtWide_ != isWide()) {
        builtWide_ = isWide();
        rebuildLines();
    }
    // isVisible() also takes the parents into account, so the focus moves only when the entry box
    // can really be seen.
    if (desktopBox_->isVisible())
        desktopField_->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void PurBillEditor::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    // Lines are rebuilt only when the width class changes, so ordinary resizing keeps the row
    // widgets. builtWide_ is updated first, so a resize set off by the rebuild does not start
    // another one.
    if (builtWide_ != isWide()) {
        builtWide_ = isWide();
        rebuildLines();
    }
}

void PurBillEditor::moneyEdited(bool payField)
{
    // True only for the pay field of a new purchase receipt; editing another money field sets it
    // back to false.
    payEdited_ = payField && isAdd() && config_.isIn;
    refresh();
}

// ---- loading ----

QCoro::Task<void> PurBillEditor::load()
{
    // The page can be closed while the request runs, so this pointer is tested after the await
    // before any member is touched.
    QPointer<PurBillEditor> self = this;
    try {
        QCoro::Task<JsonMap> asking = StockRequests::loadPurBill(config_.detailCode, bill_->BILLID());
        const JsonMap data = co_await std::move(asking);
        if (!self)
            co_return;
        const PurStockModel obj(data);
        editing_ = !(obj.ISCHECK() || obj.ISCANCEL());
        // Rows are added to whatever lines_ already holds, so running load() twice would double
        // them.
        for (const JsonMap& row : obj.GOODSLIST())
            lines_.append(purGoodsFromDetail(row));
        // A checked bill shows the balance stored with it as CURRMONEY; an open bill takes
        // SUPPLIERCURRMONEY instead. totals() starts from whichever was chosen.
        if (obj.has(u"SUPPLIERID"_s))
            supplier_ = SupplierModel(
                JsonMap{{u"ID"_s, obj.raw(u"SUPPLIERID"_s)},
                        {u"CODE"_s, obj.raw(u"SUPPLIERCODE"_s)},
                        {u"NAME"_s, obj.raw(u"SUPPLIERNAME"_s)},
                        {u"CURRMONEY"_s, obj.ISCHECK() ? obj.raw(u"CURRMONEY"_s) : obj.raw(u"SUPPLIERCURRMONEY"_s)}});
        if (obj.has(u"PAYTYPEID"_s))
            payType_ =
                PayTypeModel(JsonMap{{u"ID"_s, obj.raw(u"PAYTYPEID"_s)}, {u"NAME"_s, obj.raw(u"PAYTYPENAME"_s)}});
        billDate_ = obj.has(u"BILLDATE"_s) ? Fmt::tryLongToDate(obj.raw(u"BILLDATE"_s)) : std::nullopt;
        remark_ = obj.has(u"REMARK"_s) ? obj.str(u"REMARK"_s) : QString();
        favor_ = purNumberString(obj.raw(u"FAVORMONEY"_s));
        other_ = purNumberString(obj.raw(u"OTHERMONEY"_s));
        pay_ = purNumberString(obj.raw(u"PAYMONEY"_s));
        // All the text members are set before the fields, so a recalculation set off by setText()
        // would already see the complete set of amounts.
        remarkField_->setText(remark_);
        favorField_->setText(favor_);
        otherField_->setText(other_);
        payField_->setText(pay_);
        payEdited_ = false;
        // Set only after everything has been filled in; a request that fails leaves it false, and
        // saving stays blocked.
        loaded_ = true;
        rebuildLines();
    } catch (const ApiException& e) {
        if (self)
            Hud::error(e.message());
    }
}

// Returns true when saving must stop, having already told the user why. submit() and hold() call
// it before they build their parameters; voidBill() does not, as it sends only the bill id.
bool PurBillEditor::refuseUnloaded()
{
    // After a failed load, saving would overwrite the held bill with empty entries.
    if (!loaded_) {
        Hud::message(L10n::text(u"单据尚未加载，无法保存。"_s, u"單據尚未載入，無法儲存。"_s,
                                u"The bill has not loaded, so it cannot be saved."_s));
        return true;
    }
    // A cell showing what the line does not hold ("-1.5" in a price) is never saved as something else.
    if (const QString refused = AppTextField::refuseUnsendableNumbers(this); !refused.isEmpty()) {
        Hud::toast(refused);
        return true;
    }
    // A line that came in with a price below zero (an older held bill) is not booked as a negative cost.
    for (const GoodsModel& line : lines_) {
        // Zero is accepted, so free goods can be booked; a price of -0.01 stops the whole save.
        if (line.dbl(u"PURPRICE"_s) < 0) {
            Hud::toast(NumberInput::message(NumberInput::money(), NumberInput::Refusal::negative));
            return true;
        }
    }
    return false;
}

// ---- pickers ----

QCoro::Task<void> PurBillEditor::pickDate()
{
    if (!editing_)
        co_return;
    QPointer<PurBillEditor> self = this;
    QCoro::Task<std::optional<QDateTime>> sheet = showDateSheet(this, QDateTime::currentDateTime());
    const std::optional<QDateTime> picked = co_await std::move(sheet);
    // Closing the sheet without a choice keeps the earlier date.
    if (!self || !picked)
        co_return;
    billDate_ = picked;
    refresh();
}

QCoro::Task<void> PurBillEditor::pickSupplier()
{
    if (!editing_)
        co_return;
    QPointer<PurBillEditor> self = this;
    std::optional<SupplierModel> picked;
    // When the chooseSupplier callback is set, it takes the place of the supplier page; both ways
    // end in the same optional value.
    if (chooseSupplier) {
        QCoro::Task<std::optional<SupplierModel>> choosing = chooseSupplier(this);
        picked = co_await std::move(choosing);
    } else {
        QCoro::Task<PageResultValue> shown =
            AppNavigator::pushAdaptive(new ChooseSupplierPage, PresentKind::largeDialog, true, this);
        const PageResultValue result = co_await std::move(shown);
        // A page closed without a choice returns no SupplierModel, so picked stays empty and the
        // current supplier is kept.
        if (result.canConvert<SupplierModel>())
            picked = result.value<SupplierModel>();
    }
    if (!self || !picked)
        co_return;
    supplier_ = picked;
    payEdited_ = false;
    // The balance starts from the supplier's CURRMONEY, so a new supplier changes the total shown
    // as well as the name.
    refresh();
}

QCoro::Task<void> PurBillEditor::pickPayType()
{
    if (!editing_)
        co_return;
    QPointer<PurBillEditor> self = this;
    auto* page = new ChoosePayTypePage(config_.hiddenPayTypeNames);
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::dialog, true, this);
    const PageResultValue result = co_await std::move(shown);
    // The page is tested first: if it has closed, the result is dropped whatever it holds.
    if (!self || !result.canConvert<PayTypeModel>())
        co_return;
    payType_ = result.value<PayTypeModel>();
    payEdited_ = false;
    refresh();
}

QCoro::Task<void> PurBillEditor::fullPay()
{
    if (!editing_)
        co_return;
    // The pay field holds one stored amount, and that keeps its 32-bit step.
    pay_ = StockOtherFmt::f2(Json(totals().totalMoney));
    payField_->setText(pay_);
    // The same condition as in moneyEdited() for the pay field. With a total of 24 and a current
    // balance of 100, paying in full leaves the balance at 100 under either rule.
    payEdited_ = isAdd() && config_.isIn;
    refresh();
}

// ---- bill actions ----

QCoro::Task<void> PurBillEditor::submit()
{
    if (busy())
        co_return;
    const S& s = L10n::current();
    // Only submitting needs a supplier and an account; hold() skips both checks, so an incomplete
    // bill can be set aside.
    if (!supplier_) {
        Hud::toast(s.pick(u"请选择供应商"_s, u"請選擇供應商"_s, u"Select a supplier"_s));
        co_return;
    }
    if (!payType_) {
        Hud::toast(config_.isIn ? s.pick(u"请选择支付账户"_s, u"請選擇支付帳戶"_s, u"Select a payment account"_s)
                                : s.pick(u"请选择退货账户"_s, u"請選擇退貨帳戶"_s, u"Select a return account"_s));
        co_return;
    }
    if (refuseUnloaded())
        co_return;
    // Taken before the question is shown, so what is sent is the bill as it stood when the button
    // was pressed.
    const JsonMap params = saveParams(true);
    QPointer<PurBillEditor> self = this;
    QCoro::Task<bool> asking =
        Dialogs::ask(config_.isIn ? s.pick(u"是否要入库？"_s, u"是否要入庫？"_s, u"Receive this purchase?"_s)
                                  : s.pick(u"是否要退货？"_s, u"是否要退貨？"_s, u"Return these items?"_s));
    const bool confirmed = co_await std::move(asking);
    // busy() is tested again because another action may have started while the question was open.
    if (!self || !confirmed || busy())
        co_return;
    // pop is off because the done callback leaves the page itself and picks the result to return.
    RecordWrite::Request write{
        .code = config_.submitCode,
        .params = params,
        .purview = config_.purview,
        .busy =
            [this](bool on) {
                submitting_ = on;
                refresh();
            },
        .done =
            [self](const Json&) {
                if (!self)
                    return;
                // Scanning is ended before the page is left, as in exit().
                self->stopScanning();
                // A changed existing bill returns true to the opener, a new one an empty value.
                self->leave(self->isAdd() ? QVariant() : QVariant(true));
            },
        .pop = false,
        .doneText = config_.isIn ? s.pick(u"入库成功"_s, u"入庫成功"_s, u"Received successfully"_s)
                                 : s.pick(u"退货成功"_s, u"退貨成功"_s, u"Returned successfully"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

QCoro::Task<void> PurBillEditor::hold()
{
    if (busy() || refuseUnloaded())
        co_return;
    const S& s = L10n::current();
    // The false flag is what marks the request as a hold. Both configurations use one code for
    // submitting and holding, so the code alone does not tell them apart.
    const JsonMap params = saveParams(false);
    QPointer<PurBillEditor> self = this;
    QCoro::Task<bool> asking = Dialogs::ask(s.pick(u"是否要挂单？"_s, u"是否要掛單？"_s, u"Hold this bill?"_s));
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed || busy())
        co_return;
    RecordWrite::Request write{
        .code = isAdd() ? config_.submitCode : config_.holdCode,
        .params = params,
        .purview = config_.purview,
        .busy =
            [this](bool on) {
                holding_ = on;
                refresh();
            },
        .done =
            [self](const Json&) {
                if (self)
                    self->leave(self->isAdd() ? QVariant() : QVariant(true));
            },
        .pop = false,
        .doneText = s.pick(u"挂单成功"_s, u"掛單成功"_s, u"Bill held"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

QCoro::Task<void> PurBillEditor::voidBill()
{
    // Voiding applies only to an existing bill that is checked and not yet cancelled.
    if (busy() || !bill_ || !bill_->ISCHECK() || bill_->ISCANCEL())
        co_return;
    const S& s = L10n::current();
    // Two permissions are involved: the general right to void is tested here, before the question,
    // and the bill kind's own purview goes along with the write.
    if (!Purview::instance().check(PermissionCodes::kVoidBill)) {
        Hud::loading(s.pick(u"您无权进行此操作."_s, u"您無權進行此操作."_s,
                            u"You do not have permission to perform this action."_s));
        co_return;
    }
    const JsonMap params = StockRequests::purBillIdParams(bill_->BILLID());
    QPointer<PurBillEditor> self = this;
    QCoro::Task<bool> asking =
        Dialogs::ask(config_.isIn ? s.pick(u"是否要作废采购单？"_s, u"是否要作廢採購單？"_s, u"Void this purchase?"_s)
                                  : s.pick(u"是否要作废退货单？"_s, u"是否要作廢退貨單？"_s, u"Void this return?"_s));
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed || busy())
        co_return;
    RecordWrite::Request write{
        .code = config_.voidCode,
        .params = params,
        .purview = config_.purview,
        .busy =
            [this](bool on) {
                voiding_ = on;
                refresh();
            },
        .done =
            [self](const Json&) {
                // Voiding needs an existing bill, so the result is true without asking isAdd().
                if (self)
                    self->leave(QVariant(true));
            },
        .pop = false,
        .doneText = s.pick(u"作废成功"_s, u"作廢成功"_s, u"Voided successfully"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

QCoro::Task<void> PurBillEditor::exit()
{
    QPointer<PurBillEditor> self = this;
    // The question is asked on each exit, whether or not anything was changed.
    QCoro::Task<bool> asking = Dialogs::ask(exitQuestion());
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed)
        co_return;
    stopScanning();
    leave(QVariant());
}

// Gathers the members into one input for both kinds of save: submit() passes true and hold()
// passes false. It changes nothing, so a cancelled question leaves no trace.
JsonMap PurBillEditor::saveParams(bool isCheck) const
{
    const PurTotals tot = totals();
    StockRequests::PurSaveInput in;
    in.isCheck = isCheck;
    // A new bill sends an empty id, an existing one its own BILLID.
    in.billId = bill_ ? bill_->BILLID() : Json();
    // The supplier and account ids are filled in only when chosen; a held bill may lack both.
    if (supplier_)
        in.supplierId = supplier_->raw(u"ID"_s);
    in.shopId = PurBillEditorParts::loginShopId();
    in.remark = remark_;
    in.lines = lines_;
    in.billDate = billDate_;
    in.totalMoney = tot.totalMoney;
    in.goodsMoney = tot.goodsMoney;
    // The typed amounts go on as text, just as they stand in the fields, while the two totals
    // above are the calculated decimals.
    in.favorText = favor_;
    in.otherText = other_;
    in.payText = pay_;
    if (payType_)
        in.payTypeId = payType_->raw(u"ID"_s);
    return StockRequests::purSaveParams(in);
}
