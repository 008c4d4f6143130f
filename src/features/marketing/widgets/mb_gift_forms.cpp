#include "features/marketing/widgets/mb_gift_forms.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/goods/choose_goods_page.h"
#include "features/marketing/choose_coupon_a_page.h"
#include "features/marketing/widgets/mb_gift_rows.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using Field = MbGiftFormBase::Field;

namespace {

// Scrolls the row to 12% of the view's height from its top, at once.
void revealRow(QWidget* w)
{
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        auto* scroll = qobject_cast<QScrollArea*>(p);
        if (!scroll || !scroll->widget() || !scroll->widget()->isAncestorOf(w))
            continue;
        const int y = w->mapTo(scroll->widget(), QPoint(0, 0)).y();
        scroll->verticalScrollBar()->setValue(std::max(0, y - int(scroll->viewport()->height() * 0.12)));
        return;
    }
}

// Deletes a row that may be inside its own callback: out of the layout now, gone later.
void dropRow(QWidget* row)
{
    if (!row)
        return;
    QWidget* focused = QApplication::focusWidget();
    if (focused && row->isAncestorOf(focused))
        focused->clearFocus();
    row->hide();
    row->setParent(nullptr);
    row->deleteLater();
}

} // namespace

// ---- MbGiftFormBase --------------------------------------------------------------------------------

MbGiftFormBase::MbGiftFormBase(const QString& prefix, bool withAddMoney, QWidget* parent)
    : QWidget(parent), prefix_(prefix), withAddMoney_(withAddMoney)
{}

MbIconRow* MbGiftFormBase::textRow(Field f, const QString& icon, const QString& label, const QString& hint,
                                   bool required, bool money, InputFormat format)
{
    TextStyle style = FormTextStyles::body();
    style.color = mbToneColor(money ? MbTone::money : MbTone::normal, AppTheme::of(nullptr));
    KeyboardType keys = KeyboardType::text;
    if (format == InputFormat::decimal)
        keys = KeyboardType::decimal;
    else if (format == InputFormat::integer)
        keys = KeyboardType::number;
    auto* field = new AppTextField({.hint = hint,
                                    .keyboardType = keys,
                                    .inputFormat = format,
                                    .onChanged = [this, f](const QString&) { markField(f, QString()); },
                                    .style = style,
                                    .clearButton = true,
                                    .semanticLabel = label,
                                    .required = required});
    static const char* const kNames[] = {"title", "content", "add-money", "money", "integral"};
    field->setObjectName(prefix_ + QString::fromLatin1(kNames[int(f)]));
    auto* row = new MbIconRow({.icon = icon, .title = label, .trailing = field});
    row->setObjectName(prefix_ + QString::fromLatin1(kNames[int(f)]) + u"-row"_s);
    fields_.insert(int(f), field);
    rows_.insert(int(f), row);
    return row;
}

void MbGiftFormBase::build(const QString& addLabel, std::function<void()> onAdd)
{
    const auto card = [&](const QString& name, const QString& title, QList<QWidget*> rows) {
        auto* c = new SectionCard({.title = title});
        c->setObjectName(prefix_ + u"section-"_s + name);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (QWidget* r : rows)
            column->addWidget(r);
        c->addChild(body);
        return std::pair{c, column};
    };
    QPointer<MbGiftFormBase> self = this;
    const auto dateRow = [&](const QString& name, const QString& icon, const QString& label, bool begin) {
        auto* row = new MbIconTextRow(icon, label, QString(), [self, begin] {
            if (self)
                launchDetached([self, begin]() -> QCoro::Task<void> {
                    if (self)
                        co_await self->pickDate(begin);
                });
        });
        row->setObjectName(prefix_ + name);
        return row;
    };
    QList<QWidget*> info{
        textRow(Field::title, u"da活动主题"_s, L10n::text(u"活动主题"_s, u"活動主題"_s, u"Promotion title"_s),
                L10n::text(u"请输入活动主题"_s, u"請輸入活動主題"_s, u"Enter a promotion title"_s), true, false,
                InputFormat::none),
        textRow(Field::content, u"da优惠内容"_s, L10n::text(u"活动内容"_s, u"活動內容"_s, u"Promotion details"_s),
                L10n::text(u"请输入活动内容"_s, u"請輸入活動內容"_s, u"Enter promotion details"_s), true, false,
                InputFormat::none)};
    beginRow_ =
        dateRow(u"begin-date"_s, u"da开始日期"_s, L10n::text(u"开始日期"_s, u"開始日期"_s, u"Start date"_s), true);
    endRow_ = dateRow(u"end-date"_s, u"da截止日期"_s, L10n::text(u"截止日期"_s, u"截止日期"_s, u"End date"_s), false);
    QList<QWidget*> value;
    if (withAddMoney_) {
        value << textRow(Field::addMoney, u"CZ支付金额"_s,
                         L10n::text(u"充值金额"_s, u"儲值金額"_s, u"Recharge amount"_s), {}, true, true,
                         InputFormat::decimal);
        value << textRow(Field::money, u"CZ赠送金额"_s, L10n::text(u"赠送余额"_s, u"贈送餘額"_s, u"Gift balance"_s), {},
                         false, true, InputFormat::decimal);
    } else {
        value << textRow(Field::money, u"CZ支付金额"_s, L10n::text(u"赠送余额"_s, u"贈送餘額"_s, u"Gift balance"_s), {},
                         false, true, InputFormat::decimal);
    }
    value << textRow(Field::integral, u"CZ获得积分"_s, L10n::text(u"赠送积分"_s, u"贈送積分"_s, u"Gift points"_s), {},
                     false, true, InputFormat::integer);
    addRow_ = new MbAddItemRow(addLabel, std::move(onAdd));
    addRow_->setObjectName(prefix_ + u"add-item"_s);

    auto* grid = new AdaptiveGrid({.minTileWidth = 360});
    grid->addTile(card(u"info"_s, L10n::text(u"活动信息"_s, u"活動資訊"_s, u"Promotion details"_s), info).first);
    grid->addTile(
        card(u"period"_s, L10n::text(u"活动时间"_s, u"活動期間"_s, u"Promotion period"_s), {beginRow_, endRow_}).first);
    grid->addTile(card(u"value"_s, L10n::text(u"赠送内容"_s, u"贈送內容"_s, u"Gift value"_s), value).first);
    auto [details, column] = card(u"details"_s, L10n::text(u"赠送明细"_s, u"贈送明細"_s, u"Gift details"_s), {addRow_});
    grid->addTile(details);
    auto* holder = new QWidget;
    items_ = new QVBoxLayout(holder);
    items_->setContentsMargins(0, 0, 0, 0);
    items_->setSpacing(0);
    column->addWidget(holder);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(grid);
    box->addStretch(1);
    setDates(begin_, end_);
}

void MbGiftFormBase::startAt(const QDateTime& now)
{
    setDates(now, mbAddCalendar(now, 1));
}

void MbGiftFormBase::setDates(const std::optional<QDateTime>& begin, const std::optional<QDateTime>& end)
{
    begin_ = begin;
    end_ = end;
    if (beginRow_) {
        beginRow_->setValue(begin_ ? Fmt::dateToDateStr(*begin_) : QString());
        endRow_->setValue(end_ ? Fmt::dateToDateStr(*end_) : QString());
    }
}

QCoro::Task<void> MbGiftFormBase::pickDate(bool begin)
{
    QPointer<MbGiftFormBase> self = this;
    QCoro::Task<std::optional<QDateTime>> asking = showRangeDateSheet(this, begin, begin_, end_);
    const std::optional<QDateTime> picked = co_await std::move(asking);
    if (!self || !picked)
        co_return;
    if (begin)
        self->setDates(*picked, self->end_);
    else
        self->setDates(self->begin_, *picked);
}

void MbGiftFormBase::setEditable(bool on)
{
    editable_ = on;
    for (AppTextField* field : std::as_const(fields_))
        if (field->lineEdit())
            field->lineEdit()->setReadOnly(!on);
    for (QWidget* w : {static_cast<QWidget*>(beginRow_), static_cast<QWidget*>(endRow_), static_cast<QWidget*>(addRow_),
                       items_ ? items_->parentWidget() : nullptr})
        if (w)
            w->setEnabled(on);
}

QString MbGiftFormBase::text(Field f) const
{
    AppTextField* field = fields_.value(int(f));
    return field ? field->text() : QString();
}

void MbGiftFormBase::markField(Field f, const QString& text)
{
    if (AppTextField* field = fields_.value(int(f)))
        field->setErrorText(text);
}

void MbGiftFormBase::clearFieldErrors()
{
    for (AppTextField* field : std::as_const(fields_))
        field->setErrorText(QString());
}

void MbGiftFormBase::focusAndReveal(QWidget* editor, QWidget* row)
{
    QPointer<MbGiftFormBase> self = this;
    QPointer<QWidget> target = editor;
    QPointer<QWidget> shownRow = row;
    FrameScheduler::instance().addPostFrameCallback([self, target, shownRow] {
        if (!self || !target)
            return;
        target->setFocus(Qt::OtherFocusReason);
        if (shownRow && shownRow->isVisible())
            revealRow(shownRow);
    });
}

// ---- MbAddGiftForm ---------------------------------------------------------------------------------

MbAddGiftForm::MbAddGiftForm(const QString& prefix, std::function<void()> onAddLine, QWidget* parent)
    : MbGiftFormBase(prefix, true, parent)
{
    build(L10n::text(u"赠送计次卡"_s, u"贈送計次卡"_s, u"Gift count-based card"_s), std::move(onAddLine));
    field(Field::addMoney)->setText(u"0"_s);
    field(Field::money)->setText(u"0"_s);
    field(Field::integral)->setText(u"0"_s);
}

void MbAddGiftForm::fill(const AddGiftModel& rule)
{
    field(Field::title)->setText(rule.NAME());
    field(Field::content)->setText(rule.REMARK());
    field(Field::addMoney)->setText(Fmt::fixed(rule.raw(u"ADDMONEY"_s), 2));
    field(Field::money)->setText(Fmt::fixed(rule.raw(u"MONEY"_s), 2));
    field(Field::integral)->setText(Fmt::zi(rule.INTEGRAL()));
    setDates(mbDate(rule.BEGINDATE()), mbDate(rule.ENDDATE()));
    clearLines();
    for (const JsonMap& m : J::mapList(rule.raw(u"CalcList"_s)))
        lines_.append(std::make_shared<JsonMap>(m.deepCopy()));
    for (const MbGiftLine& line : std::as_const(lines_))
        addRowFor(line);
}

void MbAddGiftForm::clearLines()
{
    for (const QPointer<MbSwipeDelete>& swipe : std::as_const(swipes_))
        dropRow(swipe);
    swipes_.clear();
    lines_.clear();
    invalid_.reset();
    lineError_.clear();
}

std::optional<MbCheckError> MbAddGiftForm::check() const
{
    if (std::optional<MbCheckError> failed = mbCheckAddGift(
            text(Field::addMoney), text(Field::integral), text(Field::money), text(Field::title), text(Field::content)))
        return failed;
    const MbCalcList built = mbBuildCalcList(lines_);
    if (built.error)
        return MbCheckError{*built.error, false};
    return std::nullopt;
}

MarketingRequests::AddGift MbAddGiftForm::value(std::optional<QString> billId) const
{
    return {
        std::move(billId),  text(Field::title),    text(Field::content),         begin(), end(), text(Field::addMoney),
        text(Field::money), text(Field::integral), mbBuildCalcList(lines_).lines};
}

void MbAddGiftForm::showValidationError(const MbCheckError& error, const QString& shown)
{
    clearFieldErrors();
    if (invalid_)
        if (MbGiftDetailRow* row = rowOf(invalid_))
            row->setDayErrorText(QString());
    invalid_.reset();
    lineError_.clear();
    std::optional<Field> f;
    if (error.message == u"活动主题不能为空"_s)
        f = Field::title;
    else if (error.message == u"活动内容不能为空"_s)
        f = Field::content;
    else if (error.message == u"充值金额不能小于等于零"_s)
        f = Field::addMoney;
    else if (error.message == u"赠送余额不能小于零"_s)
        f = J::dbl(Json(text(Field::money))) < 0 ? Field::money : Field::integral;
    if (f) {
        markField(*f, shown);
        focusAndReveal(field(*f)->editor(), fieldRow(*f));
        return;
    }
    for (const MbGiftLine& line : std::as_const(lines_)) {
        if (J::integer(line->value(u"QTY"_s)) < 1)
            continue;
        if (J::integer(line->value(u"DAYCOUNT"_s)) >= 1)
            continue;
        if (error.message != J::str(line->value(u"GOODSNAME"_s)) + kMbDayCountTail)
            return;
        invalid_ = line;
        lineError_ = shown;
        if (MbGiftDetailRow* row = rowOf(line)) {
            row->setDayErrorText(shown);
            focusAndReveal(row->dayField()->editor(), row);
        }
        return;
    }
}

MbGiftDetailRow* MbAddGiftForm::rowOf(const MbGiftLine& line) const
{
    MbSwipeDelete* swipe = swipes_.value(line.get());
    return swipe ? swipe->findChild<MbGiftDetailRow*>() : nullptr;
}

void MbAddGiftForm::addGoods(const JsonMap& item)
{
    const MbGiftLine line = mbAddGoodsToGift(lines_, item);
    if (MbGiftDetailRow* row = rowOf(line))
        row->follow();
    else
        addRowFor(line);
}

void MbAddGiftForm::addRowFor(const MbGiftLine& line)
{
    QPointer<MbAddGiftForm> self = this;
    std::weak_ptr<JsonMap> weak = line;
    auto* row = new MbGiftDetailRow(
        line,
        {.readOnly = false, .dayErrorText = line == invalid_ ? lineError_ : QString(), .onDayChanged = [self, weak] {
             if (self)
                 if (MbGiftLine l = weak.lock())
                     self->clearDetailValidationError(l);
         }});
    auto* swipe = new MbSwipeDelete(row, [self, weak] {
        if (self)
            if (MbGiftLine l = weak.lock())
                self->removeDetail(l);
    });
    swipe->setObjectName(prefix_ + u"line-"_s + J::str(line->value(u"GOODSID"_s)));
    swipes_.insert(line.get(), swipe);
    items()->addWidget(swipe);
}

void MbAddGiftForm::removeDetail(const MbGiftLine& line)
{
    const MbGiftLine keep = line; // the list may hold the last reference
    lines_.removeOne(keep);
    if (keep == invalid_) {
        invalid_.reset();
        lineError_.clear();
    }
    dropRow(swipes_.take(keep.get()));
}

void MbAddGiftForm::clearDetailValidationError(const MbGiftLine& line)
{
    if (!invalid_ || line != invalid_)
        return;
    if (MbGiftDetailRow* row = rowOf(line))
        row->setDayErrorText(QString());
    invalid_.reset();
    lineError_.clear();
}

// ---- MbRegGiftForm ---------------------------------------------------------------------------------

MbRegGiftForm::MbRegGiftForm(const QString& prefix, std::function<void()> onAddCoupon,
                             std::function<QWidget*(const JsonMap&)> couponCard, QString idKey, QWidget* parent)
    : MbGiftFormBase(prefix, false, parent), couponCard_(std::move(couponCard)), idKey_(std::move(idKey))
{
    build(L10n::text(u"赠送优惠券"_s, u"贈送優惠券"_s, u"Gift coupon"_s), std::move(onAddCoupon));
    field(Field::money)->setText(u"0"_s);
    field(Field::integral)->setText(u"0"_s);
}

void MbRegGiftForm::fill(const RegGiftModel& rule, const QList<JsonMap>& coupons)
{
    field(Field::title)->setText(rule.NAME());
    field(Field::content)->setText(rule.REMARK());
    field(Field::money)->setText(Fmt::fixed(rule.raw(u"MONEY"_s), 2));
    field(Field::integral)->setText(QString::number(rule.INTEGRAL()));
    setDates(mbDate(rule.BEGINDATE()), mbDate(rule.ENDDATE()));
    for (const QPointer<MbSwipeDelete>& swipe : std::as_const(swipes_))
        dropRow(swipe);
    swipes_.clear();
    coupons_.clear();
    for (const JsonMap& c : coupons)
        addCoupon(c);
}

std::optional<MbCheckError> MbRegGiftForm::check() const
{
    return mbCheckRegGift(text(Field::integral), text(Field::money), text(Field::title), text(Field::content));
}

MarketingRequests::RegGift MbRegGiftForm::value(std::optional<QString> billId) const
{
    QList<Json> ids;
    for (const MbGiftCoupon& c : coupons_)
        ids << c->value(idKey_);
    return {std::move(billId),
            text(Field::title),
            text(Field::content),
            begin(),
            end(),
            text(Field::money),
            text(Field::integral),
            ids};
}

void MbRegGiftForm::showValidationError(const MbCheckError& error, const QString& shown)
{
    clearFieldErrors();
    std::optional<Field> f;
    if (error.message == u"活动主题不能为空"_s)
        f = Field::title;
    else if (error.message == u"活动内容不能为空"_s)
        f = Field::content;
    else if (error.message == u"赠送余额不能小于零"_s)
        f = J::dbl(Json(text(Field::money))) >= 0 ? Field::integral : Field::money;
    if (!f)
        return;
    markField(*f, shown);
    focusAndReveal(field(*f)->editor(), fieldRow(*f));
}

void MbRegGiftForm::addCoupon(const JsonMap& coupon)
{
    auto entry = std::make_shared<JsonMap>(coupon.deepCopy());
    coupons_.append(entry);
    addRowFor(entry);
}

void MbRegGiftForm::addRowFor(const MbGiftCoupon& coupon)
{
    QWidget* card = couponCard_(*coupon);
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::tight, holder));
    column->setSpacing(0);
    column->addWidget(card);
    QPointer<MbRegGiftForm> self = this;
    std::weak_ptr<JsonMap> weak = coupon;
    auto* swipe = new MbSwipeDelete(holder, [self, weak] {
        if (self)
            if (MbGiftCoupon c = weak.lock())
                self->removeCoupon(c);
    });
    swipe->setObjectName(prefix_ + u"coupon-"_s + J::str(coupon->value(idKey_)));
    swipes_.insert(coupon.get(), swipe);
    items()->addWidget(swipe);
}

void MbRegGiftForm::removeCoupon(const MbGiftCoupon& coupon)
{
    const MbGiftCoupon keep = coupon;
    coupons_.removeOne(keep);
    dropRow(swipes_.take(keep.get()));
}

// ---- pickers ---------------------------------------------------------------------------------------

QCoro::Task<std::optional<JsonMap>> mbPickService(QWidget* origin)
{
    if (MbGiftPickers::service) {
        QCoro::Task<std::optional<JsonMap>> picked = MbGiftPickers::service(origin);
        co_return co_await std::move(picked);
    }
    // Mode 1: services only.
    QCoro::Task<PageResultValue> shown =
        AppNavigator::pushAdaptive(new ChooseGoodsPage(1), PresentKind::largeDialog, true, origin);
    const PageResultValue result = co_await std::move(shown);
    if (!result.canConvert<GoodsModel>())
        co_return std::nullopt;
    co_return result.value<GoodsModel>().values();
}

QCoro::Task<std::optional<JsonMap>> mbPickCoupon(QWidget* origin)
{
    if (MbGiftPickers::coupon) {
        QCoro::Task<std::optional<JsonMap>> picked = MbGiftPickers::coupon(origin);
        co_return co_await std::move(picked);
    }
    QCoro::Task<PageResultValue> shown =
        AppNavigator::pushAdaptive(new ChooseCouponAPage, PresentKind::dialog, true, origin);
    const PageResultValue result = co_await std::move(shown);
    if (!result.canConvert<CouponModel>())
        co_return std::nullopt;
    co_return result.value<CouponModel>().values();
}
