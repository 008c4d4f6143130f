// The three custom report filters. Dates are not checked against each other; texts come back as
// typed; the shop choice is the session's, so it outlives a page closed without confirming.
#include "features/reports/report_filter_pages.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/switches.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/app_tokens.h"
#include "core/utils/fmt.h"
#include "features/common/filter_page_kit.h"
#include "features/reports/widgets/report_panels.h"
#include "features/reports/widgets/report_tone.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

QString startTitle()
{
    return L10n::text(u"起始日期"_s, u"起始日期"_s, u"Start date"_s);
}
QString endTitle()
{
    return L10n::text(u"截止日期"_s, u"截止日期"_s, u"End date"_s);
}
QString shopsTitle()
{
    return L10n::text(u"选择店铺"_s, u"選擇店鋪"_s, u"Select shops"_s);
}

} // namespace

// ---- sales analysis --------------------------------------------------------------------------

SPXSFXFilterDateShopPage::SPXSFXFilterDateShopPage(QDateTime begin, QDateTime end, QWidget* parent)
    : AppPage(parent), beginDate_(std::move(begin)), endDate_(std::move(end))
{
    setObjectName(u"SPXSFXFilterDateShopPage"_s);
    // The shops are read before the rows are built, because setupContent puts shopShown_ into the
    // new shop row.
    readShops();
    setupContent();
}

// Runs once from the constructor, when there is no shop row to update yet, and again after each
// confirmed shop choice, when the existing row takes the new text. The ids kept here are what
// result() returns; the shown text is only for display.
void SPXSFXFilterDateShopPage::readShops()
{
    const FilterPageKit::Shops shops = FilterPageKit::chosenShops();
    shopIds_ = shops.ids;
    shopShown_ = shops.shown;
    if (shopRow_)
        shopRow_->setValue(shopShown_);
}

// Builds three titled cards for dates, shops and goods and hands them to the shared filter frame
// together with the confirm action. The rows are kept in members so that the pickers can rewrite
// their values later without rebuilding the page.
void SPXSFXFilterDateShopPage::setupContent()
{
    const S& s = L10n::current();
    beginRow_ = new FormSelectRow(startTitle(), Fmt::displayDate(beginDate_, s),
                                  {.onTap = FilterPageKit::tapStarts(this, [this] { return pickDate(true); })});
    beginRow_->setObjectName(u"spxsfxFilterBegin"_s);
    endRow_ = new FormSelectRow(endTitle(), Fmt::displayDate(endDate_, s),
                                {.onTap = FilterPageKit::tapStarts(this, [this] { return pickDate(false); })});
    endRow_->setObjectName(u"spxsfxFilterEnd"_s);
    shopRow_ =
        new FormSelectRow(shopsTitle(), shopShown_,
                          {.onTap = FilterPageKit::tapStarts(this, [this] { return pickShops(); }), .arrow = true});
    shopRow_->setObjectName(u"spxsfxFilterShops"_s);
    QPointer<SPXSFXFilterDateShopPage> self = this;
    // Submitting the text from the keyboard confirms the whole filter, just as the confirm button
    // does, so dates and shops chosen so far go along with it.
    goods_ = new AppTextField({.hint = L10n::text(u"商品编码或名称"_s, u"商品編碼或名稱"_s, u"Product code or name"_s),
                               .onSubmitted =
                                   [self](const QString&) {
                                       if (self)
                                           self->confirm();
                                   },
                               .textInputAction = InputAction::search});
    goods_->setObjectName(u"spxsfxFilterGoods"_s);
    auto* goodsRow = new FormRow(goods_, {.minHeight = 0, .padding = PageLayout::marginsOf(Inset::row, this)});

    const auto section = [](const QString& title, QList<QWidget*> rows) {
        auto* card = new SectionCard({.title = title});
        for (QWidget* r : rows)
            card->addChild(r);
        return card;
    };
    SectionCard* dates = section(L10n::text(u"日期范围"_s, u"日期範圍"_s, u"Date range"_s), {beginRow_, endRow_});
    SectionCard* shops = section(L10n::text(u"门店"_s, u"門店"_s, u"Stores"_s), {shopRow_});
    SectionCard* goods = section(L10n::text(u"商品信息"_s, u"商品信息"_s, u"Product information"_s), {goodsRow});
    // The stretch takes up the spare height, so the cards stay together at the top of a tall page.
    QWidget* content =
        PageLayout::column({dates, shops, goods, PageLayout::stretch(), PageLayout::space(Gap::section)}, Gap::snug);
    FilterPageKit::frame(
        this, content, [this] { confirm(); }, u"spxsfxFilterConfirm"_s);
}

// Serves both date rows, with begin telling which end is being picked. Only the row's text is set
// here; result() reads beginDate_ and endDate_, the two members handed to pickRangeEnd.
QCoro::Task<void> SPXSFXFilterDateShopPage::pickDate(bool begin)
{
    // The page can be closed while the date picker is open, so the weak pointer is taken before
    // the wait and tested after it, before a row is touched. A cancelled picker gives no date and
    // leaves the row as it was.
    QPointer<SPXSFXFilterDateShopPage> self = this;
    QCoro::Task<std::optional<QDateTime>> asking = pickRangeEnd(this, begin, beginDate_, endDate_);
    const std::optional<QDateTime> picked = co_await std::move(asking);
    if (self && picked)
        (begin ? beginRow_ : endRow_)->setValue(Fmt::displayDate(*picked, L10n::current()));
}

QCoro::Task<void> SPXSFXFilterDateShopPage::pickShops()
{
    QPointer<SPXSFXFilterDateShopPage> self = this;
    // The order of the two tests matters: self is looked at only after the wait has ended, since
    // the page may have been destroyed meanwhile. If the choice was not confirmed, the shops are
    // not read again.
    if (co_await FilterPageKit::pickShops(this) && self)
        readShops();
}

SPXSFXFilterResult SPXSFXFilterDateShopPage::result() const
{
    return {beginDate_, endDate_, shopIds_, goods_->text()};
}

// Pops the page with the result wrapped in a QVariant, so the opener has to ask for exactly
// SPXSFXFilterResult to get it back.
void SPXSFXFilterDateShopPage::confirm()
{
    AppNavigator::pop(this, QVariant::fromValue(result()));
}

// ---- checkout --------------------------------------------------------------------------------

SYJZTJFilterPage::SYJZTJFilterPage(QDateTime begin, QDateTime end, QWidget* parent)
    : AppPage(parent), beginDate_(std::move(begin)), endDate_(std::move(end))
{
    setObjectName(u"SYJZTJFilterPage"_s);
    readShops();
    setupContent();
}

// Keeps two texts for the shops: the shown one goes on the label and the names become its
// accessible name. Both have to be replaced together, or a screen reader would announce the
// earlier choice.
void SYJZTJFilterPage::readShops()
{
    const FilterPageKit::Shops shops = FilterPageKit::chosenShops();
    shopIds_ = shops.ids;
    shopShown_ = shops.shown;
    shopNames_ = shops.names;
    if (shopValue_) {
        shopValue_->setText(shopShown_);
        shopValue_->setAccessibleName(shopNames_);
    }
}

void SYJZTJFilterPage::setupContent()
{
    const auto light = ReportToneStyle::of(16, ReportTone::light);
    // Builds one date row and hands its value label back through the reference parameter, which is
    // how beginValue_ and endValue_ get set for pickDate to rewrite. The outer lambda may capture
    // by reference because it is used only within this function; the tap handler outlives it and
    // so copies begin.
    auto dateRow = [&](const QString& title, const QDateTime& date, bool begin, QLabel*& value) {
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(AppTokens::filterRowPadding());
        row->setSpacing(AppTokens::filterValueGap());
        row->addWidget(ReportsBFilterValueRow::label(title));
        row->addStretch(1);
        value = UiText::label(Fmt::dateToDateStr(date), AppTheme::of(this), ReportToneStyle::resolve(this, light));
        row->addWidget(value);
        auto* r = new ReportsBFilterRow(
            content, FilterPageKit::tapStarts(this, [this, begin] { return pickDate(begin); }), true);
        r->setObjectName(begin ? u"syjztjFilterBegin"_s : u"syjztjFilterEnd"_s);
        r->setMinimumHeight(48);
        return r;
    };
    auto* beginRow = dateRow(startTitle(), beginDate_, true, beginValue_);
    auto* endRow = dateRow(endTitle(), endDate_, false, endValue_);

    auto* shopContent = new QWidget;
    auto* shopLine = new QHBoxLayout(shopContent);
    shopLine->setContentsMargins(AppTokens::filterRowPadding());
    shopLine->setSpacing(0);
    shopLine->addWidget(ReportsBFilterValueRow::label(shopsTitle()));
    shopLine->addSpacing(AppTokens::filterNamesGap());
    shopValue_ = UiText::label(shopShown_, AppTheme::of(this), ReportToneStyle::resolve(this, light));
    shopValue_->setAccessibleName(shopNames_);
    shopValue_->setObjectName(u"syjztjFilterShopNames"_s);
    // This is a minimum, not a fixed height: together with word wrap it lets a long list of shops
    // run over several lines and make the row taller.
    shopValue_->setMinimumHeight(25);
    shopValue_->setWordWrap(true);
    shopLine->addWidget(shopValue_, 1);
    auto* shopRow =
        new ReportsBFilterRow(shopContent, FilterPageKit::tapStarts(this, [this] { return pickShops(); }), true);
    shopRow->setObjectName(u"syjztjFilterShops"_s);
    shopRow->setMinimumHeight(48);

    const QString negative = L10n::text(u"负数单据"_s, u"負數單據"_s, u"Negative bills"_s);
    auto* backContent = new QWidget;
    auto* backLine = new QHBoxLayout(backContent);
    backLine->setContentsMargins(AppTokens::filterRowPadding());
    backLine->addWidget(ReportsBFilterValueRow::label(negative), 0, Qt::AlignVCenter);
    backLine->addStretch(1);
    // The switch starts off each time the page is built, because the constructor receives only the
    // dates and no earlier choice for negative bills. Each change goes straight to isBack_, which
    // result() returns.
    auto* toggle = new SevenSwitch({.value = false,
                                    .onChanged = [this](bool on) { isBack_ = on; },
                                    .width = 60,
                                    .height = 30,
                                    .semanticLabel = negative});
    toggle->setObjectName(u"syjztjFilterNegative"_s);
    backLine->addWidget(toggle);
    // The row gets an empty tap handler, so only the switch itself reacts and not the space around
    // it.
    auto* backRow = new ReportsBFilterRow(backContent, {}, false);

    QWidget* content = PageLayout::column({beginRow, endRow, shopRow, backRow, PageLayout::stretch()});
    FilterPageKit::frame(
        this, content, [this] { confirm(); }, u"syjztjFilterConfirm"_s);
}

// Works like the date picking of the sales analysis filter, but writes to a plain label and
// formats with dateToDateStr, the same format the label was built with. Using another one here
// would make the date change its look after the first pick.
QCoro::Task<void> SYJZTJFilterPage::pickDate(bool begin)
{
    QPointer<SYJZTJFilterPage> self = this;
    QCoro::Task<std::optional<QDateTime>> asking = pickRangeEnd(this, begin, beginDate_, endDate_);
    const std::optional<QDateTime> picked = co_await std::move(asking);
    if (self && picked)
        (begin ? beginValue_ : endValue_)->setText(Fmt::dateToDateStr(*picked));
}

QCoro::Task<void> SYJZTJFilterPage::pickShops()
{
    QPointer<SYJZTJFilterPage> self = this;
    // Reading the shops again refreshes the ids for the result as well as the label, so what is
    // shown and what is returned stay in step.
    if (co_await FilterPageKit::pickShops(this) && self)
        readShops();
}

// Carries the negative bills flag where the other two filters carry typed text.
SYJZTJFilterResult SYJZTJFilterPage::result() const
{
    return {beginDate_, endDate_, shopIds_, isBack_};
}

void SYJZTJFilterPage::confirm()
{
    AppNavigator::pop(this, QVariant::fromValue(result()));
}

// ---- service usage ---------------------------------------------------------------------------

JCXHReportFilterPage::JCXHReportFilterPage(QDateTime begin, QDateTime end, QWidget* parent) : AppPage(parent)
{
    setObjectName(u"JCXHReportFilterPage"_s);
    QPointer<JCXHReportFilterPage> self = this;
    // Leaves the dates, shops and text fields to ReportsAFilterBody, so this page keeps no copy of
    // them and only receives the final values. The texts come back in the order in which the
    // fields are listed here: entry 0 is the product and entry 1 the member. Swapping the fields
    // without swapping the two value() calls would search products by member. A missing entry
    // becomes an empty text.
    body_ = new ReportsAFilterBody(
        std::move(begin), std::move(end),
        {{L10n::text(u"商品信息"_s, u"商品信息"_s, u"Product information"_s),
          L10n::text(u"商品编码或名称"_s, u"商品編碼或名稱"_s, u"Product code or name"_s)},
         {L10n::text(u"会员信息"_s, u"會員信息"_s, u"Member information"_s),
          L10n::text(u"会员编码或名称"_s, u"會員編碼或名稱"_s, u"Member code or name"_s)}},
        [self](const QDateTime& b, const QDateTime& e, const QString& shops, const QStringList& texts) {
            // The callback belongs to the body but acts on the page, so it checks that the page
            // still exists before popping it.
            if (self)
                AppNavigator::pop(self,
                                  QVariant::fromValue(JCXHFilterResult{b, e, shops, texts.value(0), texts.value(1)}));
        });
    // The page itself is the host of this column, with neither gap nor inset, so the body fills it
    // edge to edge.
    PageLayout::column({body_}, Gap::none, Inset::none, this);
}
