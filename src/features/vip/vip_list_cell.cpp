/*
 * Builds the row that stands for one member in a list, and works out the texts and the screen
 * reader label it carries. The constructor runs setupBrand or setupStandard, which fill painted_
 * with named parts; applyTheme then finds these by name to give them fonts and colours, and
 * paintEvent draws them over the highlight, outlines and focus frame. On a resize, applyCompact
 * decides where the quick value, the source or the balance stands. The static text helpers need no
 * cell, so what is drawn and what is spoken come from the same functions. The tick lives in the
 * member's record, and refreshChoice brings the row into line after a change.
 */
#include "features/vip/vip_list_cell.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/theme_palette.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/a11y_format.h"
#include "core/utils/fmt.h"
#include "core/utils/no_figure.h"
#include "core/utils/number_text.h"
#include "features/vip/vip_info_money.h"
#include "features/vip/vip_list_filter.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// Inclusive: a row of 480 pixels is compact, one of 481 is not, unless the text scale makes it so.
constexpr int kCompactWidth = 480;
// The scale itself still counts as normal text: isCompact asks for more than 1.2, and placeBalance
// accepts up to 1.2.
constexpr double kCompactTextScale = 1.2;
constexpr int kTrailingMaxWidth = 132;
// Inclusive: a card of 300 pixels keeps the balance beside the details, one of 299 puts it under
// them.
constexpr int kBalanceWideCard = 300;

// Empty parts are left out before joining, so the separator stands only between two real texts.
// With neither number nor code the result is "", which addIdentity takes as "no contact line".
QString contactLine(const VipInfoModel& m)
{
    QStringList parts;
    for (const QString& p : {m.MOBILENODISPLAY(), m.CODE()})
        if (!p.isEmpty())
            parts << p;
    return parts.join(u" · "_s);
}

bool isBlocked(const VipInfoModel& m)
{
    return J::integer(m.raw(u"STATUS"_s)) == 2;
}

QString balanceWord()
{
    return L10n::text(u"余额"_s, u"餘額"_s, u"Balance"_s);
}

QString pointsWord()
{
    return L10n::text(u"积分"_s, u"積分"_s, u"Points"_s);
}

QString blockedWord()
{
    return L10n::text(u"挂失"_s, u"掛失"_s, u"Blocked"_s);
}

// A number read from a text or a number; none for anything that is not a finite number.
std::optional<double> finiteNumber(const Json& value)
{
    // Numbers and decimals go through a double, so a value beyond its range ends as no number
    // rather than as infinity.
    if (value.isNumber() || value.isDecimal()) {
        const double d = J::dbl(value);
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (value.isString()) {
        bool ok = false;
        const double d = value.stringValue().trimmed().toDouble(&ok);
        // Both tests are needed: "12a" fails the parse, while "inf" parses well and is turned away
        // by the finite test.
        return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    return std::nullopt;
}

QWidget* avatar(const VipInfoModel& m, int size)
{
    const QString url = J::str(m.raw(u"IMAGEURL"_s)).trimmed();
    QWidget* w = url.isEmpty()
        ? AppImages::image(u"g头像"_s, ImageOptions{.width = double(size), .height = double(size)})
        : ReportImage::url(url, u"g头像"_s, size);
    // The same name as the painted default avatar in addAvatar, so the avatar goes by one name in
    // either form.
    w->setObjectName(u"vipCellAvatar"_s);
    w->setFixedSize(size, size);
    w->setAccessibleName(L10n::text(u"会员头像"_s, u"會員頭像"_s, u"Member avatar"_s));
    return w;
}

// The fonts of a row's texts depend only on the theme and the text scale, and every row of a long
// list asks for them: worked out once for both, not per row.
struct RowFonts
{
    QString family;
    double scale = 0;
    TextStyle titleStyle, contactStyle, quickStyle, smallStyle, balanceStyle;
    QFont title, contact, quick, small, balance;
};

// Returns a reference to a single shared entry, which a later call with another theme or text
// scale overwrites in place. Use it at once and don't keep it. There is no lock, so this belongs
// to the GUI thread.
const RowFonts& rowFonts(const AppTheme& t)
{
    static std::optional<RowFonts> cached;
    const TextStyle title = UiText::withWeight(t.textTheme.titleMedium, 600);
    const TextStyle quick = UiText::withWeight(t.textTheme.bodyMedium, 600);
    const double scale = UiText::scale();
    // Everything the fonts are built from is part of this comparison, and one difference rebuilds
    // the whole set. A font added to RowFonts needs its style compared here too, or it stays stale
    // after a theme change.
    if (!cached || cached->family != t.fontFamily || cached->scale != scale || cached->titleStyle != title
        || cached->contactStyle != t.textTheme.bodySmall || cached->quickStyle != quick
        || cached->smallStyle != t.textTheme.labelSmall || cached->balanceStyle != t.textTheme.titleLarge) {
        cached = RowFonts{.family = t.fontFamily,
                          .scale = scale,
                          .titleStyle = title,
                          .contactStyle = t.textTheme.bodySmall,
                          .quickStyle = quick,
                          .smallStyle = t.textTheme.labelSmall,
                          .balanceStyle = t.textTheme.titleLarge,
                          .title = UiText::font(t, title),
                          .contact = UiText::font(t, t.textTheme.bodySmall),
                          .quick = UiText::font(t, quick),
                          .small = UiText::font(t, t.textTheme.labelSmall),
                          .balance = UiText::font(t, t.textTheme.titleLarge)};
    }
    return *cached;
}

// The value a quick chip is about: painted in the primary colour at paint time, so no sheet of
// an enclosing card or dialog can take its emphasis away.
class EmphasisedLabel : public QLabel
{
public:
    using QLabel::QLabel;

    // Measured with the font that paintEvent uses, not the label's own font, which a style sheet
    // may change. Two spare pixels are added: a text 60 wide without margins asks for 62.
    QSize sizeHint() const override
    {
        const QFontMetrics fm(paintFont());
        const QMargins m = contentsMargins();
        return QSize(fm.horizontalAdvance(text()) + m.left() + m.right() + 2, fm.height() + m.top() + m.bottom());
    }
    // Keeps a layout from squeezing the value below its text. The inline label escapes this
    // through its Ignored size policy, and the trailing one through its maximum width.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Looked up on each call, so a new theme or text scale counts from the next measuring or
    // painting on.
    QFont paintFont() const { return rowFonts(AppTheme::of(this)).quick; }
    // Replaces the label's own painting altogether. A value wider than the label ends in an
    // ellipsis at the right.
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        const QFont f = paintFont();
        p.setFont(f);
        p.setPen(t.scheme.primary);
        const QRect r = contentsRect();
        p.drawText(r, int(alignment()), QFontMetrics(f).elidedText(text(), Qt::ElideRight, r.width()));
    }
};

// The card's chevron, the same picture on every card of a theme.
const QPixmap& chevronPixmap(const QColor& colour, qreal dpr)
{
    // One entry for all cards, keyed by colour and pixel ratio. The null test makes the first call
    // draw even if the colour asked for happens to equal the initial 0. Cards copy the pixmap, so
    // a later redraw of the entry doesn't touch what they hold.
    static QRgb cachedColour = 0;
    static qreal cachedDpr = 0;
    static QPixmap cached;
    if (cached.isNull() || cachedColour != colour.rgba() || cachedDpr != dpr) {
        cached = UiGlyphs::pixmap(Glyph::chevronRight, colour, 18, dpr);
        cachedColour = colour.rgba();
        cachedDpr = dpr;
    }
    return cached;
}

QLabel* label(const QString& text, const QString& name, QWidget* parent, bool emphasised = false)
{
    QLabel* l = emphasised ? new EmphasisedLabel(text, parent) : new QLabel(text, parent);
    l->setProperty("emphasised", emphasised);
    l->setObjectName(name);
    // Member data must not be read as markup: a value containing "<b>" shows those characters.
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

QString vipDateStr(const Json& value)
{
    if (value.isNull())
        return {};
    return Fmt::tryLongToDateStr(value);
}

QString VipListCell::localizedSourceText(const VipInfoModel& m)
{
    // An OPENID, even an empty one, means the member came through WeChat.
    return m.has(u"OPENID"_s) ? L10n::text(u"微信会员"_s, u"微信會員"_s, u"WeChat member"_s)
                              : L10n::text(u"手工添加"_s, u"手動新增"_s, u"Manually added"_s);
}

QStringList VipListCell::localizedBadges(const VipInfoModel& m)
{
    // Whole units only: a balance of 0.5 is no balance worth a badge.
    QStringList badges;
    // The test is "not zero", so a negative figure gets its badge as well: -3 counts, 0 does not.
    if (J::integer(m.raw(u"INTEGRAL"_s)) != 0)
        badges << pointsWord();
    if (J::integer(m.raw(u"MONEY"_s)) != 0)
        badges << balanceWord();
    if (isBlocked(m))
        badges << blockedWord();
    return badges;
}

// None means that no chip from 0 to 3 is selected. An empty text is still a value: a member with a
// null birth date gives "" for index 0, and callers that test the optional then treat the row as
// one with a quick value.
std::optional<QString> VipListCell::quickValue(const VipInfoModel& m, int quickIndex)
{
    switch (quickIndex) {
    case 0:
        return vipDateStr(m.raw(u"BIRTHDATE"_s));
    case 1:
        return VipInfoView::moneyText(m.raw(u"OWEMONEY"_s));
    case 2:
        return vipDateStr(m.raw(u"LASTTIME"_s));
    case 3:
        return Fmt::zi(m.raw(u"PAYCOUNT"_s));
    }
    return std::nullopt;
}

std::optional<QString> VipListCell::brandNumberText(const Json& value, bool money)
{
    QString text;
    if (value.isString())
        text = value.stringValue().trimmed();
    else if (value.isNumber() || value.isDecimal())
        text = J::str(value).trimmed();
    else
        return std::nullopt;
    // Blank text gives none, so callers leave the item out instead of showing an empty figure.
    if (text.isEmpty())
        return std::nullopt;
    // Infinity, NaN or the 64-bit limit: no figure, never its digits.
    if (Fmt::isNoFigure(value))
        return kNoFigure;
    // Text that is no number, such as "abc", passes through trimmed, whichever kind of figure was
    // asked for.
    const std::optional<double> d = finiteNumber(value);
    if (!d)
        return text;
    if (money)
        return Fmt::fixed(Json(*d), 2);
    // Below 9e15 a double holds every whole number exactly and the cast to 64 bits cannot
    // overflow. So 3.0 becomes "3", while 2.5 goes on to the shortest form.
    if (std::trunc(*d) == *d && std::fabs(*d) < 9e15)
        return QString::number(qint64(*d));
    return NumberText::shortest(*d);
}

// Differs from quickValue for the two figures only, debt and pay count; the dates, and an index
// without a chip, are passed on to it.
std::optional<QString> VipListCell::brandQuickValue(const VipInfoModel& m, int quickIndex)
{
    switch (quickIndex) {
    case 1:
        return brandNumberText(m.raw(u"OWEMONEY"_s), true);
    case 3: {
        const Json pay = m.raw(u"PAYCOUNT"_s);
        const std::optional<QString> text = brandNumberText(pay, false);
        if (!text)
            return std::nullopt;
        // A readable count takes the same formatter as the standard row; a text such as "abc"
        // shows as it came.
        return finiteNumber(pay) ? Fmt::zi(pay) : *text;
    }
    default:
        return quickValue(m, quickIndex);
    }
}

std::optional<QString> VipListCell::brandBalanceText(const VipInfoModel& m)
{
    const std::optional<QString> text = brandNumberText(m.raw(u"MONEY"_s), true);
    if (!text)
        return std::nullopt;
    // The sign goes before real numbers only: 8 gives "¥ 8.00", while a text such as "n/a" stays
    // without it.
    return finiteNumber(m.raw(u"MONEY"_s)) ? u"¥ "_s + *text : *text;
}

// Joins the row's facts in a fixed order: name, number and code, balance, points, source, blocked
// state, quick value and, in a multiple choice, the tick. refreshChoice builds it anew when the
// tick changes.
QString VipListCell::standardLabel(const VipInfoModel& m, int quickIndex, bool chooseMode)
{
    const std::optional<QString> quick = quickValue(m, quickIndex);
    QStringList items{m.NAME(), m.MOBILENODISPLAY(), m.CODE()};
    // The same whole-unit test as in localizedBadges, so a balance of 0.5 has neither a badge nor
    // a spoken figure.
    if (J::integer(m.raw(u"MONEY"_s)) != 0)
        items << balanceWord() + u' '
                + A11yFormat::money(Json(VipInfoView::moneyText(m.raw(u"MONEY"_s))), L10n::current());
    if (J::integer(m.raw(u"INTEGRAL"_s)) != 0)
        items << pointsWord() + u' ' + Fmt::zi(m.raw(u"INTEGRAL"_s));
    items << localizedSourceText(m);
    if (isBlocked(m))
        items << blockedWord();
    if (quick)
        items << VipListFilter::quickLabel(quickIndex) + u": "_s + *quick;
    if (chooseMode)
        items << (J::boolean(m.raw(u"isChoose"_s)) ? L10n::text(u"已选中"_s, u"已選取"_s, u"Selected"_s)
                                                   : L10n::text(u"未选中"_s, u"未選取"_s, u"Not selected"_s));
    // A null QString equals an empty one, so this drops every blank field and no ", , " is left to
    // be read out.
    items.removeAll(QString());
    return items.join(u", "_s);
}

namespace {

// Unlike localizedBadges, this keeps zeros: points of 0 give a chip with the figure 0, and only a
// blank or unreadable type of value leaves the chip out.
QStringList brandInfoItems(const VipInfoModel& m)
{
    QStringList items;
    if (const auto points = VipListCell::brandNumberText(m.raw(u"INTEGRAL"_s), false))
        items << pointsWord() + u' ' + *points;
    if (const auto balance = VipListCell::brandNumberText(m.raw(u"MONEY"_s), true))
        items << balanceWord() + u' ' + *balance;
    if (isBlocked(m))
        items << blockedWord();
    return items;
}

// The card's label without a quick value: its texts in reading order.
QString brandLabelOf(const VipInfoModel& m, const QStringList& info)
{
    // The contact line goes in as one item, so number and code keep their own separator inside the
    // comma list.
    QStringList items = QStringList{m.NAME(), contactLine(m), VipListCell::localizedSourceText(m)} + info;
    items.removeAll(QString());
    return items.join(u", "_s);
}

} // namespace

// Follows what the card shows: with a chip selected, the source, points, balance and blocked state
// give way to the quick value.
QString VipListCell::brandLabel(const VipInfoModel& m, int quickIndex)
{
    if (!quickValue(m, quickIndex))
        return brandLabelOf(m, brandInfoItems(m));
    QStringList items{m.NAME(), contactLine(m)};
    // A selected chip whose value is missing adds nothing, not even the chip's name. The label is
    // then name and contact alone.
    if (const auto shown = brandQuickValue(m, quickIndex); shown && !shown->isEmpty()) {
        items << VipListFilter::quickLabel(quickIndex) + u": "_s + *shown;
    }
    items.removeAll(QString());
    return items.join(u", "_s);
}

bool VipListCell::isCompact(int width)
{
    return width <= kCompactWidth || UiText::scale() > kCompactTextScale;
}

void vipRowInListDetail(VipListCellOptions& o, QObject* page, const QPointer<ListDetailLayout>& layout,
                        const VipInfoModel& member)
{
    // The selection is tested for validity before it is read as a member. Members are compared by
    // ID, so another copy of the same record still counts as selected.
    o.selected =
        layout && layout->selectedItem().isValid() && layout->selectedItem().value<VipInfoModel>().ID() == member.ID();
    o.onTap = [self = QPointer<QObject>(page), slot = &layout, member] {
        QMetaObject::invokeMethod(
            self.data(),
            [self, slot, member] {
                // The order matters: the slot belongs to the page, so it may be read only once the
                // page is known to be alive. The pane itself can also have gone between the tap
                // and this call.
                if (self && *slot)
                    (*slot)->select(QVariant::fromValue(member));
            },
            Qt::QueuedConnection);
    };
}

// The base class is initialised first and so gets its copy of onTap before the options are moved
// into options_. After that only member_ and options_ hold the data; the parameters are moved
// from.
VipListCell::VipListCell(VipInfoModel member, VipListCellOptions options, QWidget* parent)
    : TapArea(options.onTap, {.keys = true, .immediate = true}, parent), member_(std::move(member)),
      options_(std::move(options))
{
    setObjectName(u"vip-list-row-"_s + member_.ID());
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Decided once for the cell's life. The setup methods, applyCompact and applyTheme branch on
    // it, so it has to be set before them; a theme change restyles the cell but doesn't switch its
    // form.
    brandCard_ = options_.brand && !options_.chooseMode && !UiStyleProbe::isClassic(this);
    // The starting point for refreshChoice, which compares later ticks with this one.
    shownChosen_ = chosen();
    if (brandCard_)
        setupBrand();
    else
        setupStandard();
    // The quick value gives way on narrow rows instead of widening the list (the painted names
    // and numbers are made so).
    if (inlineLine_)
        inlineLine_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Comes last because it styles the labels and painted parts that the setup has just made.
    applyTheme();
}

bool VipListCell::chosen() const
{
    return J::boolean(member_.raw(u"isChoose"_s));
}

bool VipListCell::highlighted() const
{
    // In a multiple choice the tick is the highlight, and the selected option has no effect.
    return options_.chooseMode ? chosen() : options_.selected;
}

void VipListCell::setupStandard()
{
    const int quick = options_.quickIndex;
    // One of three forms follows. Choosing shows neither quick value nor source; a chip from 0 to
    // 3 shows its value; otherwise, as with index -1, the source and the badges appear.
    const std::optional<QString> value = options_.chooseMode ? std::nullopt : quickValue(member_, quick);
    const bool showSource = !options_.chooseMode && !quickValue(member_, quick);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(PageLayout::marginsOf(Inset::row));
    row->setSpacing(PageLayout::spacingOf(Gap::card));
    if (options_.chooseMode) {
        check_ = new QCheckBox(this);
        check_->setObjectName(u"vip-list-select-"_s + member_.ID());
        check_->setChecked(chosen());
        // The row takes the keyboard focus itself, so the checkbox would only be a second tab stop
        // for the same action.
        check_->setFocusPolicy(Qt::NoFocus);
        // Bound to clicked and not to toggled: setChecked, here and in refreshChoice, doesn't emit
        // clicked, so setting the box from the record cannot call onTap again.
        connect(check_, &QCheckBox::clicked, this, [this] {
            // The record holds the tick; the host flips it and tells the row.
            check_->setChecked(chosen());
            // A click on the checkbox ends at the checkbox and doesn't reach the row's own tap
            // handling, so the callback is made from here.
            if (options_.onTap)
                options_.onTap();
        });
        row->addWidget(check_);
    }
    addAvatar(row, 40, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(PageLayout::spacingOf(Gap::hair));
    // Kept because applyCompact puts the source back into this column when the row becomes
    // compact.
    column_ = column;
    addIdentity(column);
    if (value) {
        // The quick value stays a label: pages look it up as one.
        inlineLine_ = label(*value, u"vipCellQuick"_s, this, true);
        column->addWidget(inlineLine_);
        // The value exists twice, under the name and at the row's end. applyCompact shows one and
        // hides the other, so a resize needs no rebuilding.
        trailing_ = label(inlineLine_->text(), u"vipCellTrailingQuick"_s, this, true);
        trailing_->setMaximumWidth(kTrailingMaxWidth);
        trailing_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    } else if (showSource) {
        const QString source = localizedSourceText(member_);
        inlineSource_ = painted_.text(u"vipCellSource"_s, source);
        inlineSource_->setSizePolicy(QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred));
        PaintedTextRow::show(inlineSource_, column);
        trailingSource_ = painted_.text(u"vipCellTrailingSource"_s, source);
        trailingSource_->setMaximumWidth(kTrailingMaxWidth);
        trailingSource_->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (showSource) {
        addChips(column, localizedBadges(member_),
                 {.top = PageLayout::spacingOf(Gap::hair),
                  .spacing = PageLayout::spacingOf(Gap::snug),
                  .chipPadding = PageLayout::inset(Gap::snug, Gap::none)});
    }
    // The stretch gives the spare width to the names, and the trailing item keeps to the size of
    // its own text.
    row->addLayout(column, 1);
    if (trailing_)
        row->addWidget(trailing_);
    if (trailingSource_)
        PaintedTextRow::show(trailingSource_, row);
    // Painted parts are not child widgets, so assistive tools find them only through this list. It
    // is asked for anew each time and so follows what painted_ holds.
    A11y::setPaintedItems(this, [this] { return painted_.spokenItems(); });
    setAccessibleName(standardLabel(member_, quick, options_.chooseMode));
    // The first placing has to be done here without a condition, since resizeEvent acts only when
    // the compact state changes from this value.
    compact_ = isCompact(width());
    applyCompact();
}

void VipListCell::addAvatar(QBoxLayout* row, int size, Qt::Alignment alignment)
{
    const QString url = J::str(member_.raw(u"IMAGEURL"_s)).trimmed();
    if (!url.isEmpty()) {
        // A photo loads as its own widget.
        row->addWidget(avatar(member_, size), 0, alignment);
        return;
    }
    // The default avatar, drawn as the image widget draws it.
    PaintedPicture* face = painted_.picture(
        u"vipCellAvatar"_s, QSize(size, size),
        [this, size](QPainter& p, const QRect& box) {
            // The image is painted by size alone, from the origin, so the origin is moved to the
            // box first.
            p.translate(box.topLeft());
            AppImages::paint(p, u"g头像"_s, box.size(), this,
                             ImageOptions{.width = double(size), .height = double(size)});
        },
        alignment, L10n::text(u"会员头像"_s, u"會員頭像"_s, u"Member avatar"_s));
    PaintedTextRow::show(face, row);
}

// The title is added even when the name is empty, so it holds index 0 of the column and the
// contact line, if there is one, index 1. applyCompact counts on these places.
void VipListCell::addIdentity(QBoxLayout* column)
{
    // Names and numbers give way on narrow rows instead of widening the list.
    const QSizePolicy givesWay(QSizePolicy::Ignored, QSizePolicy::Preferred);
    PaintedText* title = painted_.text(u"vipCellTitle"_s, member_.NAME());
    title->setSizePolicy(givesWay);
    PaintedTextRow::show(title, column);
    const QString contact = contactLine(member_);
    if (!contact.isEmpty()) {
        PaintedText* line = painted_.text(u"vipCellContact"_s, contact);
        line->setSizePolicy(givesWay);
        PaintedTextRow::show(line, column);
    }
}

void VipListCell::addChips(QBoxLayout* column, const QStringList& items, BadgeSpacing spacing)
{
    if (items.isEmpty())
        return;
    auto* chips = new QHBoxLayout;
    chips->setObjectName(u"vipCellBadges"_s);
    chips->setContentsMargins(0, spacing.top, 0, 0);
    chips->setSpacing(spacing.spacing);
    for (const QString& item : items) {
        PaintedText* chip = painted_.text(u"vipCellBadge"_s, item);
        chip->setPadding(spacing.chipPadding);
        // paintEvent draws an outline around the chips in this list; one left out of it would show
        // as bare text.
        chips_ << chip;
        PaintedTextRow::show(chip, chips);
    }
    // Takes up the rest of the line, so the chips stay at the left in their own widths.
    chips->addStretch(1);
    column->addLayout(chips);
}

// The balance block beside the details: as wide as its texts, at most the share of the card the
// card gives it (a widget's maximum width).
class VipListCell::BalanceColumn : public QVBoxLayout
{
public:
    void setCap(int cap)
    {
        // The card sets the cap on every resize; returning early for an equal one spares a
        // needless new layout.
        if (cap == cap_)
            return;
        cap_ = cap;
        // The parent layout may hold sizes worked out with the old cap, and this makes it ask
        // again.
        invalidate();
    }
    // Hint, minimum and maximum are all capped. If the minimum were not, a long balance would
    // still push the details aside. With a card of 500 pixels the cap is 160, so texts that need
    // 220 report 160.
    QSize sizeHint() const override { return capped(QVBoxLayout::sizeHint()); }
    QSize minimumSize() const override { return capped(QVBoxLayout::minimumSize()); }
    QSize maximumSize() const override
    {
        QSize s = QVBoxLayout::maximumSize();
        s.setWidth(qMin(s.width(), cap_));
        return s;
    }

private:
    QSize capped(QSize s) const { return QSize(qMin(s.width(), cap_), s.height()); }
    int cap_ = QWIDGETSIZE_MAX;
};

// The rule between the details and the balance block, painted by the card where a vertical
// divider frame stood: laid out as that frame was (three pixels wide, and one pixel high under the
// application's sheet, which makes a divider a filled hairline), and drawn as it drew.
class VipListCell::BalanceRule : public QLayoutItem
{
public:
    explicit BalanceRule(const QWidget* host) : host_(host) {}

    // A height of 0 means the rule asks for none of its own: the texts set the row's height and
    // the rule takes what it is given.
    QSize sizeHint() const override { return QSize(kWidth, 0); }
    QSize minimumSize() const override { return QSize(kWidth, 0); }
    QSize maximumSize() const override { return QSize(kWidth, sheeted() ? 1 : QLAYOUTSIZE_MAX); }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool isEmpty() const override { return false; }
    void setGeometry(const QRect& rect) override
    {
        // Centres the rule when it may not fill the height. In a row 60 high under the sheet, the
        // height is 1 and the offset (60 - 1) / 2 = 29; without the sheet it fills all 60 from the
        // top.
        const int height = qMin(rect.height(), maximumSize().height());
        rect_ = QRect(rect.x(), rect.y() + (rect.height() - height) / 2, kWidth, height);
    }
    QRect geometry() const override { return rect_; }

    void paint(QPainter& p) const
    {
        if (sheeted()) // the sheet's colour, which its text gives to eight bits a channel
            p.fillRect(rect_, QColor::fromRgba(AppTheme::of(host_).components.dividerColor.rgba()));
        else // a plain frame line down the middle, in the text colour
            p.fillRect(QRect(rect_.x() + kWidth / 2, rect_.y(), 1, rect_.height()),
                       host_->palette().color(QPalette::WindowText));
    }

private:
    static constexpr int kWidth = 3;
    // Qt puts a style of this class in front when a style sheet applies. Asking each time lets the
    // rule follow a sheet that is set or removed later.
    bool sheeted() const { return host_->style()->inherits("QStyleSheetStyle"); }
    // Not owned: this is the card that holds the rule, used for its style, theme and palette.
    const QWidget* host_;
    QRect rect_;
};

VipListCell::~VipListCell()
{
    // In a layout the layout deletes it; under the details it is in none.
    if (balanceRule_ && !balanceBeside_)
        delete balanceRule_;
}

// The outer column's first item is the row, which runs avatar, details, rule, balance, chevron.
// placeBalance relies on the row being at index 0 and the chevron being last, so a new part must
// keep both true.
void VipListCell::setupBrand()
{
    const int quick = options_.quickIndex;
    // Asks whether a chip is selected, not whether it has something to show. With the debt chip
    // and a null debt the card shows name and contact only, and neither source nor balance
    // returns.
    const bool hasQuick = bool(quickValue(member_, quick));
    QStringList info; // the chips, which the label tells as well
    const QSizePolicy givesWay(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(PageLayout::marginsOf(Inset::card));
    outer->setSpacing(PageLayout::spacingOf(Gap::item));
    auto* row = new QHBoxLayout;
    row->setSpacing(PageLayout::spacingOf(Gap::card));
    addAvatar(row, 44, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(PageLayout::spacingOf(Gap::hair));
    addIdentity(column);
    if (!hasQuick) {
        PaintedTextRow::show(painted_.text(u"vipCellSource"_s, localizedSourceText(member_)), column);
        info = brandInfoItems(member_);
        addChips(column, info, {.top = 0, .spacing = 4, .chipPadding = PageLayout::inset(Gap::tight, Gap::none)});
    } else if (const auto shown = brandQuickValue(member_, quick); shown && !shown->isEmpty()) {
        PaintedText* value = painted_.text(u"vipCellQuick"_s, *shown);
        value->setElided(true);
        value->setSizePolicy(givesWay);
        PaintedTextRow::show(value, column);
    }
    row->addLayout(column, 1);

    // The balance block belongs to the plain card; a selected chip replaces it, and balanceColumn_
    // and balanceRule_ then stay null.
    const std::optional<QString> balance = hasQuick ? std::nullopt : brandBalanceText(member_);
    if (balance) {
        balanceColumn_ = new BalanceColumn;
        balanceColumn_->setObjectName(u"vip-account-balance-"_s + member_.ID());
        balanceColumn_->setContentsMargins(0, 0, 0, 0);
        balanceColumn_->setSpacing(PageLayout::spacingOf(Gap::hair));
        PaintedTextRow::show(
            painted_.text(u"vipCellBalanceCaption"_s, L10n::text(u"账户余额"_s, u"帳戶餘額"_s, u"Account balance"_s)),
            balanceColumn_);
        PaintedTextRow::show(painted_.text(u"vipCellBalance"_s, *balance), balanceColumn_);
        balanceRule_ = new BalanceRule(this);
        // The row now owns the rule and the balance column, in the state that balanceBeside_
        // starts with.
        row->addItem(balanceRule_);
        row->addLayout(balanceColumn_);
    }
    outer->addLayout(row);
    PaintedPicture* chevron = painted_.picture(
        u"vipCellChevron"_s, QSize(18, 18),
        [this](QPainter& p, const QRect& box) {
            // As a label shows its picture: at the left, centred in height.
            const qreal scale = chevron_.devicePixelRatio();
            // Worked in logical pixels: a pixmap 36 pixels wide at ratio 2 counts as 18. The part
            // to copy is scaled back to 36 in the draw call. chevron_ is read at paint time, so a
            // picture changed by applyTheme shows at the next paint.
            const QRect aligned =
                QStyle::alignedRect(Qt::LeftToRight, Qt::AlignLeft | Qt::AlignVCenter, chevron_.size() / scale, box);
            const QRect inter = aligned.intersected(box);
            p.drawPixmap(inter.x(), inter.y(), chevron_, inter.x() - aligned.x(), inter.y() - aligned.y(),
                         qRound(inter.width() * scale), qRound(inter.height() * scale));
        },
        Qt::AlignVCenter);
    PaintedTextRow::show(chevron, row);
    A11y::setPaintedItems(this, [this] { return painted_.spokenItems(); });
    // Without a chip the list already made for the chips is used again, so the spoken facts are
    // the drawn ones.
    setAccessibleName(hasQuick ? brandLabel(member_, quick) : brandLabelOf(member_, info));
    compact_ = isCompact(width());
    applyCompact();
}

// Moves the existing balance column between the row and the outer column without rebuilding it. It
// needs a balance, so applyCompact checks for balanceColumn_ before calling.
void VipListCell::placeBalance()
{
    // Narrow cards and large text put the balance under the details.
    const bool beside = width() >= kBalanceWideCard && UiText::scale() <= kCompactTextScale;
    // Most resizes change nothing here; going on would take out items that are not in the layout
    // expected below.
    if (beside == balanceBeside_)
        return;
    balanceBeside_ = beside;
    auto* outer = static_cast<QVBoxLayout*>(layout());
    auto* row = static_cast<QHBoxLayout*>(outer->itemAt(0)->layout());
    if (beside) {
        outer->removeItem(balanceColumn_);
        // A layout that still has a parent is refused by insertLayout and addLayout, so it has to
        // be detached first.
        balanceColumn_->setParent(nullptr);
        // The last index is the chevron's, so both parts go in before it. With avatar, details and
        // chevron the count is 3: the rule goes to 2, the count becomes 4, the balance goes to 3
        // and the chevron ends at 4.
        row->insertItem(row->count() - 1, balanceRule_);
        row->insertLayout(row->count() - 1, balanceColumn_);
        balanceColumn_->setCap(int(width() * 0.32));
    } else {
        row->removeItem(balanceColumn_);
        balanceColumn_->setParent(nullptr);
        // From here no layout owns the rule; the destructor frees it unless a later move puts it
        // back into the row.
        row->removeItem(balanceRule_);
        outer->addLayout(balanceColumn_);
        // Under the details the block has the card's full width, so its share no longer applies.
        balanceColumn_->setCap(QWIDGETSIZE_MAX);
    }
}

void VipListCell::applyCompact()
{
    // The brand card doesn't use compact_; placeBalance tests the width and the text scale itself.
    if (brandCard_) {
        if (balanceColumn_)
            placeBalance();
        return;
    }
    if (inlineLine_)
        inlineLine_->setVisible(compact_);
    if (trailing_)
        trailing_->setVisible(!compact_);
    if (inlineSource_) {
        // Under the identity on compact rows, else at the end of the row.
        if (compact_) {
            PaintedTextRow::hide(trailingSource_);
            // The title is at 0 and the contact, if any, at 1, so the source goes to 2 or 1:
            // straight after the identity and before the badges.
            PaintedTextRow::show(inlineSource_, column_, painted_.find(u"vipCellContact"_s) ? 2 : 1);
        } else {
            PaintedTextRow::hide(inlineSource_);
            PaintedTextRow::show(trailingSource_, static_cast<QBoxLayout*>(layout()));
        }
    }
}

void VipListCell::resizeEvent(QResizeEvent* event)
{
    TapArea::resizeEvent(event);
    const bool compact = isCompact(width());
    if (brandCard_) {
        // The share depends on the current width, so it is renewed even if the balance stays where
        // it is. When the place changes, placeBalance sets the cap for the new one.
        if (balanceColumn_)
            balanceColumn_->setCap(balanceBeside_ ? int(width() * 0.32) : QWIDGETSIZE_MAX);
        applyCompact();
        return;
    }
    // Standard rows are touched only when they cross the limit, such as from 481 to 480 pixels at
    // normal text size.
    if (compact != compact_) {
        compact_ = compact;
        applyCompact();
    }
}

// Runs at construction and again on each theme change, so it must cope with parts that a given
// form doesn't have. A painted text with a new name needs a branch here to get its font and
// colour.
void VipListCell::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    const RowFonts& fonts = rowFonts(t);
    const QColor variant = t.scheme.onSurfaceVariant.isValid() ? t.scheme.onSurfaceVariant : t.scheme.onSurface;
    // The quick value's labels of the standard row.
    for (QLabel* l : {inlineLine_, trailing_})
        if (l)
            UiText::apply(l, t, fonts.quickStyle, t.scheme.primary);
    const std::optional<double> money = finiteNumber(member_.raw(u"MONEY"_s));
    // A debt of -5 shows in the error colour and exactly 0 in the plain text colour. Positive
    // figures, and a balance that is no number, take the primary colour.
    const QColor balance = !money || *money > 0 ? t.scheme.primary : *money < 0 ? t.scheme.error : t.scheme.onSurface;
    for (PaintedItem* item : painted_.items()) {
        // The avatar and chevron are painted items too, but have no font or text colour to set.
        auto* text = dynamic_cast<PaintedText*>(item);
        if (!text)
            continue;
        const QString& name = item->name();
        if (name == u"vipCellTitle") {
            text->setFont(fonts.title);
            text->setColor(t.scheme.onSurface);
        } else if (name == u"vipCellContact") {
            text->setFont(fonts.contact);
            text->setColor(variant);
        } else if (name == u"vipCellQuick") {
            text->setFont(fonts.quick);
            text->setColor(t.scheme.primary);
        } else if (name == u"vipCellSource") {
            // The source is small print on the card, a line of its own on the row.
            text->setFont(brandCard_ ? fonts.small : fonts.contact);
            text->setColor(variant);
        } else if (name == u"vipCellBadge" || name == u"vipCellBalanceCaption") {
            text->setFont(fonts.small);
            text->setColor(variant);
        } else if (name == u"vipCellBalance") {
            text->setFont(fonts.balance);
            text->setColor(balance);
        }
    }
    // The source at the end of a wide row has always shown in the row's own font and text colour:
    // its label was shown before it was styled, and the sheet's polish took the style back.
    if (trailingSource_) {
        trailingSource_->setFont(font());
        trailingSource_->setColor(palette().color(QPalette::WindowText));
    }
    // The chevron's colour and sharpness are fixed in its pixmap, so it has to be fetched again
    // for the new theme.
    if (brandCard_)
        chevron_ = chevronPixmap(variant, devicePixelRatioF());
    update();
}

void VipListCell::refreshChoice()
{
    // Lists call this on every change of their rows; only a row whose tick changed has work.
    const bool now = chosen();
    if (now == shownChosen_)
        return;
    shownChosen_ = now;
    // Exists in the multiple choice form only. Setting it from code doesn't emit clicked, so onTap
    // is not called.
    if (check_)
        check_->setChecked(chosen());
    setAccessibleName(brandCard_ ? brandLabel(member_, options_.quickIndex)
                                 : standardLabel(member_, options_.quickIndex, options_.chooseMode));
    update();
}

bool VipListCell::event(QEvent* event)
{
    // The row is restyled first and the event still goes on to the base class, which may have its
    // own work with it.
    if (isThemeChange(event))
        applyTheme();
    return TapArea::event(event);
}

// The order is the stacking: the base class's drawing, the highlight over it, then chip outlines,
// rule and focus frame, and the painted texts and pictures last. Filling the highlight any later
// would cover what was drawn before it.
void VipListCell::paintEvent(QPaintEvent* event)
{
    TapArea::paintEvent(event);
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (highlighted())
        p.fillRect(rect(), t.scheme.secondaryContainer);
    const QColor variant = t.scheme.onSurfaceVariant.isValid() ? t.scheme.onSurfaceVariant : t.scheme.onSurface;
    // Chips: a thin outline around each small label of the row.
    p.setPen(QPen(withAlpha(variant, 0.4), 1));
    for (const PaintedText* chip : chips_)
        if (chip->isShown())
            p.drawRoundedRect(QRectF(chip->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    // Under the details the rule is in no layout and its rectangle is out of date, so it is
    // skipped. Antialiasing is off meanwhile to keep the thin fill crisp, and back on for what
    // follows.
    if (balanceRule_ && balanceBeside_) {
        p.setRenderHint(QPainter::Antialiasing, false);
        balanceRule_->paint(p);
        p.setRenderHint(QPainter::Antialiasing);
    }
    if (hasFocus()) {
        // The pen is 2 wide and the frame sits 1 inside the edge, so it covers pixels 0 to 2 and
        // nothing is cut off at the border.
        p.setPen(QPen(t.scheme.primary, 2));
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    // What a card paints itself comes over its own drawing, where its child widgets came.
    painted_.paint(p);
}
