// The stock-count bill's operations: load, barcodes typed or scanned, adding and opening goods,
// deleting a line, the date, saving, voiding and leaving. Each await is followed by a check that
// the page is still there.
#include "features/stock/stock_check_bill_parts.h"
#include "features/stock/stock_check_bill_view.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/session/permission_codes.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_submit.h"
#include "core/ui/nav/route.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_colors.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/goods/choose_goods_page.h"
#include "features/stock/stock_bill_actions.h"
#include "features/stock/stock_bill_rows.h"
#include "features/stock/stock_bill_scan.h"
#include "features/stock/stock_check_goods_page.h"
#include "features/stock/stock_requests.h"
#include "features/stock/stock_scan_panel.h"
#include "features/stock/stock_uncounted_goods_page.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <array>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// An empty string stands for nobody logged in. Both the barcode lookup and the save parameters
// take the shop from here, so a bill is counted and saved for the same shop.
QString loginShopId()
{
    const auto& login = Session::instance().loginModel();
    return login ? login->ShopID() : QString();
}

} // namespace

// Fills the editor from the server's copy of an existing bill; the constructor starts it once. The
// rows are appended to lines_ without clearing it first, so the method counts on lines_ being
// empty and a second call would double the lines.
QCoro::Task<void> StockCheckBillView::loadData()
{
    QPointer<StockCheckBillView> self = this;
    try {
        QCoro::Task<JsonMap> asking = StockRequests::loadCheckBill(bill_->raw(u"BILLID"_s));
        const JsonMap data = co_await std::move(asking);
        if (!self)
            co_return;
        const StockCheckModel obj(data);
        // The answer decides again whether the bill can be edited, replacing the constructor's
        // first value from bill_. A bill that comes back with either ISCHECK or ISCANCEL set turns
        // read-only, which the rebuild below makes visible.
        editing_ = !(obj.ISCHECK() || obj.ISCANCEL());
        for (const JsonMap& row : obj.GOODSLIST())
            lines_.append(StockRequests::checkLineFromBill(row));
        // An answer without BILLDATE clears the date, so the opening time set by the constructor
        // does not pass for the date of an existing bill.
        billDate_ = obj.has(u"BILLDATE"_s) ? std::optional<QDateTime>(Fmt::longToDate(obj.BILLDATE())) : std::nullopt;
        remark_ = obj.has(u"REMARK"_s) ? obj.REMARK() : QString();
        // The field has to take the loaded remark before rebuild(): releaseFrame() copies the
        // field's text back into remark_, and the old text would otherwise replace what was just
        // loaded.
        if (remarkField_)
            remarkField_->setText(remark_);
        // From here save() is allowed. The totals are worked out before the rebuild because the
        // new labels take their figures from totals_.
        loaded_ = true;
        calcTotal();
        rebuild();
    } catch (const ApiException& e) {
        // After a failure loaded_ stays false, so the page remains open but save() refuses to send
        // it.
        if (self)
            Hud::error(e.message());
    }
}

// Lets plain callbacks (the barcode field, its button and the scan panel) start the lookup
// coroutine without waiting for it. Codes from here count as input, so the barcode box is told
// about the outcome.
void StockCheckBillView::submitCode(const QString& code)
{
    launchDetached([self = QPointer<StockCheckBillView>(this), code]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        QCoro::Task<void> looking = self->scanBarCode(code, true);
        co_await std::move(looking);
    });
}

// Looks the code up and adds the goods found to the bill. The code is taken by value because the
// coroutine still uses it after the await, when a caller's string could be gone.
QCoro::Task<void> StockCheckBillView::scanBarCode(QString code, bool fromInput)
{
    if (!editing_)
        co_return;
    QPointer<StockCheckBillView> self = this;
    const S& s = L10n::current();
    try {
        QCoro::Task<GoodsModel> asking = StockRequests::lookupBarcode(loginShopId(), code);
        const GoodsModel goods = co_await std::move(asking);
        if (!self)
            co_return;
        // An unknown barcode comes back as a model without an ID and not as an exception, so it is
        // told apart here and nothing is added.
        if (!goods.has(u"ID"_s)) {
            if (fromInput)
                barcode_->reselectAfter(code);
            Hud::success(s.pick(u"商品档案不存在！"_s, u"商品檔案不存在！"_s, u"Product record not found."_s));
            co_return;
        }
        // Only goods with GOODSMODE 0 carry stock. A value of 1, for instance, ends here with the
        // message and leaves the lines as they were.
        if (goods.integer(u"GOODSMODE"_s) != 0) {
            Hud::success(
                s.pick(u"服务不能库存管理."_s, u"服務不能庫存管理."_s, u"Services cannot be managed as inventory."_s));
            co_return;
        }
        if (fromInput)
            barcode_->reselectAfter(code);
        addGoods({goods});
    } catch (const ApiException& e) {
        if (self)
            Hud::success(e.message());
    }
}

// The common end of the barcode, the product picker and the uncounted list. addCheck() works on
// lines_ for each product, so a product is entered the same way wherever it came from. Totals and
// rows are refreshed once after the loop: thirty picked products cost one recalculation, and an
// empty list changes no line.
void StockCheckBillView::addGoods(const QList<GoodsModel>& goods)
{
    for (const GoodsModel& g : goods)
        StockBillGoods::addCheck(lines_, g);
    calcTotal();
    refreshLines();
}

// Recalculates from all lines instead of adjusting the old figures, so it can follow any change to
// lines_. It draws nothing: callers refresh the rows or rebuild afterwards.
void StockCheckBillView::calcTotal()
{
    totals_ = StockCheckTotals::calc(lines_);
}

// Adds one product picked by hand. When the chooseGoods hook is set it takes the place of the
// picker page; both ways end in the same optional, where empty means that nothing was picked.
QCoro::Task<void> StockCheckBillView::manual()
{
    if (!editing_)
        co_return;
    QPointer<StockCheckBillView> self = this;
    std::optional<GoodsModel> picked;
    if (chooseGoods) {
        QCoro::Task<std::optional<GoodsModel>> choosing = chooseGoods(this);
        picked = co_await std::move(choosing);
    } else {
        QCoro::Task<PageResultValue> shown =
            AppNavigator::pushAdaptive(new ChooseGoodsPage(0), PresentKind::largeDialog, true, this);
        const PageResultValue result = co_await std::move(shown);
        // A picker closed without a choice gives a result that is no GoodsModel; picked then stays
        // empty and the bill is unchanged.
        if (result.canConvert<GoodsModel>())
            picked = result.value<GoodsModel>();
    }
    if (!self || !picked)
        co_return;
    addGoods({*picked});
}

// Adds products from the uncounted list. The chooser is given the IDs already on the bill, taken
// when it opens, and may return several products at once.
QCoro::Task<void> StockCheckBillView::openNoCheck()
{
    if (!editing_)
        co_return;
    QPointer<StockCheckBillView> self = this;
    const QString ids = StockBillGoods::idList(lines_);
    std::optional<QList<GoodsModel>> picked;
    QCoro::Task<std::optional<QList<GoodsModel>>> choosing =
        chooseUncounted ? chooseUncounted(this, ids) : ChooseNoCheckGoodsPage::open(this, ids);
    picked = co_await std::move(choosing);
    if (!self || !picked)
        co_return;
    addGoods(*picked);
}

// Edits one line in a dialog. The parameter is a copy, so the edit reaches lines_ only because
// copies of a GoodsModel share one values object; deleteLine() relies on the same identity. If
// copying ever became deep, the totals below would miss the change.
QCoro::Task<void> StockCheckBillView::openGoods(GoodsModel line)
{
    if (!editing_)
        co_return;
    QPointer<StockCheckBillView> self = this;
    std::optional<GoodsModel> edited;
    if (editLine) {
        QCoro::Task<std::optional<GoodsModel>> editing = editLine(this, line);
        edited = co_await std::move(editing);
    } else {
        QCoro::Task<PageResultValue> shown =
            AppNavigator::pushAdaptive(new CheckStockGoodsPage(line), PresentKind::dialog, true, this);
        const PageResultValue result = co_await std::move(shown);
        if (result.canConvert<GoodsModel>())
            edited = result.value<GoodsModel>();
    }
    if (!self || !edited)
        co_return;
    // Only the count, cost and production date fields are taken over, as raw values; everything
    // else on the line stays as it was, whatever the dialog returned.
    for (const QString& key :
         {u"OLDQTY"_s, u"NEWQTY"_s, u"OLDCOSTPRICE"_s, u"NEWCOSTPRICE"_s, u"DIFFQTY"_s, u"PRODUCEDATE"_s})
        line.set(key, edited->raw(key));
    calcTotal();
    refreshLines();
}

void StockCheckBillView::deleteLine(const GoodsModel& line)
{
    // Deferred: the button that asked sits inside the row that goes.
    QMetaObject::invokeMethod(
        this,
        [this, line] {
            // Lines are matched by object identity and not by product ID, so another line with
            // equal contents stays. A second request for a line already removed matches nothing.
            // The line is captured by value because the caller's reference may not outlive the
            // queued call.
            lines_.removeIf([&](const GoodsModel& l) { return l.values().isSameObject(line.values()); });
            calcTotal();
            refreshLines();
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> StockCheckBillView::chooseDate()
{
    if (!editing_)
        co_return;
    QPointer<StockCheckBillView> self = this;
    QCoro::Task<std::optional<QDateTime>> sheet = showDateSheet(this, billDate_);
    const std::optional<QDateTime> picked = co_await std::move(sheet);
    if (!self || !picked)
        co_return;
    // No line or total depends on the date, so refreshing the texts is enough. Closing the sheet
    // without a date never gets here.
    billDate_ = picked;
    refreshTexts();
}

// Collects the editor's present state for one save request; complete tells a finished count from a
// held bill.
JsonMap StockCheckBillView::params(bool complete) const
{
    StockRequests::CheckSaveInput in;
    in.complete = complete;
    in.existing = isEdit();
    in.billId = bill_ ? bill_->raw(u"BILLID"_s) : Json();
    in.shopId = loginShopId();
    // The field exists only while the document card is shown. In scan mode it is null, and remark_
    // holds the text that releaseFrame() kept.
    in.remark = remarkField_ ? remarkField_->text() : remark_;
    in.lines = lines_;
    in.billDate = billDate_;
    return StockRequests::checkSaveParams(in);
}

// Holds the bill (false) or completes the count (true). Both use the same interface code and
// differ in the complete parameter, the question and the success text. Unless the action reports
// success, the page stays open with its lines.
QCoro::Task<void> StockCheckBillView::save(bool complete)
{
    // A second press while an action is under way is dropped, so one bill is not sent twice.
    if (!actions_->idle())
        co_return;
    const S& s = L10n::current();
    if (!loaded_) {
        // After a failed load, saving would overwrite the held bill with an empty one.
        Hud::message(s.pick(u"单据尚未加载，无法保存。"_s, u"單據尚未載入，無法儲存。"_s,
                            u"The bill has not loaded, so it cannot be saved."_s));
        co_return;
    }
    // Only completing needs lines; an empty bill may still be held.
    if (complete && lines_.isEmpty()) {
        Hud::toast(s.pick(u"请选择要盘点的商品"_s, u"請選擇要盤點的商品"_s, u"Select products to count"_s));
        co_return;
    }
    QPointer<StockCheckBillView> self = this;
    // The parameters are built at this call, before its answer is awaited, so the request carries
    // the bill as it stood when the button was pressed.
    QCoro::Task<bool> saving = actions_->run(
        {.question = complete ? s.pick(u"是否要盘点？"_s, u"是否要盤點？"_s, u"Complete this stock check?"_s)
                              : s.pick(u"是否要挂单？"_s, u"是否要掛單？"_s, u"Hold this bill?"_s),
         .interfaceCode = StockRequests::kCheckBillSaveCode,
         .params = params(complete),
         .done = complete ? s.pick(u"盘点成功"_s, u"盤點成功"_s, u"Stock check completed"_s)
                          : s.pick(u"挂单成功"_s, u"掛單成功"_s, u"Bill held"_s),
         .purview = PermissionCodes::kStockCheck});
    const bool saved = co_await std::move(saving);
    if (!self || !saved)
        co_return;
    // The list beneath reloads to show the new or changed bill.
    leave(QVariant(true));
}

// Voids an existing bill; a new one has no ID to void. Only the ID is sent, so unlike save() this
// does not depend on loaded_.
QCoro::Task<void> StockCheckBillView::invalid()
{
    if (!actions_->idle() || !bill_)
        co_return;
    const S& s = L10n::current();
    // Voiding has its own permission, checked before the question is asked. The action below is
    // given the stock check permission as its purview, so this check is the only one here for
    // kVoidBill.
    if (!Purview::instance().check(PermissionCodes::kVoidBill)) {
        Hud::loading(
            s.pick(u"您无权进行此操作."_s, u"您無權進行此操作."_s, u"You do not have permission to do this."_s));
        co_return;
    }
    QPointer<StockCheckBillView> self = this;
    QCoro::Task<bool> voiding = actions_->run(
        {.question = s.pick(u"是否要作废盘点单？"_s, u"是否要作廢盤點單？"_s, u"Void this stock check?"_s),
         .interfaceCode = StockRequests::kCheckBillVoidCode,
         .params = StockRequests::checkBillIdParams(bill_->raw(u"BILLID"_s)),
         .done = s.pick(u"作废成功"_s, u"作廢成功"_s, u"Stock check voided"_s),
         .purview = PermissionCodes::kStockCheck});
    const bool voided = co_await std::move(voiding);
    if (!self || !voided)
        co_return;
    // True tells the list to reload, as after a save; back() leaves with an empty value instead.
    leave(QVariant(true));
}

QCoro::Task<void> StockCheckBillView::back()
{
    // A completed or voided bill can no longer be changed: nothing of it can be lost.
    if (!editing_) {
        // Scanning is stopped before the page leaves, on this path and on the confirmed one below.
        scan_->stop();
        leave(QVariant());
        co_return;
    }
    const S& s = L10n::current();
    QPointer<StockCheckBillView> self = this;
    // The title is set between the two halves of the sentence. In English it reads "Exit Stock
    // check? Unsaved changes will be lost."
    QCoro::Task<bool> asking = Dialogs::ask(
        s.pick(u"您是否要退出【"_s, u"您是否要退出【"_s, u"Exit "_s) + StockCheckBillParts::pageTitle()
        + s.pick(u"】？单据未保存将会丢失。"_s, u"】？單據未儲存將會遺失。"_s, u"? Unsaved changes will be lost."_s));
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed)
        co_return;
    // Stopped only after the user agrees, so declining the question leaves a running scan as it
    // was.
    scan_->stop();
    leave(QVariant());
}

// The result of begin() is not needed: the controller's changed signal is connected to rebuild(),
// and that is what switches the layout to scan mode.
void StockCheckBillView::beginScan()
{
    launchDetached([self = QPointer<StockCheckBillView>(this)]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        QCoro::Task<bool> beginning = self->scan_->begin();
        co_await std::move(beginning);
    });
}
