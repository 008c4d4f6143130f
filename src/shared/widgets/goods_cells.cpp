/*
 * Three list-row widgets show one goods record each: a browsing cell, a sale cell with a quantity
 * stepper and a stock cell. The GoodsCells functions hold the rules they share: when texts flow,
 * which tags appear and in what order, and what a screen reader hears. Each cell creates its parts
 * in setupContent, which ends by calling applyTheme to set fonts and colours; the parts must exist
 * by then, as applyTheme uses them unchecked. The fixed looks are placed by hand on resize and
 * after a theme change, the flowing ones by a layout. GoodsCell and GoodsStockCell settle their
 * look once at construction, while GoodsSaleCell chooses again from its width at each resize.
 */
#include "shared/widgets/goods_cells.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/list/row_box_layout.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/painted_wrapped_text.h"
#include "core/ui/text/shown_text.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/a11y_format.h"
#include "shared/sale/pos_retail_calc.h"
#include "shared/widgets/goods_qty_stepper.h"
#include "shared/widgets/goods_tags.h"
#include "shared/widgets/goods_thumbnail.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTextX = 65; // right of the 50 thumbnail at 10, and a gap of 5
// The fixed look puts its text lines at hard-coded heights (6, 25 and 46), so these totals and the
// numbers in the placeFixed methods have to change together.
constexpr int kFixedHeight = 70;
// The 12 extra pixels make room for a row of status tags along the bottom edge; the kind tag and
// the detail line also shift when this height is used.
constexpr int kFixedHeightWithStatus = 82;
// Made up of the stepper's right margin of 20, its width of 144 and a gap of 5, so it must follow
// kStepperRight and kStepperWidth.
constexpr int kSaleTextEnd = 169; // from the right edge: room for the stepper
constexpr int kStepperWidth = 144;
constexpr int kStepperHeight = 48;
constexpr int kStepperRight = 20;
// A longer code is cut at this width, so that it can't push the name out of the line.
constexpr int kCodeMaxWidth = 150;
constexpr int kTagGap = 5;
constexpr int kTagPaddingH = 6; // the tag widget's
constexpr double kTagRadius = 8;

qint64 intOf(const GoodsModel& goods, const QString& key)
{
    return J::integer(goods.raw(key));
}

QString kindWord(const GoodsModel& goods)
{
    return GoodsText::isGoods(goods) ? L10n::text(u"商品"_s, u"商品"_s, u"Product"_s)
                                     : L10n::text(u"服务"_s, u"服務"_s, u"Service"_s);
}

QString disabledWord()
{
    return L10n::text(u"未启用"_s, u"未啟用"_s, u"Disabled"_s);
}

// Joins the parts with single spaces and drops those that are empty or blank, so callers can pass
// an empty code or a left-out stock without leaving double spaces. The parts that stay are not
// trimmed.
QString joinSpoken(const QStringList& parts)
{
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty())
            kept << p;
    return kept.join(u' ');
}

QString spokenPrice(const GoodsModel& goods)
{
    return A11yFormat::money(goods.raw(u"PRICE"_s), L10n::current());
}

// The stock worded for a screen reader, whatever the goods' kind.
QString spokenStock(const GoodsModel& goods)
{
    const qint64 n = intOf(goods, u"STOCKQTY"_s);
    const QString num = QString::number(n);
    if (L10n::current().kind() == S::Kind::En)
        return n == 0 ? u"Out of stock"_s : n == 1 ? num + u" item in stock"_s : num + u" items in stock"_s;
    // The English slot is empty because English has returned above, where one item needs its own
    // singular form.
    return L10n::text(u"库存 "_s + num + u" 件"_s, u"庫存 "_s + num + u" 件"_s, QString());
}

// A flat card: the low surface container in the modern look, square surface in the classic one.
void paintFlatCard(QWidget* w, bool selected, bool bottomLine)
{
    const AppTheme& t = AppTheme::of(w);
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    if (isClassicUi(t)) {
        p.fillRect(w->rect(), selected ? t.scheme.surfaceContainerHigh : t.scheme.surface);
    } else {
        QPainterPath card;
        card.addRoundedRect(QRectF(w->rect()), t.components.cardRadius, t.components.cardRadius);
        p.fillPath(card, selected ? t.scheme.secondaryContainer : t.scheme.surfaceContainerLow);
    }
    // The line is inset by 10 on both sides. The clamp keeps its width from going negative in a
    // cell narrower than 20, as can happen before the first layout.
    if (bottomLine)
        p.fillRect(QRect(10, w->height() - 1, std::max(0, w->width() - 20), 1), t.scheme.outlineVariant);
}

// The label comes back without a parent, so the caller has to give it one. Mouse events pass
// through it to the cell, which keeps taps and hovering working over the text.
ElidedLabel* textLabel(const QString& text, const char* objectName)
{
    auto* label = new ElidedLabel(text, 1);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void styleName(ElidedLabel* label, const AppTheme& t, bool semiBold)
{
    TextStyle style = t.textTheme.bodyLarge;
    if (semiBold)
        style = UiText::withWeight(style, 600);
    UiText::apply(label, t, style, t.scheme.onSurface);
}

void styleMoney(ElidedLabel* label, const AppTheme& t)
{
    UiText::apply(label, t, t.textTheme.bodyMedium, semanticColorsOf(t).money);
}

void styleDetail(ElidedLabel* label, const AppTheme& t)
{
    UiText::apply(label, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
}

// What a screen reader was told of a label of that text: the text as the label kept it.
QString spokenAsLabel(const QString& text)
{
    return ShownText::cut(text);
}

void clearLayout(QWidget* w)
{
    // The widgets stay children of the cell; only their arrangement goes.
    delete w->layout();
}

// Name and code on one line when fixed; in the flowing layouts the code joins the name.
QString nameWithCode(const GoodsModel& goods)
{
    const QString code = goods.CODE();
    return code.isEmpty() ? goods.NAME() : goods.NAME() + u"  "_s + code;
}

// Both the measuring in tagSize and the painting of a chip take their font from here. If the two
// differed, words would be cut or sit in a chip of the wrong width.
QFont tagFont(const AppTheme& t)
{
    return UiText::font(t, UiText::withSize(t.textTheme.labelSmall, GoodsTag::kTextSize));
}

// A short text's advance in a font: a long list's rows repeat the same few tag words and prices,
// and measuring one shapes it.
struct AdvanceKey
{
    QFont font;
    QString text;
    bool operator==(const AdvanceKey&) const = default;
};

// Covers the same two fields as the equality above, as QHash requires: equal keys must hash alike.
// It stands in the namespace of AdvanceKey so that QHash can find it.
size_t qHash(const AdvanceKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.font, k.text);
}

// The cache lives as long as the program and is shared by all cells. The font is part of the key,
// so a theme or scale change leads to new entries rather than wrong widths. There is no lock, so
// calls must stay on one thread.
int sharedAdvance(const QFont& font, const QString& text)
{
    static QHash<AdvanceKey, int> advances;
    constexpr qsizetype kMostAdvances = 1024;
    constexpr qsizetype kLongestShared = 64;
    // Long texts are measured each time and not kept, which bounds the size of an entry as
    // kMostAdvances bounds their number.
    if (text.size() > kLongestShared)
        return QFontMetrics(font).horizontalAdvance(text);
    AdvanceKey key{font, text};
    if (const auto known = advances.constFind(key); known != advances.cend())
        return *known;
    // A full cache is emptied as a whole instead of tracking which entries are old; the words
    // still in use are measured once more and come back.
    if (advances.size() >= kMostAdvances)
        advances.clear();
    const int advance = QFontMetrics(font).horizontalAdvance(text);
    advances.insert(std::move(key), advance);
    return advance;
}

// The width is the text plus 6 on each side, raised to the tag's minimum outside English. A word
// 20 wide gives 32, which becomes 35 for a kind tag; a word 30 wide gives 42 and stays so. The
// height grows with the font but does not fall below the tag's minimum.
QSize tagSize(const GoodsTagSpec& spec, const QFont& font)
{
    // As the tag widget asks.
    int width = sharedAdvance(font, spec.text) + 2 * kTagPaddingH;
    if (L10n::current().kind() != S::Kind::En)
        width = std::max(width, int(std::ceil(spec.minWidth)));
    return {width, std::max(GoodsTag::kMinHeight, QFontMetrics(font).height() + 4)};
}

// The width a one-line label needs for its whole text.
int textWidth(const QLabel* label)
{
    // Two pixels more than the advance, the same allowance GoodsCell adds to its name and code.
    return label->fontMetrics().horizontalAdvance(label->text()) + 2;
}

} // namespace

// ---- Rules ------------------------------------------------------------------------------------

bool GoodsCells::usesFlowLayout()
{
    // English words and enlarged text don't fit the hard-coded lines of the fixed look, so either
    // one is enough to let the texts wrap.
    return UiText::scale() > 1 || L10n::current().kind() == S::Kind::En;
}

bool GoodsCells::usesFlowLayoutForSaleWidth(double width)
{
    // Measures what is left for the texts after thumbnail and stepper: at 410 that is 410 - 65 -
    // 169 = 176 and the fixed look stays, at 409 it is 175 and the texts flow. An infinite or
    // undefined width does not count as narrow.
    return std::isfinite(width) && width - kTextX - kSaleTextEnd < 176;
}

GoodsTagSpec GoodsCells::kindTag(const GoodsModel& goods)
{
    return {kindWord(goods), GoodsText::isGoods(goods) ? LegacyButtonSkin::orange : LegacyButtonSkin::blue, 35};
}

// The order matters to the callers: the fixed look lays the list out from the right edge
// leftwards, and the flowing looks read it backwards, so both show the last entry leftmost.
// Disabled appears here only for the manage layout; the choose layout gets it from
// chooseDisabledTag.
QList<GoodsTagSpec> GoodsCells::statusTags(const GoodsModel& goods, GoodsCellLayout layout)
{
    const auto orange = LegacyButtonSkin::orange;
    QList<GoodsTagSpec> tags;
    if (layout == GoodsCellLayout::manage && goods.STATUS() == 0)
        tags.append({disabledWord(), orange, 40});
    if (goods.ISGIFT())
        tags.append({L10n::text(u"兑换"_s, u"兌換"_s, u"Redeemable"_s), orange, 35});
    if (goods.ISRETURNVISIT())
        tags.append({L10n::text(u"回访"_s, u"回訪"_s, u"Follow-up"_s), orange, 35});
    if (goods.ISSTOCKTIPS())
        tags.append({L10n::text(u"库警"_s, u"庫存預警"_s, u"Low stock"_s), orange, 35});
    if (layout == GoodsCellLayout::manage && goods.ISMALL())
        tags.append({L10n::text(u"商城"_s, u"商城"_s, u"Online store"_s), orange, 35});
    return tags;
}

// The minimum width is the caller's because the look decides it: GoodsCell asks for 40 in the
// fixed look and 35 in the others. Empty when the goods are not disabled.
std::optional<GoodsTagSpec> GoodsCells::chooseDisabledTag(const GoodsModel& goods, double minWidth)
{
    if (goods.STATUS() != 0)
        return std::nullopt;
    return GoodsTagSpec{disabledWord(), LegacyButtonSkin::orange, minWidth};
}

// Kind first, then disabled, then the status tags backwards: a redeemable product low on stock
// gives Product, Low stock, Redeemable. GoodsCell::setupContent builds flowOrder_ by the same rule
// from its own tags, so a change of order belongs in both places.
QList<GoodsTagSpec> GoodsCells::flowTags(const GoodsModel& goods, GoodsCellLayout layout)
{
    QList<GoodsTagSpec> tags{kindTag(goods)};
    if (layout == GoodsCellLayout::choose)
        if (const auto disabled = chooseDisabledTag(goods, 35))
            tags.append(*disabled);
    const QList<GoodsTagSpec> status = statusTags(goods, layout);
    for (auto it = status.crbegin(); it != status.crend(); ++it)
        tags.append(*it);
    return tags;
}

// Goods are described by their stock, services by their length in minutes.
QString GoodsCells::spokenDetail(const GoodsModel& goods)
{
    if (GoodsText::isGoods(goods))
        return spokenStock(goods);
    const QString n = QString::number(intOf(goods, u"SERVICEMINUTE"_s));
    return L10n::text(u"服务时长 "_s + n + u" 分钟"_s, u"服務時長 "_s + n + u" 分鐘"_s, n + u" minute service"_s);
}

// The wording is fuller than the tags' own in places, so the two sets of texts are kept
// separately. Disabled is heard right after the kind in the manage layout and last in the others,
// and is spoken whichever layout is used, even where no tag shows it.
QString GoodsCells::spokenLabel(const GoodsModel& goods, GoodsCellLayout layout)
{
    const bool manage = layout == GoodsCellLayout::manage;
    const bool disabled = goods.STATUS() == 0;
    QStringList parts{goods.NAME(), goods.CODE(), spokenPrice(goods), spokenDetail(goods), kindWord(goods)};
    if (manage && disabled)
        parts << disabledWord();
    if (goods.ISGIFT())
        parts << L10n::text(u"可兑换"_s, u"可兌換"_s, u"Redeemable"_s);
    if (goods.ISRETURNVISIT())
        parts << L10n::text(u"需回访"_s, u"需回訪"_s, u"Follow-up required"_s);
    if (goods.ISSTOCKTIPS())
        parts << L10n::text(u"库存预警"_s, u"庫存預警"_s, u"Stock alert"_s);
    if (manage && goods.ISMALL())
        parts << L10n::text(u"商城商品"_s, u"商城商品"_s, u"Online store item"_s);
    if (!manage && disabled)
        parts << disabledWord();
    return joinSpoken(parts);
}

// A price text handed in by the caller replaces the goods' own price, so the reader hears the
// price the cell shows. An empty one is dropped by joinSpoken and is not replaced.
QString GoodsCells::saleSpokenLabel(const GoodsModel& goods, const std::optional<QString>& priceText)
{
    return joinSpoken({goods.NAME(), goods.CODE(), priceText ? *priceText : spokenPrice(goods), spokenDetail(goods)});
}

// With a custom stock line the stock is left out, since the figure in the goods may not be what
// that line shows.
QString GoodsCells::stockSpokenLabel(const GoodsModel& goods, bool customStockLine)
{
    return joinSpoken(
        {goods.NAME(), goods.CODE(), spokenPrice(goods), customStockLine ? QString() : spokenStock(goods)});
}

// ---- GoodsCell --------------------------------------------------------------------------------

// A text of the flowing looks and the card: measured, cut and painted as the wrapping label it
// stands for, and told to a screen reader as that label was.
class GoodsCell::WrappedText : public PaintedWrappedText
{
public:
    WrappedText(const QString& name, const QString& text, const QWidget* host)
        : PaintedWrappedText(name, text, host, Wrap::elided, {}, 0)
    {}

    void setStyle(const QFont& font, const QColor& color)
    {
        setFont(font);
        setColor(color);
        // A new font makes every earlier measure stale, so the remembered widths go too; -1 marks
        // a free slot.
        asked_.fill(-1);
    }
    void followHost()
    {
        const QFont before = font();
        hostFontChanged();
        // Only a font that really changed forgets the widths, so a polish event that alters
        // nothing leaves measureCount as it was.
        if (font() != before)
            asked_.fill(-1);
    }
    int measureCount() const { return measured_; }

    QString spokenText() const override { return spokenAsLabel(text()); }
    int heightForWidth(int width) const override
    {
        // The widths a text keeps its measures for, as the item does.
        if (std::find(asked_.cbegin(), asked_.cend(), width) == asked_.cend()) {
            // The slots form a ring: a fifth width overwrites the oldest of four. Asking for 300,
            // 200 and 300 again counts two measures, because the third is still remembered. This
            // only keeps the count; the height itself comes from the base class below.
            asked_[std::size_t(next_)] = width;
            next_ = (next_ + 1) % int(asked_.size());
            ++measured_;
        }
        return PaintedWrappedText::heightForWidth(width);
    }

private:
    mutable std::array<int, 4> asked_{-1, -1, -1, -1};
    mutable int next_ = 0;
    mutable int measured_ = 0;
};

GoodsCell::GoodsCell(const GoodsModel& goods, Options options, QWidget* parent)
    : ThemeFollower(options.onTap, {.keys = true}, parent), goods_(goods), options_(std::move(options))
{
    // The base class has already read onTap from the options when they are moved into options_,
    // since bases are initialised before members. From here on only options_ may be used.
    setObjectName(u"GoodsCell"_s);
    setupContent();
}

void GoodsCell::setupContent()
{
    const AppTheme& t = AppTheme::of(this);
    // The look is settled before any part is made, because it decides which exist: nameText_ and
    // detailText_ only in the fixed look, name_ and detail_ only in the other two, price_ only in
    // the flowing one. priceText_ serves the fixed look and the card. The card look needs both the
    // option and a theme that isn't classic; a later theme change restyles the cell but doesn't
    // choose again.
    look_ = options_.useCard && !isClassicUi(t) ? Look::card
        : GoodsCells::usesFlowLayout()          ? Look::flowing
                                                : Look::fixed;
    const bool fixed = look_ == Look::fixed;

    thumb_ = new GoodsThumb(goods_, look_ == Look::card ? GoodsCells::kCardThumbSize : GoodsCells::kThumbSize,
                            GoodsCells::kThumbRadius, true, this);
    const QString detail = GoodsText::localizedDetail(goods_, L10n::current());
    if (fixed) {
        nameText_ = texts_.text(u"GoodsCell.name"_s, goods_.NAME());
        nameText_->setLabelElided(true);
        detailText_ = texts_.text(u"GoodsCell.detail"_s, detail);
        detailText_->setLabelElided(true);
    } else {
        name_ = new WrappedText(u"GoodsCell.name"_s, nameWithCode(goods_), this);
        detail_ = new WrappedText(u"GoodsCell.detail"_s, detail, this);
        if (look_ == Look::flowing)
            price_ = new WrappedText(u"GoodsCell.price"_s, GoodsText::price(goods_), this);
    }
    // Worded when a screen reader asks: most rows of a long list are never asked.
    A11y::setNameSource(this, [this] { return GoodsCells::spokenLabel(goods_, options_.layout); });
    if (options_.onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

    // Makes a chip with no size yet, which applyTheme must set before anything is placed. The
    // painter keeps its own copy of the spec and asks for the theme at each paint, so a colour
    // change needs no new item.
    const auto tag = [this](const GoodsTagSpec& spec) {
        PaintedPicture* item =
            // Sized with the theme's font below.
            painted_.picture(u"GoodsTag"_s, QSize(), [this, spec](QPainter& p, const QRect& box) {
                const AppTheme& theme = AppTheme::of(this);
                const auto [background, foreground] = GoodsTag::colors(theme, spec.skin);
                p.setRenderHint(QPainter::Antialiasing);
                QPainterPath chip;
                chip.addRoundedRect(QRectF(box), kTagRadius, kTagRadius);
                p.fillPath(chip, background);
                p.setPen(foreground);
                p.setFont(tagFont(theme));
                p.drawText(box, Qt::AlignCenter, spec.text);
            });
        return PaintedTag{spec, item};
    };
    kindTag_ = tag(GoodsCells::kindTag(goods_));
    if (options_.layout == GoodsCellLayout::choose)
        if (const auto d = GoodsCells::chooseDisabledTag(goods_, fixed ? 40 : 35))
            chooseDisabledTag_ = tag(*d);
    for (const GoodsTagSpec& s : GoodsCells::statusTags(goods_, options_.layout))
        statusTags_.append(tag(s));
    // A function is handed over rather than a list, so the rectangles are those in force when the
    // parts are asked for, not the empty ones of this moment.
    A11y::setPaintedItems(this, [this] { return spokenParts(); });

    if (fixed) {
        // Without a code codeText_ stays null, and everything that uses it checks for that.
        if (!goods_.CODE().isEmpty()) {
            codeText_ = painted_.text(u"GoodsCell.code"_s, goods_.CODE());
            codeText_->setLabelElided(true);
        }
        priceText_ = painted_.text(u"GoodsCell.price"_s, GoodsText::price(goods_));
        priceText_->setLabelElided(true);
        // Has to come before applyTheme, which calls placeFixed: the bottom tags are placed from
        // the cell's height.
        setFixedHeight(statusTags_.isEmpty() ? kFixedHeight : kFixedHeightWithStatus);
        applyTheme();
        return;
    }

    if (look_ == Look::card) {
        priceText_ = painted_.text(u"GoodsCell.price"_s, GoodsText::price(goods_));
        priceText_->setLabelElided(true);
        priceText_->setSizePolicy({QSizePolicy::Minimum, QSizePolicy::Preferred});
    }

    // flowOrder_ holds pointers into kindTag_, chooseDisabledTag_ and statusTags_, so all three
    // must be complete by now. Appending to statusTags_ later could move its elements and leave
    // these pointers dangling.
    flowOrder_ = {&*kindTag_};
    if (chooseDisabledTag_)
        flowOrder_.append(&*chooseDisabledTag_);
    for (auto it = statusTags_.crbegin(); it != statusTags_.crend(); ++it)
        flowOrder_.append(&*it);

    const int inset = look_ == Look::card ? 12 : 10;
    auto* row = new RowBoxLayout(QBoxLayout::LeftToRight, this);
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(10);
    row->addWidget(thumb_, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    // The layout takes ownership of the items added to it, so the wrapped texts last only as long
    // as the layout does. Replacing the layout would leave name_, detail_ and price_ pointing at
    // deleted objects.
    column->addItem(name_);
    auto* tags = new QHBoxLayout;
    tags->setSpacing(kTagGap);
    for (const PaintedTag* tag : std::as_const(flowOrder_))
        PaintedTextRow::show(tag->item, tags);
    // The stretch takes the spare width, so the chips keep their size and gather at the left.
    tags->addStretch(1);
    if (look_ == Look::card) {
        column->addLayout(tags);
        auto* money = new QHBoxLayout;
        money->setSpacing(10);
        PaintedTextRow::show(priceText_, money);
        money->addItem(detail_);
        // The item just added is the detail; its stretch gives it the width the price leaves over.
        money->setStretch(money->count() - 1, 1);
        column->addLayout(money);
    } else {
        column->addItem(price_);
        column->addItem(detail_);
        column->addLayout(tags);
    }
    row->addLayout(column, 1);
    if (look_ == Look::card && options_.onTap) {
        // Painted where its label stood, in the colour of the theme in force at each paint.
        PaintedPicture* chevron = painted_.picture(
            u"GoodsCell.chevron"_s, QSize(20, 20),
            [this](QPainter& p, const QRect& box) {
                // As a label draws its picture: brought to the screen's pixel ratio smoothly first.
                QPixmap pm = UiGlyphs::pixmap(Glyph::chevronRight, AppTheme::of(this).scheme.onSurfaceVariant, 20);
                const qreal dpr = devicePixelRatioF();
                // The picture is resampled only when its ratio differs from the screen's. One of
                // 40 pixels at ratio 2 covers 20 units; on a screen of ratio 1.5 it becomes 40 / 2
                // * 1.5 = 30 pixels, and setting the new ratio keeps it 20 units wide.
                if (!qFuzzyCompare(pm.devicePixelRatio(), dpr)) {
                    pm = pm.scaled((QSizeF(pm.size()) / pm.devicePixelRatio() * dpr).toSize(), Qt::KeepAspectRatio,
                                   Qt::SmoothTransformation);
                    pm.setDevicePixelRatio(dpr);
                }
                style()->drawItemPixmap(&p, box, Qt::AlignLeft | Qt::AlignVCenter, pm);
            },
            Qt::AlignVCenter);
        PaintedTextRow::show(chevron, row);
    }
    setMinimumHeight(look_ == Look::card ? 96 : kFixedHeight);
    applyTheme();
}

// Skips the texts this look doesn't have: the list is empty in the fixed look, holds name and
// detail in the card and all three in the flowing look. Callers can therefore loop over it without
// asking for the look.
QList<GoodsCell::WrappedText*> GoodsCell::wrappedTexts() const
{
    // In the order the labels were made.
    QList<WrappedText*> out;
    for (WrappedText* text : {name_, detail_, price_})
        if (text)
            out << text;
    return out;
}

QList<A11y::PaintedItem> GoodsCell::spokenParts() const
{
    // Name, detail and price first, where the labels they stand for were heard, even when
    // empty; then the painted tags, code, price and chevron.
    QList<A11y::PaintedItem> parts;
    for (const PaintedText* text : {nameText_, detailText_})
        if (text)
            parts.append({.key = text->name(), .name = spokenAsLabel(text->text()), .rect = text->geometry()});
    for (const WrappedText* text : wrappedTexts())
        parts.append({.key = text->name(), .name = text->spokenText(), .rect = text->geometry()});
    parts << painted_.spokenItems();
    return parts;
}

// Runs at the end of setupContent and again when the theme changes. The tags are sized first,
// because placeFixed lays the other parts out around their widths.
void GoodsCell::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    const TextStyle name = look_ == Look::card ? UiText::withWeight(t.textTheme.bodyLarge, 600) : t.textTheme.bodyLarge;
    const QFont tags = tagFont(t);
    for (std::optional<PaintedTag>* tag : {&kindTag_, &chooseDisabledTag_})
        if (*tag)
            (*tag)->item->setSize(tagSize((*tag)->spec, tags));
    for (PaintedTag& tag : statusTags_)
        tag.item->setSize(tagSize(tag.spec, tags));
    if (look_ == Look::fixed) {
        // As the labels they stand for: the detail's style for the code, the money's for the price.
        nameText_->setFont(UiText::font(t, name));
        nameText_->setColor(t.scheme.onSurface);
        // The name's whole text, as its label asked: measured once a font, not at every resize.
        nameAdvance_ = QFontMetrics(nameText_->font()).horizontalAdvance(nameText_->text()) + 2;
        detailText_->setFont(UiText::font(t, t.textTheme.bodySmall));
        detailText_->setColor(t.scheme.onSurfaceVariant);
        if (codeText_) {
            codeText_->setFont(UiText::font(t, t.textTheme.bodySmall));
            codeText_->setColor(t.scheme.onSurfaceVariant);
        }
        priceText_->setFont(UiText::font(t, t.textTheme.bodyMedium));
        priceText_->setColor(semanticColorsOf(t).money);
        // A new font changes the heights and widths of the parts without any resize event, so the
        // places have to be worked out again here.
        placeFixed();
        update();
        return;
    }
    name_->setStyle(UiText::font(t, name), t.scheme.onSurface);
    detail_->setStyle(UiText::font(t, t.textTheme.bodySmall), t.scheme.onSurfaceVariant);
    if (look_ == Look::card) {
        priceText_->setFont(UiText::font(t, t.textTheme.bodyMedium));
        priceText_->setColor(semanticColorsOf(t).money);
        // The price stays whole; the detail beside it gives way.
        priceText_->setMinimumWidth(sharedAdvance(priceText_->font(), priceText_->text()) + 2);
    } else {
        price_->setStyle(UiText::font(t, t.textTheme.bodyMedium), semanticColorsOf(t).money);
    }
    update();
}

// The flowing looks already hold their reading order; the fixed look has to recover it from where
// the tags stand, so its answer is only right once placeFixed has run.
QStringList GoodsCell::tagTexts() const
{
    QStringList texts;
    if (look_ != Look::fixed) {
        for (const PaintedTag* tag : flowOrder_)
            texts << tag->spec.text;
        return texts;
    }
    // Left to right as placed.
    QList<const PaintedTag*> all;
    for (const std::optional<PaintedTag>* tag : {&kindTag_, &chooseDisabledTag_})
        if (*tag)
            all << &**tag;
    for (const PaintedTag& tag : statusTags_)
        all << &tag;
    const auto place = [](const PaintedTag* tag) {
        const QRect r = tag->item->geometry();
        // Sorts by band first and then from left to right. The kind tag stands at 24 or 28 and so
        // falls in the upper band, ahead of tags placed below 40.
        return std::pair(r.y() > 40, r.x());
    };
    std::stable_sort(all.begin(), all.end(),
                     [&](const PaintedTag* a, const PaintedTag* b) { return place(a) < place(b); });
    for (const PaintedTag* tag : all)
        texts << tag->spec.text;
    return texts;
}

// Searches the wrapped texts first, then the two painted rows, and returns the first match. An
// unknown name and a part with an empty text both give an empty string.
QString GoodsCell::partText(const QString& name) const
{
    for (const WrappedText* text : wrappedTexts())
        if (text->name() == name)
            return text->text();
    for (const PaintedTextRow* row : {&texts_, &painted_})
        if (const QStringList shown = row->shownTexts(name); !shown.isEmpty())
            return shown.first();
    return {};
}

// Same search as partText, but a part that isn't shown gives an empty rectangle instead of its
// last place.
QRect GoodsCell::partRect(const QString& name) const
{
    for (const WrappedText* text : wrappedTexts())
        if (text->name() == name)
            return text->geometry();
    for (const PaintedTextRow* row : {&texts_, &painted_})
        if (const PaintedItem* item = row->find(name); item && item->isShown())
            return item->geometry();
    return {};
}

// Adds up the different widths the wrapped texts were asked to measure; the fixed look has none
// and gives 0.
int GoodsCell::measureCount() const
{
    int count = 0;
    for (const WrappedText* text : wrappedTexts())
        count += text->measureCount();
    return count;
}

// Works from the right edge inwards: the kind tag fixes how far price and detail may reach. In a
// cell 400 wide without status tags, a 35 wide kind tag starts at 390 - 35 = 355, so both end at
// 347 and are 347 - 65 = 282 wide.
void GoodsCell::placeFixed()
{
    const bool withStatus = !statusTags_.isEmpty();
    const int w = width();
    thumb_->move(10, 10);
    const int right = w - 10;
    const QSize kind = kindTag_->item->sizeHint();
    const QRect kindRect(right - kind.width(), withStatus ? 24 : 28, kind.width(), kind.height());
    PaintedTextRow::place(kindTag_->item, kindRect);
    const int textRight = kindRect.x() - 8;
    int codeWidth = 0;
    if (codeText_)
        codeWidth = std::min(kCodeMaxWidth, codeText_->sizeHint().width() + 2);
    const int lineHeight = nameText_->sizeHint().height();
    // The code's width is set aside before the name gets the rest. At 400 wide with a 60 wide code
    // the name may take 390 - 65 - 60 - 8 = 257: a name of 100 keeps its 100 and the code follows
    // at 173, while one of 500 is cut to 257 and the code stands at 330, ending at 390.
    const int nameWidth = std::max(0, std::min(nameAdvance_, right - kTextX - codeWidth - 8));
    PaintedTextRow::place(nameText_, QRect(kTextX, 6, nameWidth, lineHeight));
    if (codeText_)
        PaintedTextRow::place(codeText_,
                              QRect(kTextX + nameWidth + 8, 6,
                                    std::max(0, std::min(codeWidth, right - kTextX - nameWidth - 8)),
                                    lineHeight)); // the name's line: centred on it
    PaintedTextRow::place(priceText_,
                          QRect(kTextX, 25, std::max(0, textRight - kTextX), priceText_->sizeHint().height()));
    PaintedTextRow::place(
        detailText_,
        QRect(kTextX, withStatus ? 50 : 46, std::max(0, textRight - kTextX), detailText_->sizeHint().height()));
    const int tagY = height() - GoodsTag::kMinHeight - 6;
    // The first collected stands at the right edge, so the row reads from the last to the first.
    int x = right;
    for (const PaintedTag& tag : statusTags_) {
        const QSize s = tag.item->sizeHint();
        x -= s.width();
        PaintedTextRow::place(tag.item, QRect(x, tagY, s.width(), s.height()));
        x -= kTagGap;
    }
    // Takes back the gap subtracted after the last tag, giving that tag's left edge. With two tags
    // 35 wide and a right edge of 390 they start at 355 and 315, x ends at 310 and left is 315. A
    // disabled tag 40 wide then starts at 315 - 5 - 40 = 270.
    const int left = x + kTagGap;
    if (chooseDisabledTag_) {
        const QSize s = chooseDisabledTag_->item->sizeHint();
        if (withStatus)
            PaintedTextRow::place(chooseDisabledTag_->item,
                                  QRect(left - kTagGap - s.width(), tagY, s.width(), s.height()));
        else // beside the kind tag: a 70 high cell has no bottom row to put it in
            PaintedTextRow::place(chooseDisabledTag_->item,
                                  QRect(kindRect.x() - kTagGap - s.width(), kindRect.y(), s.width(), s.height()));
    }
}

void GoodsCell::setSelected(bool selected)
{
    if (options_.selected == selected)
        return;
    // Selection changes only the background colour, so a repaint is enough and nothing is placed
    // again.
    options_.selected = selected;
    update();
}

bool GoodsCell::event(QEvent* event)
{
    // A font the cell is given later reaches the texts as it reached their labels.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::Polish)
        for (WrappedText* text : wrappedTexts())
            text->followHost();
    // A cut code or price shows its whole text when hovered, as its label did.
    if (event->type() == QEvent::ToolTip && look_ == Look::fixed) {
        // The event carries the position twice: pos() in the cell's coordinates to find the text,
        // globalPos() for where the tip appears.
        const auto* help = static_cast<QHelpEvent*>(event);
        for (const PaintedText* text : {codeText_, priceText_}) {
            if (!text || !text->geometry().contains(help->pos()))
                continue;
            const QString shown =
                ElidedLabel::elidedLines(text->text(), text->font(), text->textRect().width()).value(0);
            // The text fits as it is, so there is nothing to add and the event goes on to the base
            // class.
            if (shown == text->text())
                break;
            const QString& all = text->text();
            // A very long text is itself cut, with an ellipsis, to keep the tip bounded. The
            // rectangle passed last makes the tip disappear once the pointer leaves that text.
            QToolTip::showText(
                help->globalPos(),
                all.size() <= ElidedLabel::kMaxTipChars ? all : all.first(ElidedLabel::kMaxTipChars) + u"\u2026"_s,
                this, text->geometry());
            return true;
        }
    }
    return ThemeFollower::event(event);
}

void GoodsCell::paintEvent(QPaintEvent* event)
{
    paintFlatCard(this, options_.selected, options_.showDivider && look_ != Look::card);
    // paintFlatCard has its own painter, which has ended by now; two painters must not be active
    // on one widget at the same time. The background also has to come first, as it covers the
    // whole cell.
    QPainter p(this);
    painted_.paint(p);
    // The texts last, over the tags, as their labels were drawn over the cell.
    texts_.paint(p);
    for (const WrappedText* text : wrappedTexts())
        text->paintClipped(p, event->rect());
}

void GoodsCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the fixed look is placed by hand; in the others the layout reacts to the resize.
    if (look_ == Look::fixed)
        placeFixed();
}

// ---- GoodsSaleCell ----------------------------------------------------------------------------

GoodsSaleCell::GoodsSaleCell(const GoodsModel& goods, Options options, QWidget* parent)
    : ThemeFollower(parent), goods_(goods), options_(std::move(options))
{
    setObjectName(u"GoodsSaleCell"_s);
    setupContent();
}

// With the 50 wide thumbnail the stepper fits beside the texts from 20 + 50 + 16 + 144 + 176 = 406
// on. At normal text size outside English, 410 and wider is fixed, 406 to 409 puts the stepper
// beside and 405 puts it below. Where the texts flow anyway, 406 and wider puts it beside.
GoodsSaleCell::Look GoodsSaleCell::lookFor(double width)
{
    if (!GoodsCells::usesFlowLayout() && !GoodsCells::usesFlowLayoutForSaleWidth(width))
        return Look::fixed;
    // Beside the texts when thumbnail, gaps and stepper leave 176 for them.
    return width - 20 - GoodsCells::kThumbSize - 16 - kStepperWidth >= 176 ? Look::flowingBeside : Look::flowingBelow;
}

void GoodsSaleCell::setupContent()
{
    thumb_ = new GoodsThumb(goods_, GoodsCells::kThumbSize, GoodsCells::kThumbRadius, true, this);
    name_ = textLabel(goods_.NAME(), "GoodsSaleCell.name");
    name_->setParent(this);
    price_ = textLabel(options_.priceText ? *options_.priceText : GoodsText::price(goods_), "GoodsSaleCell.price");
    price_->setParent(this);
    detail_ = textLabel(GoodsText::localizedDetail(goods_, L10n::current()), "GoodsSaleCell.detail");
    detail_->setParent(this);
    // The stepper sits in a holder of constant size, so arrange can move it between the looks as
    // one block without touching the stepper.
    slot_ = new QWidget(this);
    slot_->setObjectName(u"GoodsSaleCell.stepper"_s);
    slot_->setFixedSize(kStepperWidth, kStepperHeight);
    auto* stepper = new GoodsQtyStepper(goods_.SALEQTY(), options_.onChanged, options_.springDamping, slot_);
    stepper->setGeometry(0, 0, kStepperWidth, kStepperHeight);
    stepper_ = stepper;
    setAccessibleName(GoodsCells::saleSpokenLabel(goods_, options_.priceText));
    // Reads the accessible name back, so it has to follow the line that sets it.
    stepper->setItem(goods_.NAME(), accessibleName());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    applyTheme();
    // Comes after applyTheme because the fixed look takes its line heights from the labels' fonts.
    arrange(lookFor(width()));
}

// Updates both goods_ and the stepper so that they hold the same number. The spoken label contains
// no sale quantity and can stay as it is.
void GoodsSaleCell::setQuantity(qint64 quantity)
{
    goods_.setSALEQTY(quantity);
    if (auto* stepper = qobject_cast<GoodsQtyStepper*>(stepper_))
        stepper->setQuantity(quantity);
}

void GoodsSaleCell::arrange(Look look)
{
    // Called at every resize, so an unchanged look must not rebuild the layout; the fixed look
    // only needs its parts moved. arranged_ lets the first call through even when look_ already
    // holds the wanted value.
    if (arranged_ && look == look_) {
        if (look_ == Look::fixed)
            placeFixed();
        return;
    }
    arranged_ = true;
    look_ = look;
    // The old layout must go before a new one is made, since a widget accepts only one, and a
    // leftover one would move the parts the fixed look places by hand.
    clearLayout(this);
    const bool fixed = look == Look::fixed;
    for (ElidedLabel* label : {name_, price_, detail_})
        label->setMaxLines(fixed ? 1 : 0);
    // The fixed look shows the name alone and only the flowing ones add the code. The screen
    // reader hears the code in either case, from the label set in setupContent.
    name_->setText(fixed || goods_.CODE().isEmpty() ? goods_.NAME() : nameWithCode(goods_));
    if (fixed) {
        setMinimumHeight(kFixedHeight);
        setMaximumHeight(kFixedHeight);
        placeFixed();
    } else {
        setMinimumHeight(kFixedHeight);
        // Lifts the limit the fixed look may have left behind; otherwise the wrapped texts would
        // stay squeezed into 70.
        setMaximumHeight(QWIDGETSIZE_MAX);
        auto* outer = new RowBoxLayout(QBoxLayout::TopToBottom, this);
        outer->setContentsMargins(10, 10, 10, 10);
        outer->setSpacing(8);
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        row->addWidget(thumb_, 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        column->addWidget(name_);
        column->addWidget(price_);
        column->addWidget(detail_);
        row->addLayout(column, 1);
        outer->addLayout(row);
        if (look == Look::flowingBeside)
            row->addWidget(slot_, 0, Qt::AlignTop);
        else
            outer->addWidget(slot_, 0, Qt::AlignRight);
    }
    // The height the cell asks for depends on the look, so the parent layout has to be told to ask
    // again.
    updateGeometry();
}

// At a width of 410 the texts get 410 - 169 - 65 = 176 and end at 241, while the stepper starts at
// 410 - 20 - 144 = 246, a gap of 5. Its top at 11 centres the 48 high stepper in the 70 high cell.
void GoodsSaleCell::placeFixed()
{
    const int w = width();
    thumb_->move(10, 10);
    const int textWidth = std::max(0, w - kSaleTextEnd - kTextX);
    name_->setGeometry(kTextX, 6, textWidth, name_->sizeHint().height());
    price_->setGeometry(kTextX, 25, textWidth, price_->sizeHint().height());
    detail_->setGeometry(kTextX, 46, textWidth, detail_->sizeHint().height());
    slot_->move(w - kStepperRight - kStepperWidth, 11);
}

int GoodsSaleCell::heightForWidth(int width) const
{
    if (lookFor(width) == Look::fixed)
        return kFixedHeight;
    // The layout can answer only for the look it was built for. For a width that would switch the
    // look, the line below gives an estimate: 70, or 70 + 48 + 8 = 126 when the stepper goes
    // below. The real height follows once arrange has run.
    if (layout() && look_ == lookFor(width))
        return std::max(kFixedHeight, layout()->totalHeightForWidth(width));
    return kFixedHeight + (lookFor(width) == Look::flowingBelow ? kStepperHeight + 8 : 0);
}

QSize GoodsSaleCell::sizeHint() const
{
    // 410 is the narrowest width that still leaves the fixed look its 176 for texts, so a narrower
    // cell still asks for enough room to use it.
    const int w = std::max(width(), 410);
    return {w, heightForWidth(w)};
}

void GoodsSaleCell::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    styleName(name_, t, false);
    styleMoney(price_, t);
    styleDetail(detail_, t);
    update();
}

void GoodsSaleCell::paintEvent(QPaintEvent*)
{
    paintFlatCard(this, false, true);
}

void GoodsSaleCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The width alone can switch the look here, so each resize chooses again before anything is
    // placed.
    arrange(lookFor(width()));
}

// ---- GoodsStockCell ---------------------------------------------------------------------------

GoodsStockCell::GoodsStockCell(const GoodsModel& goods, Options options, QWidget* parent)
    : ThemeFollower(options.onTap, parent), goods_(goods), options_(std::move(options))
{
    setObjectName(u"GoodsStockCell"_s);
    setupContent();
}

void GoodsStockCell::setupContent()
{
    // Settled once; applyTheme and resizeEvent rely on it to know whether a layout exists or the
    // parts are placed by hand.
    flowing_ = GoodsCells::usesFlowLayout();
    thumb_ = new GoodsThumb(goods_, GoodsCells::kThumbSize, GoodsCells::kThumbRadius, true, this);
    name_ = textLabel(flowing_ ? nameWithCode(goods_) : goods_.NAME() + u"  "_s + goods_.CODE(), "GoodsStockCell.name");
    name_->setParent(this);
    price_ = textLabel(GoodsText::localizedRetailPrice(goods_, L10n::current()), "GoodsStockCell.price");
    price_->setParent(this);
    // A stock line from the caller takes the place of the cell's own label, and stock_ then stays
    // null, so later uses of it have to check.
    if (!options_.stockLine) {
        stock_ = textLabel(GoodsText::localizedStock(goods_, L10n::current()), "GoodsStockCell.stock");
        stock_->setParent(this);
    }
    QWidget* stockLine = options_.stockLine ? options_.stockLine : static_cast<QWidget*>(stock_);
    // The caller's widgets become children of the cell, which from then on places them and deletes
    // them with itself. Each of them is optional.
    for (QWidget* w : {options_.priceExtra, options_.stockLine, options_.stockExtra})
        if (w)
            w->setParent(this);
    setAccessibleName(GoodsCells::stockSpokenLabel(goods_, options_.stockLine != nullptr));
    if (options_.onTap)
        setCursor(Qt::PointingHandCursor);

    // The extras sit at the end of the price and stock rows, where the stretch on the text before
    // them keeps them at the right. In the fixed look no layout is made and placeFixed does the
    // work.
    if (flowing_) {
        for (ElidedLabel* label : {name_, price_, stock_})
            if (label)
                label->setMaxLines(0);
        auto* row = new RowBoxLayout(QBoxLayout::LeftToRight, this);
        row->setContentsMargins(10, 10, 10, 10);
        row->setSpacing(10);
        row->addWidget(thumb_, 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        column->addWidget(name_);
        auto* priceRow = new QHBoxLayout;
        priceRow->addWidget(price_, 1);
        if (options_.priceExtra)
            priceRow->addWidget(options_.priceExtra);
        column->addLayout(priceRow);
        auto* stockRow = new QHBoxLayout;
        stockRow->addWidget(stockLine, 1);
        if (options_.stockExtra)
            stockRow->addWidget(options_.stockExtra);
        column->addLayout(stockRow);
        row->addLayout(column, 1);
        setMinimumHeight(kFixedHeight);
    } else {
        setFixedHeight(kFixedHeight);
    }
    applyTheme();
}

// The price takes only the width of its text, so that the extra can follow it directly. A 60 wide
// price text gives 62, and the extra starts at 65 + 62 + 6 = 133.
void GoodsStockCell::placeFixed()
{
    const int w = width();
    thumb_->move(10, 10);
    const int right = w - 10;
    name_->setGeometry(kTextX, 6, std::max(0, right - kTextX), name_->sizeHint().height());
    const QSize priceSize = price_->sizeHint();
    const int priceWidth = std::min(textWidth(price_), std::max(0, right - kTextX));
    price_->setGeometry(kTextX, 25, priceWidth, priceSize.height());
    if (options_.priceExtra) {
        const QSize s = options_.priceExtra->sizeHint();
        // Centres the extra on the price line: 16 high beside a price 20 high starts 2 lower, at
        // 27, and a taller one starts above the line.
        options_.priceExtra->setGeometry(kTextX + priceWidth + 6, 25 + (priceSize.height() - s.height()) / 2, s.width(),
                                         s.height());
    }
    // The stock line ends 6 before this edge. In a cell 400 wide it gets 390 - 6 - 65 = 319
    // without an extra; an extra 40 wide moves the edge to 350 and leaves 279.
    int extraLeft = right;
    if (options_.stockExtra) {
        const QSize s = options_.stockExtra->sizeHint();
        extraLeft = right - s.width();
        options_.stockExtra->setGeometry(extraLeft, height() - 8 - s.height(), s.width(), s.height());
    }
    QWidget* line = options_.stockLine ? options_.stockLine : static_cast<QWidget*>(stock_);
    const QSize s = line->sizeHint();
    line->setGeometry(kTextX, 46, std::max(0, extraLeft - 6 - kTextX), s.height());
}

void GoodsStockCell::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    styleName(name_, t, false);
    UiText::apply(price_, t, t.textTheme.bodyMedium, semanticColorsOf(t).money);
    if (stock_)
        styleDetail(stock_, t);
    // New fonts change the size hints the fixed places are built from. At construction this is
    // also the first time the parts are placed.
    if (!flowing_)
        placeFixed();
    update();
}

void GoodsStockCell::paintEvent(QPaintEvent*)
{
    paintFlatCard(this, false, true);
}

void GoodsStockCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!flowing_)
        placeFixed();
}
