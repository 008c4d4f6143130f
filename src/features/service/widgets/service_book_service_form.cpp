/*
 * Holds the add and edit form for a bookable item and the row that shows such an item in a list.
 * The form state is a plain struct owned by the caller: inputs write into it as the user types,
 * while the goods and date pickers change it and then call refresh, which copies it back into the
 * widgets. The goods mode decides the goods row's title and whether the quantities section stands.
 * The list row keeps two copies of its price and shows the one that suits its width.
 */
#include "features/service/widgets/service_book_service_form.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/platform/photo_browser.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/report_image.h"
#include "core/utils/a11y_format.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/goods/choose_goods_page.h"
#include "features/marketing/widgets/marketing_a_logic.h"
#include "features/service/widgets/service_logic.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace PageLayout;

namespace {

constexpr int kThumb = 40;
// Smallest tile width for the sections in a window of the expanded class or larger.
constexpr double kWideTile = 360;
// The price travels as a single-precision value: seven significant digits keep every cent.
const NumberRule kPriceRule{5, 2, false};

QString goodsPlaceholder()
{
    return L10n::text(u"请选择预约商品"_s, u"請選擇預約商品"_s, u"Please select a service to book."_s);
}

} // namespace

// ---- the banner -------------------------------------------------------------------------------

ServiceGoodsBanner::ServiceGoodsBanner(QString goodsId, int imageCount, QWidget* parent)
    : GoodsImageBanner(Look::service, std::move(goodsId), imageCount, parent)
{
    setObjectName(u"serviceGoodsBanner"_s);
}

// ---- the form state -----------------------------------------------------------------------------

ServiceBookServiceForm ServiceBookServiceForm::add(const QDateTime& now)
{
    // A new item starts with a period from the given moment to addMonth of it; the other fields
    // keep their defaults.
    ServiceBookServiceForm f;
    f.beginDate = now;
    f.endDate = ServiceLogic::addMonth(now);
    return f;
}

ServiceBookServiceForm ServiceBookServiceForm::edit(const BookServiceModel& item)
{
    ServiceBookServiceForm f;
    f.goodsId = item.GOODSID();
    f.goodsMode = int(item.GOODSMODE());
    f.goodsName = item.GOODSNAME();
    f.imageCount = int(item.IMAGECOUNT());
    // A begin time that cannot be read becomes the current time. The end falls back on the begin
    // date set just before, so these two lines must keep their order.
    f.beginDate = Fmt::tryLongToDate(item.BEGINTIME()).value_or(QDateTime::currentDateTime());
    f.endDate = Fmt::tryLongToDate(item.ENDTIME()).value_or(ServiceLogic::addMonth(f.beginDate));
    // The price takes the same floatFixed form as in applyGoods, so a stored price and one taken
    // from a chosen item look alike in the field.
    f.priceText = ServiceLogic::floatFixed(item.PRICE());
    f.serviceQtyText = Fmt::zi(Json(item.SERVICEQTY()));
    f.limitQtyText = Fmt::zi(Json(item.LIMITQTY()));
    f.remarkText = item.REMARK();
    return f;
}

// Compares the number, not the text, so "0" and "0.00" both count as zero.
bool ServiceBookServiceForm::priceIsZero() const
{
    return J::dbl(Json(priceText)) == 0;
}

// Takes over the chosen item's identity, price, kind and image count, replacing a price already
// typed. Dates, quantities and remark stay as they are. Both errors go because the goods and the
// price have just been filled in again.
void ServiceBookServiceForm::applyGoods(const GoodsModel& goods)
{
    goodsId = goods.ID();
    goodsName = goods.NAME();
    priceText = ServiceLogic::floatFixed(goods.PRICE());
    goodsMode = int(goods.GOODSMODE());
    imageCount = int(goods.integer(u"IMAGECOUNT"_s));
    goodsError.reset();
    priceError.reset();
}

ServiceRequests::BookServiceFields ServiceBookServiceForm::fields() const
{
    // The values are matched by position to BookServiceFields. The first five are all texts there,
    // so a swapped pair would still compile and send, say, the price as a quantity.
    return {goodsId, remarkText, serviceQtyText, priceText, limitQtyText, beginDate, endDate};
}

// ---- the form view -------------------------------------------------------------------------------

ServiceBookServiceFormView::ServiceBookServiceFormView(ServiceBookServiceForm* form, std::function<void()> onChanged,
                                                       QWidget* parent)
    : QWidget(parent), form_(form), onChanged_(std::move(onChanged))
{
    // The view edits the caller's form through the pointer and keeps no copy, so the form must
    // outlive the view.
    setObjectName(u"add-book-service-form-content"_s);
    if (!chooseGoods)
        chooseGoods = [](QWidget* origin) -> QCoro::Task<std::optional<GoodsModel>> {
            QCoro::Task<PageResultValue> picking =
                AppNavigator::pushAdaptive(new ChooseGoodsPage(-1), PresentKind::largeDialog, true, origin);
            const PageResultValue picked = co_await std::move(picking);
            // A page closed without a choice returns something that is not a GoodsModel. That
            // becomes nullopt, and pickGoods then leaves the form untouched.
            if (!picked.canConvert<GoodsModel>())
                co_return std::nullopt;
            co_return picked.value<GoodsModel>();
        };
    // refresh writes to the banner and the rows without null tests, so they have to be built
    // first.
    setupContent();
    refresh();
}

void ServiceBookServiceFormView::setupContent()
{
    banner_ = new ServiceGoodsBanner(form_->goodsId, form_->imageCount);
    auto* bannerCard = new SectionCard({});
    bannerCard->setObjectName(u"book-service-banner-card"_s);
    bannerCard->addChild(banner_);
    bannerCard_ = bannerCard;

    // The goods row gets a host of its own because makeGoodsRow replaces it later. The host keeps
    // the place above the price row, where a row added to the card again would land below it.
    goodsHost_ = new QWidget;
    column({}, Gap::none, Inset::none, goodsHost_);
    makeGoodsRow();
    priceRow_ =
        new FormInputRow(L10n::text(u"预约价格"_s, u"預約價格"_s, u"Appointment price"_s),
                         {.hint = L10n::text(u"请输入预约价格"_s, u"請輸入預約價格"_s, u"Enter the booking price"_s),
                          .keyboardType = KeyboardType::decimal,
                          .inputFormat = InputFormat::decimal,
                          .onChanged =
                              [this](const QString& text) {
                                  // Typing clears the price error in the form and on the field
                                  // together. If only the field were cleared, the next refresh
                                  // would bring the old message back.
                                  form_->priceText = text;
                                  form_->clearPriceError();
                                  priceRow_->field()->setErrorText(QString());
                                  if (onChanged_)
                                      onChanged_();
                              },
                          .required = true,
                          .textAlign = Qt::AlignRight,
                          .numberRule = kPriceRule});
    priceRow_->setObjectName(u"book-service-price"_s);
    priceRow_->field()->setText(form_->priceText);
    auto* item = new SectionCard({.title = L10n::text(u"预约项目"_s, u"預約項目"_s, u"Appointment item"_s)});
    item->addChild(goodsHost_);
    item->addChild(priceRow_);

    beginRow_ = new FormSelectRow(L10n::text(u"开始日期"_s, u"開始日期"_s, u"Start date"_s), QString(),
                                  {.onTap = [this] { launchDetached([this] { return pickDate(false); }); }});
    beginRow_->setObjectName(u"book-service-begin"_s);
    endRow_ = new FormSelectRow(L10n::text(u"截止日期"_s, u"結束日期"_s, u"End date"_s), QString(),
                                {.onTap = [this] { launchDetached([this] { return pickDate(true); }); }});
    endRow_->setObjectName(u"book-service-end"_s);
    auto* period = new SectionCard({.title = L10n::text(u"预约期限"_s, u"預約期限"_s, u"Booking period"_s)});
    period->addChild(beginRow_);
    period->addChild(endRow_);

    // Builds both quantity rows. The member pointer says which form text a row reads and writes;
    // the handler captures it by value because it runs long after this call has returned.
    auto quantity = [this](const QString& label, const QString& hint, QString ServiceBookServiceForm::*text) {
        auto* r = new FormInputRow(label,
                                   {.hint = hint,
                                    .keyboardType = KeyboardType::number,
                                    .inputFormat = InputFormat::integer,
                                    .onChanged =
                                        [this, text](const QString& t) {
                                            form_->*text = t;
                                            if (onChanged_)
                                                onChanged_();
                                        },
                                    .textAlign = Qt::AlignRight});
        r->field()->setText(form_->*text);
        return r;
    };
    serviceQtyRow_ = quantity(L10n::text(u"预定数量"_s, u"預定數量"_s, u"Reserved quantity"_s),
                              L10n::text(u"请输入预定数量"_s, u"請輸入預定數量"_s, u"Enter a reserved quantity"_s),
                              &ServiceBookServiceForm::serviceQtyText);
    serviceQtyRow_->setObjectName(u"book-service-service-qty"_s);
    limitQtyRow_ = quantity(L10n::text(u"限定数量"_s, u"限定數量"_s, u"Quantity limit"_s),
                            L10n::text(u"请输入限定数量"_s, u"請輸入限定數量"_s, u"Enter a quantity limit"_s),
                            &ServiceBookServiceForm::limitQtyText);
    limitQtyRow_->setObjectName(u"book-service-limit-qty"_s);
    auto* quantities = new SectionCard({.title = L10n::text(u"预约数量"_s, u"預約數量"_s, u"Booking quantities"_s)});
    quantities->setObjectName(u"book-service-quantities"_s);
    quantities->addChild(serviceQtyRow_);
    quantities->addChild(limitQtyRow_);

    remarkRow_ = new FormTextAreaRow(L10n::text(u"备注说明"_s, u"備註說明"_s, u"Remarks"_s),
                                     L10n::text(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter remarks"_s), 3);
    remarkRow_->setObjectName(u"book-service-remark"_s);
    remarkRow_->field()->setText(form_->remarkText);
    // The remark goes into the form without calling onChanged_, unlike the price, the quantities
    // and the pickers.
    connect(remarkRow_->field(), &AppTextField::textChanged, this, [this](const QString& t) { form_->remarkText = t; });
    auto* notes = new SectionCard({.title = L10n::text(u"备注说明"_s, u"備註說明"_s, u"Notes"_s)});
    notes->addChild(remarkRow_);

    // The order matters: layoutSections finds the quantities section by its index, 2.
    sections_ = {item, period, quantities, notes};
    auto* host = new QWidget;
    gridHost_ = new QVBoxLayout(host);
    gridHost_->setContentsMargins(marginsOf(Inset::none));
    column({bannerCard_, host}, Gap::section, Inset::none, this);
    // layoutSections reads this flag, so it is set first. The refresh that follows in the
    // constructor then finds the same value and does not lay out again.
    quantitiesShown_ = form_->goodsMode == 0;
    layoutSections();
}

// Deletes the goods row and builds one with the title of the current kind. The title is kept in
// goodsTitle_, where refresh compares it to see whether another new row is needed.
void ServiceBookServiceFormView::makeGoodsRow()
{
    // The row's label names what is booked, a goods item or a service; a new kind makes a new row.
    goodsTitle_ = form_->goodsMode != 0 ? L10n::text(u"预约服务"_s, u"預約服務"_s, u"Bookable service"_s)
                                        : L10n::text(u"预约商品"_s, u"預約商品"_s, u"Bookable product"_s);
    // Focus is read before the old row is deleted and handed to the new one, so a keyboard user
    // keeps their place. On the first call there is no row yet, and deleting null does nothing.
    const bool focused = goodsRow_ && goodsRow_->hasFocus();
    delete goodsRow_;
    goodsRow_ = new FormSelectRow(goodsTitle_, form_->goodsName.value_or(QString()),
                                  {.placeholder = goodsPlaceholder(),
                                   .onTap = [this] { launchDetached([this] { return pickGoods(); }); },
                                   .required = true,
                                   .leading = AppImages::image(u"g购物车"_s, {.width = 24, .height = 24})});
    goodsRow_->setObjectName(u"book-service-goods"_s);
    goodsHost_->layout()->addWidget(goodsRow_);
    if (focused)
        goodsRow_->setFocus();
}

// Builds the grid from scratch for the current window class and kind of goods. The section cards
// are kept and moved from the old grid to the new one, so what was typed in them survives.
void ServiceBookServiceFormView::layoutSections()
{
    // A hidden tile would still take its place in the grid, so the grid is laid out again with
    // the sections that stand.
    wideGrid_ = WindowClass::of(this) >= WindowClass::expanded;
    if (grid_) {
        // Deleting a widget deletes its children, so the sections are taken out of the old grid
        // before it goes.
        for (SectionCard* s : sections_)
            s->setParent(nullptr);
        delete grid_;
    }
    const bool wide = wideGrid_;
    // Outside the wide layout the minimum tile width of 1e6 is larger than any window, so the
    // sections can only stand below one another.
    grid_ = new AdaptiveGrid({.minTileWidth = wide ? kWideTile : 1e6,
                              .spacing = double(spacingOf(Gap::section, this)),
                              .runSpacing = double(spacingOf(Gap::section, this))});
    for (SectionCard* s : sections_) {
        const bool shown = s != sections_.at(2) || quantitiesShown_;
        if (shown)
            grid_->addTile(s);
        // setParent hides a widget, so a section moved to the new grid has to be shown again
        // explicitly.
        s->setVisible(shown);
    }
    gridHost_->addWidget(grid_);
}

void ServiceBookServiceFormView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The grid is rebuilt only when the width crosses into or out of the expanded class; other
    // resizes keep it.
    if ((WindowClass::of(this) >= WindowClass::expanded) != wideGrid_)
        layoutSections();
}

// Copies the form into the widgets. Whoever changes the form from outside the inputs, for instance
// by setting goodsError or priceError, has to call this for the change to show.
void ServiceBookServiceFormView::refresh()
{
    banner_->setGoods(form_->goodsId, form_->imageCount);
    bannerCard_->setAccessibleName(L10n::text(u"预约项目图片："_s, u"預約項目圖片："_s, u"Bookable service images: "_s)
                                   + form_->goodsName.value_or(goodsPlaceholder()));
    const QString title = form_->goodsMode != 0 ? L10n::text(u"预约服务"_s, u"預約服務"_s, u"Bookable service"_s)
                                                : L10n::text(u"预约商品"_s, u"預約商品"_s, u"Bookable product"_s);
    // The row is replaced only when the kind changed. Going from goods mode 0 to 1, for example,
    // the title becomes "Bookable service", a new row is made, and further down the quantities
    // section leaves the grid.
    if (title != goodsTitle_)
        makeGoodsRow();
    goodsRow_->setValue(form_->goodsName.value_or(QString()));
    goodsRow_->setErrorText(form_->goodsError.value_or(QString()));
    // A screen reader hears the error when there is one, and otherwise that the field is required.
    goodsRow_->setAccessibleDescription(form_->goodsError.value_or(L10n::text(u"必填"_s, u"必填"_s, u"Required"_s)));
    // An equal text is not set again, so a refresh does not rewrite a field the user may be
    // editing.
    if (priceRow_->field()->text() != form_->priceText)
        priceRow_->field()->setText(form_->priceText);
    priceRow_->field()->setErrorText(form_->priceError.value_or(QString()));
    beginRow_->setValue(Fmt::dateToDateStr(form_->beginDate));
    endRow_->setValue(Fmt::dateToDateStr(form_->endDate));
    // Goods mode 0 is the only one with quantities on screen. Hiding the section does not clear
    // their texts, and fields() still returns them.
    const bool quantities = form_->goodsMode == 0;
    if (quantities != quantitiesShown_) {
        quantitiesShown_ = quantities;
        layoutSections();
    }
}

// The inputs from top to bottom, with the quantity editors only while their section is shown.
// Fetch the list again after a change of kind: makeGoodsRow deletes the goods row that an earlier
// list points to.
QList<QWidget*> ServiceBookServiceFormView::focusChain() const
{
    QList<QWidget*> chain{goodsRow_, priceRow_->field()->editor(), beginRow_, endRow_};
    if (quantitiesShown_)
        chain << serviceQtyRow_->field()->editor() << limitQtyRow_->field()->editor();
    chain << remarkRow_->field()->editor();
    return chain;
}

QCoro::Task<void> ServiceBookServiceFormView::pickGoods()
{
    // The view may be destroyed while the chooser is open. The guarded pointer shows this after
    // the wait, and it must be tested before any member is touched.
    QPointer<ServiceBookServiceFormView> self = this;
    QCoro::Task<std::optional<GoodsModel>> picking = chooseGoods(this);
    const std::optional<GoodsModel> goods = co_await std::move(picking);
    if (!self || !goods)
        co_return;
    form_->applyGoods(*goods);
    // The refresh comes before the callback, so the listener finds the widgets already matching
    // the form.
    refresh();
    if (onChanged_)
        onChanged_();
}

// Asks for one end of the period: the end date when the flag is true, otherwise the begin date.
// The sheet gets both dates and the opposite flag, and only the chosen date is replaced. A
// cancelled sheet changes nothing.
QCoro::Task<void> ServiceBookServiceFormView::pickDate(bool end)
{
    QPointer<ServiceBookServiceFormView> self = this;
    QCoro::Task<std::optional<QDateTime>> asking = showRangeDateSheet(this, !end, form_->beginDate, form_->endDate);
    const std::optional<QDateTime> picked = co_await std::move(asking);
    if (!self || !picked)
        co_return;
    (end ? form_->endDate : form_->beginDate) = *picked;
    refresh();
    if (onChanged_)
        onChanged_();
}

// ---- the item row ---------------------------------------------------------------------------------

ServiceBookServiceCell::ServiceBookServiceCell(BookServiceModel item, std::function<void()> onTap, bool selected,
                                               QWidget* parent)
    : ThemeFollower(std::move(onTap), {.keys = true}, parent), item_(std::move(item)), selected_(selected)
{
    setObjectName(u"book-service-row-"_s + item_.BILLID());
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    const QString name = item_.GOODSNAME();
    const QString goodsId = item_.GOODSID();
    const int count = int(item_.IMAGECOUNT());
    // Opening the images starts from a click that may come late, so the handler checks that the
    // row still exists and uses its own copies of the ID and count.
    QPointer<ServiceBookServiceCell> self = this;
    auto* thumb = ReportImage::goods(
        goodsId,
        [self, goodsId, count] {
            if (self)
                launchDetached([self, goodsId, count] {
                    return PhotoBrowser::show(self, MarketingA::goodsImageUrls(goodsId, count));
                });
        },
        item_.GOODSMODE() != 0, kThumb, AppTheme::of(this).components.chipRadius);
    thumb->setObjectName(u"book-service-thumb"_s);
    // The name is put into each language's sentence separately, because it stands in the middle in
    // Chinese and at the end in English.
    thumb->setToolTip(
        L10n::text(u"查看"_s + name + u"图片"_s, u"查看"_s + name + u"圖片"_s, u"View images for "_s + name));
    title_ = new QLabel(name);
    title_->setWordWrap(true);
    date_ = new QLabel(item_.DATESTR());
    date_->setWordWrap(true);
    remark_ = new QLabel(item_.REMARK());
    remark_->setWordWrap(true);
    remark_->setVisible(!item_.REMARK().isEmpty());
    // Both labels get the same price text from applyTheme: price_ stands beside the lines,
    // priceBelow_ under them, and arrange shows one of the two.
    price_ = new QLabel;
    price_->setObjectName(u"book-service-price-label"_s);
    priceBelow_ = new QLabel;
    priceBelow_->setObjectName(u"book-service-price-below"_s);
    auto* arrow = new FormArrow;
    auto* lines = column({title_, date_, remark_, priceBelow_}, Gap::hair);
    row({part(thumb, 0, Qt::AlignTop), part(lines, 1), price_, arrow}, Gap::card, Inset::row, this);
    // The whole row is spoken as one sentence: name, dates, price and, if there is one, the
    // remark. The price is narrowed to single precision before it is formatted.
    QString spoken = name + L10n::text(u"，预约日期 "_s, u"，預約日期 "_s, u", booking dates "_s) + item_.DATESTR()
        + L10n::text(u"，"_s, u"，"_s, u", "_s)
        + A11yFormat::money(Json(double(float(item_.PRICE()))), L10n::current());
    if (!item_.REMARK().isEmpty())
        spoken += L10n::text(u"，备注 "_s, u"，備註 "_s, u", remark "_s) + item_.REMARK();
    setAccessibleName(spoken);
    applyTheme();
    // The row starts in the narrow arrangement, with the price under the lines. The flag has to
    // agree with what is shown, so that arrange notices the change when the first resize turns out
    // to be wide.
    narrow_ = true;
    price_->hide();
}

// Every language's text must contain the full-width-independent sign "¥", because applyTheme
// splits the label there to colour the amount.
QString ServiceBookServiceCell::priceLabel(double price)
{
    return L10n::text(u"预约价:¥"_s, u"預約價：¥"_s, u"Booking price: ¥"_s) + ServiceLogic::floatFixed(price);
}

void ServiceBookServiceCell::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(title_, t, t.textTheme.titleSmall, t.scheme.onSurface);
    UiText::apply(date_, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
    UiText::apply(remark_, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
    // The "¥" and amount in the red role, the words before it plain.
    const QString full = priceLabel(item_.PRICE());
    // In "Booking price: ¥…" the sign is at index 15: the 15 characters before it stay plain, and
    // the sign with the amount goes into the coloured part.
    const qsizetype at = full.indexOf(u'¥');
    const QColor red = t.semanticColors ? t.semanticColors->money : t.scheme.error;
    const QString html = full.left(at).toHtmlEscaped() + u"<span style=\"color:"_s + red.name() + u"\">"_s
        + full.mid(at).toHtmlEscaped() + u"</span>"_s;
    for (QLabel* l : {price_, priceBelow_}) {
        l->setTextFormat(Qt::RichText);
        l->setText(html);
        UiText::apply(l, t, t.textTheme.bodyMedium, t.scheme.onSurface);
    }
    update();
}

// The price moves below the lines when the row is under 400 wide or the text scale is at least
// 1.5. At scale 1.0 a width of 399 is narrow and 400 is not; at scale 1.5 even 600 is narrow.
void ServiceBookServiceCell::arrange()
{
    const bool narrow = width() < 400 || UiText::scale() >= 1.5;
    // Compared before narrow_ is overwritten, as the old value is gone afterwards.
    const bool changed = narrow != narrow_;
    narrow_ = narrow;
    price_->setVisible(!narrow_);
    priceBelow_->setVisible(narrow_);
    // The price line under the title makes the row taller: the list measures it again.
    if (changed)
        updateGeometry();
}

void ServiceBookServiceCell::resizeEvent(QResizeEvent* event)
{
    TapArea::resizeEvent(event);
    arrange();
}

void ServiceBookServiceCell::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = selected_ ? t.scheme.secondaryContainer : t.scheme.surface;
    if (isClassicUi(t)) {
        p.fillRect(rect(), fill);
        p.fillRect(QRectF(0, height() - t.components.dividerThickness, width(), t.components.dividerThickness),
                   t.components.dividerColor);
    } else {
        p.setPen(Qt::NoPen);
        // The plain surface colour in fill serves only the classic look; an unselected rounded
        // card uses the low container colour instead.
        p.setBrush(selected_ ? fill : t.scheme.surfaceContainerLow);
        p.drawRoundedRect(QRectF(rect()), t.components.cardRadius, t.components.cardRadius);
    }
    // The focus ring is drawn last, over either look. Its rectangle is drawn in by 1 because half
    // of the pen's width of 2 falls outside the path and would be cut off at the widget's edge.
    if (hasFocus()) {
        p.setPen(QPen(t.scheme.primary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), t.components.cardRadius, t.components.cardRadius);
    }
}
