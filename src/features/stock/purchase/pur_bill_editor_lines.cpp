// The purchase bill editor's goods lines: shown as cards or as a table by width, added by hand or
// by barcode (typed or scanned), opened to edit and deleted.
#include "features/stock/purchase/pur_bill_editor.h"
#include "features/stock/purchase/pur_bill_editor_parts.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/swipe_delete_row.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_submit.h"
#include "core/ui/form/number_input.h"
#include "core/ui/nav/route.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/ui_colors.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/a11y_format.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/goods/choose_goods_page.h"
#include "features/pickers/choose_pay_type_page.h"
#include "features/stock/purchase/pur_goods_editor.h"
#include "features/stock/stock_bill_cells.h"
#include "features/stock/stock_fmt.h"
#include "features/stock/stock_requests.h"
#include "features/stock/stock_scan_panel.h"
#include "shared/widgets/goods_thumbnail.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;
using StockBillViews::iconButton;

namespace {

QColor secondaryColor()
{
    const AppTheme& t = AppTheme::of(nullptr);
    // onSurface is handed over as the alternative to the variant colour, so the detail text has a
    // colour to use in either case.
    return ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface);
}

} // namespace

// ---- lines ----

QString PurBillEditor::lineSpoken(const GoodsModel& line, bool tableForm) const
{
    const S& s = L10n::current();
    // The spoken quantity follows what the row shows: the table form gives the bare number through
    // f2, the card form the "x" count with the unit name.
    const QString qty = tableForm ? StockOtherFmt::f2(line.raw(u"SALEQTY"_s))
                                  : u"x"_s + Fmt::zi(line.raw(u"SALEQTY"_s)) + line.UNITNAME();
    // Built as one sentence so that a screen reader gives the whole line at a single stop. Price
    // and amount pass through the same formatting as the visible text before they are turned into
    // spoken money, so the ear and the eye get the same figures.
    QString text = line.NAME() + s.pick(u"，编码 "_s, u"，編碼 "_s, u", code "_s) + line.CODE()
        + s.pick(u"，数量 "_s, u"，數量 "_s, u", quantity "_s) + qty
        + s.pick(u"，单价 "_s, u"，單價 "_s, u", unit price "_s)
        + A11yFormat::money(Json(StockOtherFmt::f2(line.raw(u"PURPRICE"_s))), s)
        + s.pick(u"，金额 "_s, u"，金額 "_s, u", amount "_s)
        + A11yFormat::money(Json(StockOtherFmt::sum(lineAmount(line))), s);
    // Only the card shows a production date, so only the card form speaks it, and only when the
    // line carries one.
    if (!tableForm && line.has(u"PRODUCEDATE"_s))
        text += s.pick(u"，生产日期 "_s, u"，生產日期 "_s, u", production date "_s)
            + A11yFormat::date(Fmt::longToDate(line.raw(u"PRODUCEDATE"_s)), s);
    return text;
}

// Throws away the row widgets and builds them again from lines_. Call it after a line is added,
// removed or replaced; for a number typed in a table cell use refresh(), since a rebuild would
// destroy the cell under the cursor.
void PurBillEditor::rebuildLines()
{
    while (QLayoutItem* item = linesBox_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden at once so that old and new rows are not seen together, and deleted later
            // because the rebuild may have been started by a signal from inside one of these rows.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting it does not delete the widget it held.
        delete item;
    }
    // These lists point into the rows just discarded, so they are emptied before the new rows fill
    // them again in line order.
    cells_.clear();
    amountLabels_.clear();
    if (isWide()) {
        linesBox_->addWidget(lineTable());
    } else {
        for (int i = 0; i < lines_.size(); ++i)
            linesBox_->addWidget(lineCard(i));
    }
    // The amount labels are created without text, so a refresh has to follow each rebuild.
    refresh();
}

QWidget* PurBillEditor::lineCard(int index)
{
    // The handlers below capture this copy and not the index. An index would point at another line
    // once an earlier one is deleted, while the copy can still be matched by identity.
    const GoodsModel line = lines_.at(index);
    const AppTheme& t = AppTheme::of(this);
    auto* card = new QFrame;
    card->setObjectName(u"purBill.line."_s + QString::number(index));
    card->setFrameShape(QFrame::StyledPanel);
    card->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(PageLayout::marginsOf(Inset::compact, card));
    row->setSpacing(PageLayout::spacingOf(Gap::card, card));
    auto* thumb = new GoodsThumb(line, 48, 6, false);
    // The thumbnail lets presses through to the card, so that a tap or swipe can begin on the
    // picture too.
    thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(thumb, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(PageLayout::spacingOf(Gap::hair, card));
    auto* name = new ElidedLabel(line.NAME(), 1);
    UiText::apply(name, t, FormTextStyles::body(), t.scheme.onSurface);
    text->addWidget(name);
    const QString price = (config_.isIn ? L10n::text(u"进货价:"_s, u"進貨價:"_s, u"Purchase price: "_s)
                                        : L10n::text(u"退货价:"_s, u"退貨價:"_s, u"Return price: "_s))
        + u"¥"_s + StockOtherFmt::f2(line.raw(u"PURPRICE"_s));
    QString detail = line.CODE() + u"  x"_s + Fmt::zi(line.raw(u"SALEQTY"_s)) + line.UNITNAME() + u"  "_s + price;
    if (line.has(u"PRODUCEDATE"_s))
        detail += u"  "_s + L10n::text(u"生产日期:"_s, u"生產日期："_s, u"Production date: "_s)
            + Fmt::dateToDateStr(Fmt::longToDate(line.raw(u"PRODUCEDATE"_s)));
    auto* detailLabel = UiText::label(detail, t.textTheme.bodySmall, secondaryColor(), u"purBill.line.detail"_s);
    detailLabel->setWordWrap(true);
    text->addWidget(detailLabel);
    row->addLayout(text, 1);
    // Appended in the order the cards are built, which keeps amountLabels_[i] with lines_[i].
    auto* amount =
        UiText::label(QString(), FormTextStyles::body(), PurBillEditorParts::moneyColor(), u"purBill.line.amount"_s);
    amountLabels_.append(amount);
    row->addWidget(amount);
    // Labels would otherwise take the press themselves. This runs before the delete button is
    // added, and it matches labels only, so the button keeps its clicks.
    for (QLabel* l : card->findChildren<QLabel*>())
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (editing_) {
        auto* del = iconButton(u"purBill.line.delete"_s, Glyph::close,
                               L10n::text(u"删除商品"_s, u"刪除商品"_s, u"Delete item"_s));
        connect(del, &QToolButton::clicked, this, [this, line] { deleteGoods(line); });
        row->addWidget(del);
    }
    QPointer<PurBillEditor> self = this;
    // Left empty when the bill is not being edited, so that a tap on the row opens nothing.
    std::function<void()> onTap;
    if (editing_)
        onTap = [self, line] {
            if (self)
                launchDetached([self, line]() -> QCoro::Task<void> {
                    if (!self)
                        co_return;
                    QCoro::Task<void> opening = self->openGoods(line);
                    co_await std::move(opening);
                });
        };
    // The swipe offers the same deletion as the button, and editing_ is passed along so that a
    // bill that cannot be edited does not offer it.
    auto* swipe = new SwipeDeleteRow(
        card, [this, line] { deleteGoods(line); }, L10n::text(u"删除商品"_s, u"刪除商品"_s, u"Delete item"_s),
        editing_);
    swipe->setOnTap(onTap);
    // The spoken text sits on the outer row, the widget that also handles the tap.
    swipe->setAccessibleName(lineSpoken(line, false));
    swipe->setObjectName(u"purBill.swipe."_s + QString::number(index));
    return swipe;
}

QWidget* PurBillEditor::lineTable()
{
    const AppTheme& t = AppTheme::of(this);
    auto* table = new QWidget;
    table->setObjectName(u"purBill.table"_s);
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(PageLayout::inset(Gap::section, Gap::none, this));
    grid->setHorizontalSpacing(PageLayout::spacingOf(Gap::card, this));
    grid->setColumnStretch(1, 1);
    const QStringList headers = {L10n::text(u"序号"_s, u"序號"_s, u"#"_s),
                                 L10n::text(u"商品"_s, u"商品"_s, u"Item"_s),
                                 L10n::text(u"编码"_s, u"編碼"_s, u"Code"_s),
                                 L10n::text(u"数量"_s, u"數量"_s, u"Quantity"_s),
                                 priceLabel(),
                                 L10n::text(u"金额"_s, u"金額"_s, u"Amount"_s),
                                 L10n::text(u"操作"_s, u"操作"_s, u"Actions"_s)};
    // Headers take grid row 0, which is why the lines below start at row 1.
    for (int c = 0; c < headers.size(); ++c)
        grid->addWidget(UiText::label(headers[c], FormTextStyles::label(), t.scheme.onSurface), 0, c);
    QPointer<PurBillEditor> self = this;
    // Handed to each number cell to run after an edit. It refreshes the figures and leaves the
    // rows standing, so the user can go on typing in the same cell.
    auto changed = [self] {
        if (!self)
            return;
        // A changed quantity or price changes what is owed, so an amount typed earlier no longer
        // counts as the user's own.
        self->payEdited_ = false;
        self->refresh();
    };
    for (int i = 0; i < lines_.size(); ++i) {
        const GoodsModel line = lines_.at(i);
        // The shown number and the grid row count from 1 while the object names count from 0: the
        // first line reads "1", sits in row 1 and has the field purBill.row.qty.0.
        const int r = i + 1;
        grid->addWidget(UiText::label(QString::number(r), FormTextStyles::body(), t.scheme.onSurface,
                                      u"purBill.row.number."_s + QString::number(i)),
                        r, 0);
        auto* name = new ElidedLabel(line.NAME(), 1);
        name->setAccessibleName(lineSpoken(line, true));
        UiText::apply(name, t, FormTextStyles::body(), t.scheme.onSurface);
        grid->addWidget(name, r, 1);
        grid->addWidget(UiText::label(line.CODE(), FormTextStyles::body(), t.scheme.onSurface), r, 2);
        // The flag tells the two cells apart: true edits the quantity, false the price. Both get
        // the same line and the same callback.
        auto* qty =
            new PurInlineNumberField(line, true, L10n::text(u"数量"_s, u"數量"_s, u"Quantity"_s), editing_, changed);
        qty->setObjectName(u"purBill.row.qty."_s + QString::number(i));
        auto* price = new PurInlineNumberField(line, false, priceLabel(), editing_, changed);
        price->setObjectName(u"purBill.row.price."_s + QString::number(i));
        // Quantity goes before price for each line, so cells_ can be read in pairs.
        cells_ << qty << price;
        grid->addWidget(qty, r, 3);
        grid->addWidget(price, r, 4);
        auto* amount = UiText::label(QString(), FormTextStyles::body(), PurBillEditorParts::moneyColor(),
                                     u"purBill.row.amount."_s + QString::number(i));
        amountLabels_.append(amount);
        grid->addWidget(amount, r, 5);
        auto* edit = iconButton(u"purBill.row.edit."_s + QString::number(i), Glyph::chevronRight,
                                L10n::text(u"编辑商品"_s, u"編輯商品"_s, u"Edit item"_s));
        auto* del = iconButton(u"purBill.row.delete."_s + QString::number(i), Glyph::close,
                               L10n::text(u"删除商品"_s, u"刪除商品"_s, u"Delete item"_s));
        // The buttons stay in place but disabled when editing is off, which keeps the column the
        // same; the card form leaves its delete button out instead.
        edit->setEnabled(editing_);
        del->setEnabled(editing_);
        // The click starts a detached task. The guard is tested inside it because the editor may
        // be gone by the time the body runs.
        connect(edit, &QToolButton::clicked, this, [this, line] {
            launchDetached([self = QPointer<PurBillEditor>(this), line]() -> QCoro::Task<void> {
                if (!self)
                    co_return;
                QCoro::Task<void> opening = self->openGoods(line);
                co_await std::move(opening);
            });
        });
        connect(del, &QToolButton::clicked, this, [this, line] { deleteGoods(line); });
        grid->addWidget(PageLayout::row({edit, del}, Gap::snug), r, 6);
    }
    return table;
}

// ---- changing the lines ----

QCoro::Task<void> PurBillEditor::manualAdd()
{
    if (!editing_)
        co_return;
    QPointer<PurBillEditor> self = this;
    std::optional<GoodsModel> picked;
    // A replaced picker goes first; both branches leave picked empty when nothing was chosen.
    if (chooseGoods) {
        QCoro::Task<std::optional<GoodsModel>> choosing = chooseGoods(this);
        picked = co_await std::move(choosing);
    } else {
        auto* page = new ChooseGoodsPage(0);
        QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::largeDialog, true, this);
        const PageResultValue result = co_await std::move(shown);
        // A page closed without a choice returns a value that does not convert to goods, and the
        // pick stays empty.
        if (result.canConvert<GoodsModel>())
            picked = result.value<GoodsModel>();
    }
    // The guard comes before any member is touched, since the editor may have been closed while
    // the picker was open.
    if (!self || !picked)
        co_return;
    // purAddGoods() returns the line that now stands for the pick, and focusQuantity() finds it in
    // lines_ by identity. The rebuild has to come in between, because the focus goes to a widget
    // it creates.
    const GoodsModel added = purAddGoods(lines_, *picked);
    rebuildLines();
    focusQuantity(added);
}

void PurBillEditor::focusQuantity(const GoodsModel& line)
{
    // After a pick by hand the next keys are the quantity: the picker's focus went with it.
    const auto at = std::find_if(lines_.cbegin(), lines_.cend(),
                                 [&](const GoodsModel& l) { return l.values().isSameObject(line.values()); });
    if (at == lines_.cend())
        return;
    // The position is worked out now and used later as part of an object name. The line at index 3
    // is looked up as purBill.row.qty.3 in the table and as purBill.line.3 among the cards.
    const QString index = QString::number(at - lines_.cbegin());
    // In a later turn: the rebuilt lines are shown only then, and a hidden field takes no focus.
    QMetaObject::invokeMethod(
        this,
        [this, index] {
            // The table has a quantity cell to type into, with its text selected so that the first
            // key replaces it. The card form has no such cell, so the focus goes to the card
            // itself.
            if (auto* cell = findChild<PurInlineNumberField*>(u"purBill.row.qty."_s + index); cell && cell->field()) {
                cell->field()->lineEdit()->setFocus(Qt::OtherFocusReason);
                cell->field()->lineEdit()->selectAll();
            } else if (auto* card = findChild<QWidget*>(u"purBill.line."_s + index)) {
                card->setFocus(Qt::OtherFocusReason);
            }
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> PurBillEditor::openGoods(GoodsModel line)
{
    if (!editing_)
        co_return;
    QPointer<PurBillEditor> self = this;
    // The configuration builds the page, so receiving and returning can each use their own line
    // form.
    AppPage* page = config_.linePage(line);
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::dialog, true, this);
    const PageResultValue result = co_await std::move(shown);
    if (!self || !result.canConvert<GoodsModel>())
        co_return;
    const GoodsModel edited = result.value<GoodsModel>();
    // Only these three values are taken over from the edited goods; everything else on the line
    // stays as it was. Setting them on the copy is enough because the rebuild reads the shared
    // values from lines_.
    for (const QString& key : {u"SALEQTY"_s, u"PURPRICE"_s, u"PRODUCEDATE"_s})
        line.set(key, edited.raw(key));
    payEdited_ = false;
    rebuildLines();
}

void PurBillEditor::deleteGoods(const GoodsModel& line)
{
    // Deferred: the button that asked sits inside the row that goes.
    QMetaObject::invokeMethod(
        this,
        [this, line] {
            // Matched by identity and not by code, so of two lines with the same goods only the
            // one that was pressed goes. The inner lambda owns its copy of the line, since the
            // caller's reference may end with the button.
            lines_.removeIf([&](const GoodsModel& l) { return l.values().isSameObject(line.values()); });
            rebuildLines();
        },
        Qt::QueuedConnection);
}

void PurBillEditor::onSubmitBarCode(const QString& code, bool desktopInput)
{
    // Both barcode inputs end up here. The code is copied into the task because the reference
    // belongs to the caller, and desktopInput travels with it so that the focus can return to the
    // right field.
    launchDetached([self = QPointer<PurBillEditor>(this), code, desktopInput]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        QCoro::Task<void> looking = self->lookupBarCode(code, true, desktopInput);
        co_await std::move(looking);
    });
}

QCoro::Task<void> PurBillEditor::lookupBarCode(QString code, bool fromInput, bool desktopInput)
{
    QPointer<PurBillEditor> self = this;
    const S& s = L10n::current();
    try {
        // Asked for the signed-in store with the code exactly as entered.
        QCoro::Task<GoodsModel> asking = StockRequests::lookupBarcode(PurBillEditorParts::loginShopId(), code);
        GoodsModel goods = co_await std::move(asking);
        if (!self)
            co_return;
        // An answer without an ID means that no goods carry this code. The field is selected again
        // so that the next scan overwrites the unknown one.
        if (!goods.has(u"ID"_s)) {
            Hud::error(s.pick(u"商品档案不存在！"_s, u"商品檔案不存在！"_s, u"Item record not found."_s));
            // After the notice, which may take the focus as it shows.
            if (fromInput)
                refocusBarCode(desktopInput, code);
            co_return;
        }
        // Any goods mode other than 0 is refused here, before the line reaches the bill.
        if (goods.GOODSMODE() != 0) {
            Hud::error(
                s.pick(u"服务不能库存管理."_s, u"服務不能庫存管理."_s, u"Services cannot be managed as inventory."_s));
            co_return;
        }
        // The focus is settled before the rows are rebuilt, so the next scan can start while the
        // list is being redrawn.
        if (fromInput)
            refocusBarCode(desktopInput, code);
        purAddGoods(lines_, goods);
        rebuildLines();
    } catch (const ApiException& e) {
        // A failed request leaves lines_ as it was. The message is dropped when the editor has
        // closed in the meantime.
        if (self)
            Hud::error(e.message());
    }
}

void PurBillEditor::refocusBarCode(bool desktopInput, const QString& code)
{
    // The scan panel is asked for its field only while it exists; without a field there is nothing
    // to focus.
    AppTextField* field = desktopInput ? desktopField_ : (scanPanel_ ? scanPanel_->barcodeField() : nullptr);
    if (!field)
        return;
    // A scanner gun may already be typing the next code: selecting now would cut it apart.
    if (field->lineEdit()->hasFocus() && field->text() != code)
        return;
    // Reached when the field has lost the focus or still holds the submitted code. With "123" sent
    // and "45" already in the focused field, the test above returns first and the new input stays
    // whole.
    field->lineEdit()->setFocus(Qt::OtherFocusReason);
    field->lineEdit()->selectAll();
}

void PurBillEditor::beginScanning()
{
    // Takes the focus away from a field on this page before the view switches, and leaves other
    // windows alone.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // Set before the permission is asked, so the view changes at once and does not wait for the
    // answer.
    scanning_ = true;
    refresh();
    launchDetached([self = QPointer<PurBillEditor>(this)]() -> QCoro::Task<void> {
        QCoro::Task<bool> asking = StockScanPanel::ensureCameraPermission();
        const bool allowed = co_await std::move(asking);
        // The answer is ignored if scanning was stopped while the question was open.
        if (!self || !self->scanning_)
            co_return;
        // The desktop has no camera scanner to create: codes come through the barcode row.
        self->cameraAllowed_ = allowed;
    });
}

void PurBillEditor::stopScanning()
{
    if (!scanning_)
        return;
    scanning_ = false;
    refresh();
}
