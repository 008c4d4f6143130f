/*
 * Lets the user pick a date range and a set of shops, and hands both back as one result. The
 * constructor reads the session's chosen shops first and builds the rows second, because the shop
 * row is created with the text read in that first step. Tapping a row starts a coroutine that
 * opens a picker, and once it finishes the stored value, the visible row and the spoken
 * description are updated together. Nothing leaves the page until confirm pops it with the result.
 * A static initializer also registers the page as the date and shop filter opened from a report
 * query.
 */
#include "features/common/filter_date_shop_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/report/report_query.h"
#include "core/session/session.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/a11y/activation_keys.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/theme_follower.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/fmt.h"
#include "features/common/filter_page_kit.h"

#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// The report pages' custom filter: this page as a side sheet on the query's range.
QCoro::Task<std::optional<ReportOtherResult>> openDateShop(QWidget* context, ReportQuery query)
{
    // The query is taken by value, so the coroutine frame holds its own copy and does not depend
    // on the caller's reference across the wait.
    auto* page = new FilterDateShopPage(query.begin(), query.end());
    const PageResultValue picked = co_await AppNavigator::pushAdaptive(page, PresentKind::side, true, context);
    // Only confirm pops a FilterDateShopResult. Any other way out fails this check and gives
    // nullopt, which the caller can tell apart from a confirmed range.
    if (!picked.canConvert<FilterDateShopResult>() || !picked.isValid())
        co_return std::nullopt;
    const auto result = picked.value<FilterDateShopResult>();
    co_return ReportOtherResult{result.begin, result.end, result.shopIds, JsonMap()};
}

// Registration happens as a side effect of initializing this constant when the program loads. The
// value itself is not read here, hence maybe_unused.
[[maybe_unused]] const bool kDateShopOpener = ReportOther::setDateShopOpener(
    [](QWidget* context, const ReportQuery& query) { return openDateShop(context, query); });

// The modern section header's small rounded tile: the section's glyph on the primary container.
class SectionIconTile : public QWidget
{
public:
    static constexpr int kTile = 32;
    static constexpr int kIcon = 20;

    explicit SectionIconTile(Glyph glyph) : glyph_(glyph)
    {
        setObjectName(u"filterSectionIcon"_s);
        setFixedSize(kTile, kTile);
        // Mouse events pass through the tile to whatever lies beneath it, as it is only
        // decoration.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& s = AppTheme::of(this).scheme;
        ShapePainter p(this);
        p.setBrush(ColorOps::orElse(s.primaryContainer, s.primary));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        // Centres the glyph: (32 - 20) / 2 leaves 6 on each side.
        const int at = (kTile - kIcon) / 2;
        p.drawPixmap(
            QRect(at, at, kIcon, kIcon),
            UiGlyphs::pixmap(glyph_, ColorOps::orElse(s.onPrimaryContainer, s.onPrimary), kIcon, devicePixelRatioF()));
    }
    bool event(QEvent* event) override
    {
        // The colours are looked up on each paint, so a repaint is enough to pick up a new theme.
        // The event still goes on to QWidget.
        if (isThemeChange(event))
            update();
        return QWidget::event(event);
    }

private:
    Glyph glyph_;
};

// A modern row: an outlined field at least 72 high with its label over its value and the icon at
// the end (a calendar in a filled circle for the dates, an arrow for the shops). The focused one
// draws the input theme's focused outline.
class SelectionField : public ThemeFollower<QWidget>
{
public:
    static constexpr int kMinHeight = 72;
    static constexpr int kCircle = 36;
    static constexpr int kIcon = 20;

    SelectionField(const QString& label, const QString& value, bool date, std::function<void()> onTap)
        : date_(date), onTap_(std::move(onTap))
    {
        setObjectName(u"filterSelectionField"_s);
        setMinimumHeight(kMinHeight);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        label_ = new QLabel(label, this);
        label_->setObjectName(u"formRowLabel"_s);
        value_ = new QLabel(value, this);
        value_->setObjectName(u"formRowValue"_s);
        value_->setWordWrap(true);
        // Without this the labels would be the target of clicks and hover over the text. The field
        // handles the mouse for its whole area instead.
        for (QLabel* part : {label_, value_})
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* column = new QVBoxLayout(this);
        column->setSpacing(PageLayout::spacingOf(Gap::hair, this));
        column->addWidget(label_);
        column->addWidget(value_);
        // Has to stay after the labels and the layout are created, since applyTheme uses all
        // three.
        applyTheme();
    }

    void setValue(const QString& value) { value_->setText(value); }
    QString value() const { return value_->text(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        // Hover changes only the fill: the outline tells the focus alone.
        const ResolvedBorder border = AppInputBorder(t.scheme).resolve(hasFocus() ? int(InteractionState::focused) : 0);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double width = border.side.width;
        // A pen is drawn centred on its path, so the box shrinks by half the pen width to keep the
        // outline inside the widget. With a width of 2, each edge moves in by 1.
        const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        p.setBrush(hovered_ ? AppTokens::hoverOverlay(t.scheme) : QColor(Qt::transparent));
        p.setPen(QPen(border.side.color, width));
        p.drawRoundedRect(box, border.radius, border.radius);

        const QRect end = iconRect();
        if (date_) {
            p.setPen(Qt::NoPen);
            p.setBrush(ColorOps::orElse(t.scheme.primaryContainer, t.scheme.primary));
            p.drawEllipse(end);
        }
        const QColor ink =
            date_ ? ColorOps::orElse(t.scheme.onPrimaryContainer, t.scheme.onPrimary) : t.scheme.onSurfaceVariant;
        // QRect::center() rounds down for even sizes, and the + 1 makes up for it. In a 36 wide
        // circle starting at x = 0 the centre is 17, so the icon starts at 17 - 10 + 1 = 8 and
        // leaves 8 on both sides.
        const QRect icon(end.center().x() - kIcon / 2 + 1, end.center().y() - kIcon / 2 + 1, kIcon, kIcon);
        p.drawPixmap(icon,
                     UiGlyphs::pixmap(date_ ? Glyph::calendar : Glyph::chevronRight, ink, kIcon, devicePixelRatioF()));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The tap fires on release and only inside the field, so dragging out before letting go
        // cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
            onTap_();
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Gives keyboard users the same action as a click. Other keys go to QWidget so that they
        // are handled as usual.
        if (isActivationKey(event) && onTap_) {
            onTap_();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        // The outline depends on hasFocus(), so gaining or losing focus needs a repaint.
        update();
        QWidget::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        update();
        QWidget::focusOutEvent(event);
    }
    void enterEvent(QEnterEvent* event) override
    {
        hovered_ = true;
        update();
        QWidget::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        hovered_ = false;
        update();
        QWidget::leaveEvent(event);
    }

private:
    // The circle is placed from the right edge and centred vertically. At the minimum height of 72
    // its top is at (72 - 36) / 2 = 18. The dates fill this circle, while the shop row uses the
    // same area just to position its arrow.
    QRect iconRect() const
    {
        const int right = PageLayout::marginsOf(Inset::row, this).right();
        return QRect(width() - right - kCircle, (height() - kCircle) / 2, kCircle, kCircle);
    }
    void applyTheme()
    {
        const AppTheme& t = AppTheme::of(this);
        UiText::apply(label_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
        UiText::apply(value_, t, t.textTheme.bodyLarge, t.scheme.onSurface);
        QMargins m = PageLayout::marginsOf(Inset::card, this);
        // Widens the right margin by the circle and a gap, so that long wrapped values stay clear
        // of the icon painted there.
        m.setRight(m.right() + kCircle + PageLayout::spacingOf(Gap::item, this));
        layout()->setContentsMargins(m);
        update();
    }

    bool date_;
    std::function<void()> onTap_;
    QLabel* label_ = nullptr;
    QLabel* value_ = nullptr;
    bool hovered_ = false;
};

// A modern section: a card whose header shows the icon tile before the title, the rows 12 apart.
SectionCard* modernSection(Glyph glyph, const QString& title, const QList<QWidget*>& rows)
{
    auto* card = new SectionCard({});
    auto* titleLabel = new QLabel(title);
    titleLabel->setObjectName(u"filterSectionTitle"_s);
    A11y::heading(titleLabel);
    const AppTheme& t = AppTheme::of(card);
    UiText::apply(titleLabel, t, UiText::withWeight(t.textTheme.titleMedium, 600), t.scheme.onSurface);
    auto* header = PageLayout::row({new SectionIconTile(glyph), PageLayout::part(titleLabel, 1)}, Gap::item);
    QWidget* body = PageLayout::column({header}, Gap::card, Inset::card);
    for (QWidget* row : rows)
        body->layout()->addWidget(row);
    card->addChild(body);
    return card;
}

} // namespace

FilterDateShopPage::FilterDateShopPage(const QDateTime& begin, const QDateTime& end, QWidget* parent)
    : AppPage(parent), begin_(begin), end_(end)
{
    setObjectName(u"FilterDateShopPage"_s);
    readShops();
    setupContent();
}

QList<ShopModel> FilterDateShopPage::ensureChooseShops()
{
    Session& session = Session::instance();
    // With nothing chosen yet, the shop of the current login becomes the choice. It is written
    // back to the session, so later readers see the same list and not an empty one.
    if (session.chosenShops().isEmpty()) {
        const LoginModel login = session.loginModelOrEmpty();
        ShopModel shop;
        shop.setID(login.ShopID());
        shop.setNAME(login.ShopName());
        session.setChosenShops({shop});
    }
    return session.chosenShops();
}

QString FilterDateShopPage::shopIdsOf(const QList<ShopModel>& shops)
{
    QStringList quoted;
    for (const ShopModel& shop : shops) {
        const QString id = shop.ID();
        // A quote or comma inside an id would split or end the list on the server.
        if (!ReportQuery::isPlainShopId(id)) {
            qWarning().noquote() << u"shop id left out of the shop list: "_s + Json(id).encodeText();
            continue;
        }
        // Each id is wrapped in single quotes and the parts are joined by commas: A1 and B2 become
        // 'A1','B2'. An empty list, or one whose ids were all left out, gives an empty string.
        quoted << u'\'' + id + u'\'';
    }
    return quoted.join(u',');
}

void FilterDateShopPage::readShops()
{
    // Ids, names and display text come from one call, so the ids sent on confirm match the shops
    // shown and spoken.
    const FilterPageKit::Shops shops = FilterPageKit::chosenShops();
    shopIds_ = shops.ids;
    shopNames_ = shops.names;
    shopShown_ = shops.shown;
    // During construction this runs before the rows exist. setRowValue and describeRows both skip
    // a null row, so the same method serves the first read and later refreshes.
    setRowValue(shopRow_, shopShown_);
    describeRows();
}

QWidget* FilterDateShopPage::makeRow(const QString& label, const QString& value, bool date, std::function<void()> onTap)
{
    // The style decides the concrete row type, and callers hold it as a plain QWidget. A new row
    // type must also be handled in setRowValue, or its text will stop updating.
    if (UiStyleProbe::isClassic(this))
        return new FormSelectRow(label, value, {.onTap = std::move(onTap), .valueMaxLines = date ? 2 : 0});
    return new SelectionField(label, value, date, std::move(onTap));
}

void FilterDateShopPage::setRowValue(QWidget* row, const QString& value)
{
    // SelectionField has no Q_OBJECT macro, so qobject_cast cannot identify it and dynamic_cast is
    // used instead. Both casts give null for a null row, which makes the call a no-op.
    if (auto* plain = qobject_cast<FormSelectRow*>(row))
        plain->setValue(value);
    else if (auto* field = dynamic_cast<SelectionField*>(row))
        field->setValue(value);
}

QString FilterDateShopPage::displayDate(const QDateTime& date)
{
    // English shows a short form without the year, such as "Tue, Mar 5" for 5 March 2024. The full
    // date is still given to screen readers by describeRows.
    if (L10n::current().kind() == S::Kind::En)
        return QLocale(QLocale::English).toString(date.date(), u"ddd, MMM d"_s);
    return Fmt::dateToDateStr(date);
}

// The accessible names are built from the stored dates and shop names, not from the row text, so
// this must run again after any of those change.
void FilterDateShopPage::describeRows()
{
    // A screen reader hears each row as one button: its label with the whole date, or the shops.
    const auto dateRow = [](QWidget* row, const QString& label, const QDateTime& date) {
        if (!row)
            return;
        const bool english = L10n::current().kind() == S::Kind::En;
        const QLocale locale = english ? QLocale(QLocale::English) : QLocale(QLocale::Chinese);
        const QString full = locale.toString(date.date(), QLocale::LongFormat);
        row->setAccessibleName(english ? label + u": "_s + full : label + u"，"_s + full);
        row->setAccessibleDescription(
            L10n::text(u"双击打开日期选择器"_s, u"雙擊開啟日期選擇器"_s, u"Activate to choose a date."_s));
    };
    dateRow(beginRow_, L10n::text(u"起始日期"_s, u"開始日期"_s, u"Start date"_s), begin_);
    dateRow(endRow_, L10n::text(u"截止日期"_s, u"結束日期"_s, u"End date"_s), end_);
    if (shopRow_) {
        shopRow_->setAccessibleName(
            L10n::text(u"选择店铺，当前："_s, u"選擇店舖，目前："_s, u"Select shops. Current selection: "_s)
            + shopNames_);
        shopRow_->setAccessibleDescription(
            L10n::text(u"双击打开门店多选"_s, u"雙擊開啟門店多選"_s, u"Activate to select stores."_s));
    }
}

void FilterDateShopPage::setupContent()
{
    const QString dateTitle = L10n::text(u"日期范围"_s, u"日期範圍"_s, u"Date range"_s);
    const QString shopTitle = L10n::text(u"门店"_s, u"門店"_s, u"Stores"_s);
    // The callbacks return coroutine tasks, which tapStarts turns into the plain tap handlers that
    // makeRow expects.
    beginRow_ = makeRow(L10n::text(u"起始日期"_s, u"開始日期"_s, u"Start date"_s), displayDate(begin_), true,
                        FilterPageKit::tapStarts(this, [this] { return pickDate(true); }));
    beginRow_->setObjectName(u"filter-date-shop-begin"_s);
    endRow_ = makeRow(L10n::text(u"截止日期"_s, u"結束日期"_s, u"End date"_s), displayDate(end_), true,
                      FilterPageKit::tapStarts(this, [this] { return pickDate(false); }));
    endRow_->setObjectName(u"filter-date-shop-end"_s);
    shopRow_ = makeRow(L10n::text(u"选择店铺"_s, u"選擇店舖"_s, u"Select shops"_s), shopShown_, false,
                       FilterPageKit::tapStarts(this, [this] { return pickShops(); }));
    shopRow_->setObjectName(u"filter-date-shop-shops"_s);

    SectionCard* dates = nullptr;
    SectionCard* shops = nullptr;
    // Must follow the same style test as makeRow, so that classic rows sit in a FormSection and
    // modern ones directly in a card body.
    if (UiStyleProbe::isClassic(this)) {
        dates = new SectionCard({.title = dateTitle});
        dates->addChild(new FormSection({beginRow_, endRow_}, true));
        shops = new SectionCard({.title = shopTitle});
        shops->addChild(new FormSection({shopRow_}, true));
    } else {
        dates = modernSection(Glyph::calendar, dateTitle, {beginRow_, endRow_});
        shops = modernSection(Glyph::shop, shopTitle, {shopRow_});
    }
    dates->setObjectName(u"filter-date-shop-dates"_s);
    shops->setObjectName(u"filter-date-shop-stores"_s);
    // The call made from readShops came before the rows existed, so their accessible texts are
    // first set here.
    describeRows();
    QWidget* content = PageLayout::column(
        {PageLayout::space(Gap::card), dates, shops, PageLayout::stretch(), PageLayout::space(Gap::card)}, Gap::card);
    FilterPageKit::frame(
        this, content, [this] { confirm(); }, u"filter-date-shop-confirm"_s);
}

QCoro::Task<void> FilterDateShopPage::pickDate(bool begin)
{
    // The page may be destroyed while the sheet is open. The guarded pointer is checked after the
    // wait, before any member is touched.
    QPointer<FilterDateShopPage> self = this;
    QCoro::Task<std::optional<QDateTime>> asking = showRangeDateSheet(this, begin, begin_, end_);
    const std::optional<QDateTime> picked = co_await std::move(asking);
    if (!self || !picked)
        co_return;
    // The sheet picks a day; the time of day of the range stays.
    QDateTime& target = begin ? begin_ : end_;
    // Only the day is replaced. If the range ends at 23:59:59 and 5 March is picked, the end
    // becomes 5 March 23:59:59, so that whole day stays covered.
    target = QDateTime(picked->date(), target.time());
    setRowValue(begin ? beginRow_ : endRow_, displayDate(target));
    describeRows();
}

QCoro::Task<void> FilterDateShopPage::pickShops()
{
    QPointer<FilterDateShopPage> self = this;
    // The choice is not returned here but read again through readShops, and only if the picker
    // reported true and the page still exists.
    if (co_await FilterPageKit::pickShops(this) && self)
        readShops();
}

void FilterDateShopPage::confirm()
{
    // The result type must stay the one openDateShop tests for, otherwise a confirmed filter would
    // be treated as dismissed.
    AppNavigator::pop(this, QVariant::fromValue(FilterDateShopResult{begin_, end_, shopIds_}));
}
