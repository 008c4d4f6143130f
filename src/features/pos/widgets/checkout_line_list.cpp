/*
 * Paints a list of sale lines as rows of one widget, with the thumbnails as its child widgets, and
 * turns taps, drags, keys and the context menu into open and delete requests. New lines or changed
 * values enter through setLines and refresh, and arrange then gives the rows the tops and heights
 * that painting, hit tests and thumbnail placement read. Texts, fonts, heights and cut strings are
 * cached apart, so a change has to drop the caches built on it before the next layout. Mouse
 * events on the list and on its thumbnails run through the same press, move and release steps,
 * which share the pressed row and the drag state. Opening and deleting hand the line to the
 * owner's callbacks in a later turn and take no row out themselves.
 */
#include "features/pos/widgets/checkout_line_list.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/fmt.h"
#include "features/pos/widgets/pos_retail_swipe_delete.h"
#include "shared/sale/pos_retail_calc.h"
#include "shared/widgets/goods_thumbnail.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The row's box model, as the cart rows have always been laid out.
constexpr int kPadX = 16;
constexpr int kPadY = 10;
constexpr int kThumbSide = 50;
constexpr int kThumbRadius = 6;
constexpr int kThumbGap = 12; // thumbnail to texts
constexpr int kLineGap = 4; // between the text lines
constexpr int kRunGap = 8; // between the pieces of the price run
constexpr int kWarningSide = 15;

// textsOf both passes this text to the commission formatter and compares the result with it, so
// the two uses must get the same string.
QString placeholderText()
{
    return L10n::text(u"尚未录入员工提成，点击进行录入"_s, u"尚未錄入員工提成，點擊進行錄入"_s,
                      u"No employee commission has been entered. Tap to add it."_s);
}

// Lines already cut by ElidedLabel::elidedLines, placed as ElidedLabel::paintLines places them
// (left, centred in the box as a block): the row keeps the cut, so a repaint shapes each line once.
void paintCutLines(QPainter& p, const QRect& box, const QStringList& lines)
{
    // The lines are centred as one block: two lines of 18 in a box 40 high start (40 - 36) / 2 = 2
    // below its top.
    const int spacing = QFontMetrics(p.font()).lineSpacing();
    int y = box.top() + (box.height() - int(lines.size()) * spacing) / 2;
    for (const QString& line : lines) {
        p.drawText(QRect(box.left(), y, box.width(), spacing), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   line);
        y += spacing;
    }
}

// A single-line label's box for its text, as a label measures it.
QSize labelSize(const QFontMetrics& fm, const QString& text)
{
    return fm.boundingRect(0, 0, 2000, 2000, Qt::AlignLeft, text).size();
}

// A text style may carry no colour of its own; the fallback then stands in.
QColor inkOf(const TextStyle& style, const QColor& fallback)
{
    return style.color.isValid() ? style.color : fallback;
}

} // namespace

// Fonts and line heights of the theme in force; made again when the theme or the fonts change.
struct CheckoutLineList::Metrics
{
    QFont name, small, medium;
    int nameLine = 0; // one line of the name
    int smallLine = 0; // a one-line label in the small font
    int runLine = 0; // the price run
    int fixedPart = 0; // a row's height without its name lines
};

CheckoutLineList::CheckoutLineList(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options))
{
    setObjectName(u"checkoutLineList"_s);
    // Reached with Tab, not by a tap: a tap opens the line and leaves no focus border behind.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Names take one or two lines depending on the width, so the layout has to ask heightForWidth
    // rather than rely on a fixed height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Drawn once per theme into a picture the rows share; never shown itself.
    warningImage_ = AppImages::image(u"g感叹号"_s, {.width = kWarningSide, .height = kWarningSide}, this);
    warningImage_->setObjectName(u"goodsSale.noCommission"_s);
    warningImage_->hide();
    setAccessibleName(L10n::text(u"商品明细"_s, u"商品明細"_s, u"Items"_s));
}

// Defaulted here and not in the class, because deleting the cached Metrics needs its full
// definition, which this source file holds.
CheckoutLineList::~CheckoutLineList() = default;

// Builds a row's strings from the line's present values and the current language. They are a
// snapshot: after either changes, the row must be refreshed or marked stale.
CheckoutLineList::RowTexts CheckoutLineList::textsOf(const GoodsModel& line)
{
    const S& set = L10n::current();
    RowTexts t;
    t.name = line.NAME();
    t.detail = GoodsText::price(line) + u"  "_s + GoodsText::localizedDetail(line, set);
    const QString rate = Fmt::fixed(Json(f32(line.raw(u"DISCOUNTRATE"_s))));
    t.discount = (line.ISNODISCOUNT() ? L10n::text(u"不计折扣"_s, u"不計折扣"_s, u"Excluded from discount: "_s)
                                      : L10n::text(u"折扣"_s, u"折扣"_s, u"Discount "_s))
        + rate;
    t.price = u"¥"_s + posMoneyText(line.raw(u"DISCOUNTPRICE"_s));
    t.qty = u"x "_s + Fmt::zi(line.raw(u"SALEQTY"_s));
    const QString placeholder = placeholderText();
    t.commission = PosRetailCalc::commissionText(
        xgxzGoodsDataArr(line),
        [&set](const QString& employee, const QString& money) {
            return set.p5PosServiceCommissionEmployeeAmount(employee, money);
        },
        placeholder);
    // The warning marks exactly the lines that show the placeholder.
    t.missingCommission = t.commission == placeholder;
    return t;
}

// Made on first use and kept until applyTheme drops it. A reference taken from here must not be
// held across that call.
const CheckoutLineList::Metrics& CheckoutLineList::metrics() const
{
    if (!metrics_) {
        const AppTheme& t = AppTheme::of(this);
        auto m = std::make_unique<Metrics>();
        m->name = UiText::font(t, t.textTheme.titleSmall);
        m->small = UiText::font(t, t.textTheme.bodySmall);
        m->medium = UiText::font(t, t.textTheme.bodyMedium);
        const QFontMetrics small(m->small);
        const QFontMetrics medium(m->medium);
        m->nameLine = QFontMetrics(m->name).lineSpacing();
        m->smallLine = labelSize(small, u"Ag"_s).height();
        // The run is as tall as its tallest possible piece, the warning icon included, so a row
        // keeps its height when the icon comes or goes.
        m->runLine = std::max({m->smallLine, labelSize(medium, u"Ag"_s).height(), kWarningSide});
        // Four blocks of text leave three gaps. With a small line of 16 and a run of 20 this is 20
        // + 12 + 32 + 20 = 84, and one name line of 20 makes the row 104 high.
        m->fixedPart = 2 * kPadY + 3 * kLineGap + 2 * m->smallLine + m->runLine;
        metrics_ = std::move(m);
    }
    return *metrics_;
}

int CheckoutLineList::textLeft() const
{
    return kPadX + kThumbSide + kThumbGap;
}

// Texts start at 16 + 50 + 12 = 78 and stop 16 short of the right edge, so a list 360 wide leaves
// them 266. A list too narrow for that gives 0, never a negative width.
int CheckoutLineList::textWidth(int width) const
{
    return std::max(0, width - textLeft() - kPadX);
}

// Must use the same formula as arrange, or the height promised to the layout differs from the one
// the rows take. It reads the stored name as it is, so a stale name has to be renewed before this
// is called.
int CheckoutLineList::measure(const Row& row, int width) const
{
    const Metrics& m = metrics();
    const int lines =
        std::max<int>(1, int(ElidedLabel::elidedLines(row.texts.name, m.name, textWidth(width), 2).size()));
    // A row is never lower than its thumbnail with padding, 2 * 10 + 50 = 70, however small the
    // fonts are.
    return std::max(2 * kPadY + kThumbSide, m.fixedPart + lines * m.nameLine);
}

// Answers from the current layout if the width matches, then from the heights already measured for
// other widths, and measures all rows as a last resort. Layouts may ask for several widths in
// turn, and shaping every name each time would be costly.
int CheckoutLineList::heightForWidth(int width) const
{
    if (width == laidOutWidth_)
        return totalHeight_;
    if (auto it = heightAt_.constFind(width); it != heightAt_.cend())
        return *it;
    int h = 0;
    for (const Row& row : rows_)
        h += measure(row, width);
    heightAt_.insert(width, h);
    return h;
}

QSize CheckoutLineList::sizeHint() const
{
    const int w = std::max(width(), 360);
    return {w, heightForWidth(w)};
}

QSize CheckoutLineList::minimumSizeHint() const
{
    // 78 + 16 = 94 wide: the paddings and the thumbnail, with no room for text.
    return {textLeft() + kPadX, 0};
}

// Stacks the rows from the top and moves their thumbnails along: rows of 104 and 70 get tops 0 and
// 104 and a total of 174. The result tells whether the total changed, which is when the caller has
// to tell the layout.
bool CheckoutLineList::arrange()
{
    const int w = width();
    const int before = totalHeight_;
    const Metrics& m = metrics();
    int y = 0;
    for (Row& row : rows_) {
        row.top = y;
        row.nameLines = std::max<int>(1, int(ElidedLabel::elidedLines(row.texts.name, m.name, textWidth(w), 2).size()));
        row.height = std::max(2 * kPadY + kThumbSide, m.fixedPart + row.nameLines * m.nameLine);
        y += row.height;
        placeThumb(row);
    }
    // From here on heightForWidth may answer with the total for this width, and resizeEvent skips
    // a resize that keeps it.
    laidOutWidth_ = w;
    totalHeight_ = y;
    return totalHeight_ != before;
}

// The thumbnail is a widget and does not follow the painter's translation in paintRow. The shift
// must be rounded the same way in both places, or picture and text drift apart by a pixel during a
// swipe.
void CheckoutLineList::placeThumb(const Row& row) const
{
    if (!row.thumb)
        return;
    const int shift = int(std::lround(PosRetailSwipeDelete::kTravel * row.swipe));
    row.thumb->move(kPadX - shift, row.top + kPadY);
}

GoodsModel CheckoutLineList::line(int row) const
{
    return row >= 0 && row < rows_.size() ? rows_[row].line : GoodsModel();
}

CheckoutLineList::RowTexts CheckoutLineList::texts(int row) const
{
    return row >= 0 && row < rows_.size() ? textsAt(row) : RowTexts();
}

QRect CheckoutLineList::rowRect(int row) const
{
    if (row < 0 || row >= rows_.size())
        return {};
    return QRect(0, rows_[row].top, width(), rows_[row].height);
}

// Gives -1 beside the rows, above them and below the last one. A row owns its top pixel but not
// the one at top + height: with rows of 104 and 70, y = 103 is row 0 and y = 104 is row 1.
int CheckoutLineList::rowAt(const QPoint& pos) const
{
    if (pos.x() < 0 || pos.x() >= width())
        return -1;
    // Rows are in order from the top: the first that ends below the point holds it.
    auto it = std::upper_bound(rows_.cbegin(), rows_.cend(), pos.y(),
                               [](int y, const Row& row) { return y < row.top + row.height; });
    if (it == rows_.cend() || pos.y() < it->top)
        return -1;
    return int(it - rows_.cbegin());
}

double CheckoutLineList::swipeValue(int row) const
{
    return row >= 0 && row < rows_.size() ? rows_[row].swipe : 0.0;
}

GoodsThumb* CheckoutLineList::thumb(int row) const
{
    return row >= 0 && row < rows_.size() ? rows_[row].thumb.data() : nullptr;
}

QRect CheckoutLineList::nameRect(const Row& row) const
{
    const Metrics& m = metrics();
    return QRect(textLeft(), row.top + kPadY, textWidth(width()), row.nameLines * m.nameLine);
}

// Repeats the vertical steps of paintRow, so a change to the order or gaps there must be made here
// too. With a name line of 20, small lines of 16 and a run of 20 the box starts 10 + 20 + 16 + 20
// + 12 = 78 below the row's top.
QRect CheckoutLineList::commissionRect(const Row& row) const
{
    const Metrics& m = metrics();
    const int y = row.top + kPadY + row.nameLines * m.nameLine + m.smallLine + m.runLine + 3 * kLineGap;
    return QRect(textLeft(), y, textWidth(width()), m.smallLine);
}

// The index comes from the row's address, so the argument must be an element of rows_ itself and
// not a copy.
QString CheckoutLineList::spokenText(const Row& row) const
{
    const RowTexts& t = textsAt(int(&row - rows_.data()));
    return QStringList{t.name, t.detail, t.discount, t.price, t.qty, t.commission}.join(u", "_s);
}

// Lines are matched by the identity of their shared value object, not by content, so two lines
// with equal goods stay two rows.
void CheckoutLineList::setLines(const QList<GoodsModel>& lines)
{
    bool same = lines.size() == rows_.size();
    for (qsizetype i = 0; same && i < lines.size(); ++i)
        same = rows_[i].line.values().isSameObject(lines[i].values());
    // The same objects in the same order mean that at most their values changed: texts are
    // renewed, while thumbnails, swipes and a press in progress stay untouched.
    if (same) {
        refresh();
        return;
    }
    QList<Row> old = std::move(rows_);
    rows_.clear();
    rows_.reserve(lines.size());
    for (const GoodsModel& line : lines) {
        // A line that stays keeps its row with the thumbnail, the swipe and any running animation.
        // The row is taken out of the old list once claimed, so no two new rows can share one
        // thumbnail.
        auto kept = std::find_if(old.begin(), old.end(),
                                 [&](const Row& r) { return r.thumb && r.line.values().isSameObject(line.values()); });
        if (kept != old.end()) {
            Row row = std::move(*kept);
            old.erase(kept);
            row.texts = textsOf(line);
            row.stale = false;
            rows_.append(std::move(row));
            continue;
        }
        Row row;
        row.line = line;
        row.texts = textsOf(line);
        row.thumb = new GoodsThumb(line, kThumbSide, kThumbRadius, true, this);
        row.thumb->installEventFilter(this);
        // A child created after its parent was shown stays hidden until it is shown itself.
        row.thumb->show();
        rows_.append(std::move(row));
    }
    // Whatever was not claimed above belongs to lines that have gone.
    for (Row& gone : old) {
        if (gone.anim)
            gone.anim->deleteLater();
        if (gone.thumb) {
            // It may be the widget whose event led here: it goes once that has returned.
            gone.thumb->hide();
            gone.thumb->deleteLater();
        }
    }
    // Tab goes from the list through its thumbnails in the order of the rows.
    QWidget* before = this;
    for (const Row& row : rows_) {
        QWidget::setTabOrder(before, row.thumb);
        before = row.thumb;
    }
    // The current row is kept by position, not by line: with position 4 and three lines left it
    // becomes 2. An empty list has -1.
    if (rows_.isEmpty())
        current_ = -1;
    else
        current_ = std::clamp(current_, 0, int(rows_.size()) - 1);
    // The pressed index counted in the old rows, so a press or drag in progress is dropped instead
    // of moving another row.
    pressed_ = -1;
    drag_ = {};
    // No widget has the width -1, so this forces a fresh measure; the cached heights belonged to
    // the old rows.
    laidOutWidth_ = -1;
    heightAt_.clear();
    arrange();
    updateGeometry();
    update();
}

// Reads the values of the same rows again. Rows out of view are marked stale, and textsAt renews
// them when they are next needed.
void CheckoutLineList::refresh()
{
    // Repricing a long cart makes every row's texts anew; only the rows in view are worth it now.
    const QRect seen = visibleRegion().boundingRect();
    bool measureAgain = false;
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        const QRect box = rowRect(int(i));
        // While the list is hidden its visible region is empty, so all rows take this branch.
        if (!box.intersects(seen)) {
            // The name sets the row's height, so a new one is measured at once.
            if (row.line.NAME() != row.texts.name)
                measureAgain = true;
            row.stale = true;
            continue;
        }
        RowTexts now = textsOf(row.line);
        row.stale = false;
        if (now == row.texts)
            continue;
        measureAgain = measureAgain || now.name != row.texts.name;
        row.texts = std::move(now);
        // Only this row's pixels change, unless its height does (below).
        update(box);
    }
    // A new name can change the number of its lines and so move all rows below. Stale texts are
    // renewed first, because arrange and measure read the stored names directly.
    if (measureAgain) {
        for (Row& row : rows_)
            textsAt(int(&row - rows_.data()));
        laidOutWidth_ = -1;
        heightAt_.clear();
        if (arrange())
            updateGeometry();
        // Rows can move even when the total stays the same, say if one name gains a line and
        // another loses one, so this repaint does not depend on arrange's answer.
        update();
    }
    if (current_ >= 0)
        setAccessibleDescription(spokenText(rows_[current_]));
}

// Renews the texts on demand, even from const methods such as paintRow. The index is not checked
// here, so callers must pass an existing row.
const CheckoutLineList::RowTexts& CheckoutLineList::textsAt(int index) const
{
    Row& row = rows_[index];
    if (row.stale) {
        row.texts = textsOf(row.line);
        row.stale = false;
    }
    return row.texts;
}

// Out-of-range rows are pulled to the nearest end, which lets the arrow keys pass current_ - 1 or
// current_ + 1 unchecked.
void CheckoutLineList::setCurrentRow(int row)
{
    if (rows_.isEmpty())
        row = -1;
    else
        row = std::clamp(row, 0, int(rows_.size()) - 1);
    if (row == current_)
        return;
    const int before = current_;
    current_ = row;
    // The focus ring is the one thing painted differently for the current row, and it needs focus,
    // so without focus there is nothing to repaint. A former row of -1 gives an empty rectangle,
    // which update ignores.
    if (hasFocus()) {
        update(rowRect(before));
        update(rowRect(current_));
    }
    if (current_ >= 0) {
        setAccessibleDescription(spokenText(rows_[current_]));
        ensureVisible(current_);
    }
}

void CheckoutLineList::ensureVisible(int index)
{
    // The list sits in the page's scrolling body: bring the row into that view.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            if (area->widget() && area->widget()->isAncestorOf(this)) {
                const QRect r = rowRect(index);
                const QPoint at = mapTo(area->widget(), r.center());
                // The scroll area takes a point and margins around it. Half the row's height plus
                // 8 shows the whole row with a little air: a row of 104 asks for 60 above and
                // below its centre. The search ends at the nearest scroll area.
                area->ensureVisible(at.x(), at.y(), r.width() / 2, r.height() / 2 + 8);
            }
            return;
        }
    }
}

// Drops what was derived from fonts and colours, and must do so before arrange, which rebuilds the
// metrics. The cut strings in the rows may stay, as paintRow compares their fonts itself.
void CheckoutLineList::applyTheme()
{
    metrics_.reset();
    warning_ = QPixmap();
    laidOutWidth_ = -1;
    heightAt_.clear();
    if (arrange())
        updateGeometry();
    update();
}

bool CheckoutLineList::event(QEvent* event)
{
    if (isThemeChange(event))
        applyTheme();
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        applyTheme();
        break;
    case QEvent::LanguageChange:
        refresh();
        break;
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = rowAt(help->pos());
        if (index >= 0) {
            const Row& row = rows_[index];
            // The row may be stale; this renews its texts before they are read through the
            // reference below.
            textsAt(index);
            // The commission's whole text, and a name cut at its second line.
            const QRect commission = commissionRect(row);
            const QRect name = nameRect(row);
            if (commission.contains(help->pos())) {
                QToolTip::showText(help->globalPos(), row.texts.commission, this, commission);
                return true;
            }
            if (name.contains(help->pos())) {
                const QStringList lines = ElidedLabel::elidedLines(row.texts.name, metrics().name, name.width(), 2);
                // A trailing ellipsis marks a cut name, unless the name itself ends with one; then
                // no tip is shown.
                const bool cut =
                    !lines.isEmpty() && lines.last().endsWith(u'\u2026') && !row.texts.name.endsWith(u'\u2026');
                if (cut) {
                    QToolTip::showText(help->globalPos(), row.texts.name, this, name);
                    return true;
                }
            }
        }
        // Away from both texts an earlier tip is taken down, and the ignored event lets the parent
        // widget offer its own.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void CheckoutLineList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Heights depend on the width alone, so a change of height needs no new layout.
    if (width() != laidOutWidth_ && arrange())
        updateGeometry();
}

void CheckoutLineList::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect exposed = event->rect();
    // rowAt gives -1 when the exposed part starts below the last row. The loop then begins at row
    // 0 and skips the rows that end above.
    const int first = std::max(0, rowAt(QPoint(0, exposed.top())));
    for (int i = first; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        if (row.top >= exposed.bottom() + 1)
            break;
        if (row.top + row.height <= exposed.top())
            continue;
        paintRow(p, row, i == current_ && hasFocus());
    }
}

// Paints all of a row but its thumbnail, which draws itself as a child widget.
void CheckoutLineList::paintRow(QPainter& p, const Row& row, bool current) const
{
    const AppTheme& t = AppTheme::of(this);
    const Metrics& m = metrics();
    const RowTexts& s = textsAt(int(&row - rows_.data()));
    const QRect box(0, row.top, width(), row.height);
    const int shift = int(std::lround(PosRetailSwipeDelete::kTravel * row.swipe));
    const QColor text = palette().color(QPalette::WindowText);
    const QColor secondary = t.scheme.onSurfaceVariant;
    // Asked for at every paint, so the colour may follow the owner's state; without the option the
    // theme's error colour is used.
    const QColor money = options_.moneyColor ? options_.moneyColor() : t.scheme.error;

    p.save();
    // Set before the translation, so the clip stays on the row while its content slides left
    // underneath.
    p.setClipRect(box);
    p.translate(-shift, 0);
    const int x = textLeft();
    const int w = textWidth(width());
    int y = row.top + kPadY;

    const QFontMetrics small(m.small);
    const QFontMetrics medium(m.medium);
    Shaped& shaped = row.shaped;
    // Cutting and measuring text is the costly part of a paint. The results are reused until a
    // text, the width or a font changes, so the frames of a swipe only draw.
    if (shaped.width != w || !(shaped.texts == s) || shaped.name != m.name || shaped.small != m.small
        || shaped.medium != m.medium) {
        shaped.texts = s;
        shaped.width = w;
        shaped.name = m.name;
        shaped.small = m.small;
        shaped.medium = m.medium;
        shaped.nameLines = ElidedLabel::elidedLines(s.name, m.name, w, 2);
        shaped.detail = small.elidedText(s.detail, Qt::ElideRight, w);
        shaped.commission = small.elidedText(s.commission, Qt::ElideRight, w);
        shaped.runWidths[0] = labelSize(small, s.discount).width();
        shaped.runWidths[1] = labelSize(medium, s.price).width();
        shaped.runWidths[2] = labelSize(medium, s.qty).width();
    }

    p.setFont(m.name);
    p.setPen(inkOf(t.textTheme.titleSmall, text));
    paintCutLines(p, QRect(x, y, w, row.nameLines * m.nameLine), shaped.nameLines);
    y += row.nameLines * m.nameLine + kLineGap;

    p.setFont(m.small);
    p.setPen(secondary);
    p.drawText(QRect(x, y, w, m.smallLine), Qt::AlignLeft | Qt::AlignVCenter, shaped.detail);
    y += m.smallLine + kLineGap;

    // The warning moves the rest of the run right by 15 + 8 = 23, so the discount starts at 101
    // instead of 78.
    int runX = x;
    if (s.missingCommission) {
        // Taken when first needed after a theme change, then shared by all rows.
        if (warning_.isNull())
            warning_ = warningImage_->grab();
        p.drawPixmap(QRect(runX, y + (m.runLine - kWarningSide) / 2, kWarningSide, kWarningSide), warning_);
        runX += kWarningSide + kRunGap;
    }
    const struct
    {
        const QString& text;
        const QFont& font;
        int width;
        QColor color;
    } run[] = {{s.discount, m.small, shaped.runWidths[0], secondary},
               {s.price, m.medium, shaped.runWidths[1], money},
               {s.qty, m.medium, shaped.runWidths[2], inkOf(t.textTheme.bodyMedium, text)}};
    // The pieces follow one another at their measured widths and are not elided; a run that is too
    // long ends at the row's clip. With a discount 80 wide and no warning, the price starts at 78
    // + 80 + 8 = 166.
    for (const auto& piece : run) {
        p.setFont(piece.font);
        p.setPen(piece.color);
        p.drawText(QRect(runX, y, piece.width, m.runLine), Qt::AlignLeft | Qt::AlignVCenter, piece.text);
        runX += piece.width + kRunGap;
    }
    y += m.runLine + kLineGap;

    p.setFont(m.small);
    p.setPen(s.missingCommission ? t.scheme.error : secondary);
    p.drawText(QRect(x, y, w, m.smallLine), Qt::AlignLeft | Qt::AlignVCenter, shaped.commission);
    p.restore();

    // Drawn after the painter is restored, because this area fills the strip the content has left
    // at the right edge and must not shift with it.
    if (shift > 0) {
        SwipeDeleteRow::paintDeleteArea(p, QRect(width() - shift, row.top, shift, row.height), t,
                                        PosRetailSwipeDelete::deleteText());
    }
    if (current && t.components.buttonFocusRing.color.isValid()) {
        // The outline is centred on its path, so it is inset by half its width to stay within the
        // row: a ring 2 wide moves in by 1 on every side.
        const double rw = std::max(1.0, t.components.buttonFocusRing.width);
        p.setPen(QPen(t.components.buttonFocusRing.color, rw));
        p.setBrush(Qt::NoBrush);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawRoundedRect(QRectF(box).adjusted(rw / 2, rw / 2, -rw / 2, -rw / 2), kThumbRadius, kThumbRadius);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
}

int CheckoutLineList::indexOf(const QObject* thumb) const
{
    for (qsizetype i = 0; i < rows_.size(); ++i)
        if (rows_[i].thumb == thumb)
            return int(i);
    return -1;
}

// The swipe runs from 0, closed, to 1, shifted by the full travel. Changes go through here so that
// the thumbnail and the painted content move together.
void CheckoutLineList::setSwipe(int index, double value)
{
    if (index < 0 || index >= rows_.size())
        return;
    Row& row = rows_[index];
    value = std::clamp(value, 0.0, 1.0);
    if (value == row.swipe)
        return;
    row.swipe = value;
    placeThumb(row);
    update(rowRect(index));
}

// Each row has one animation, made on first use and reused. The index must be that of an existing
// row.
void CheckoutLineList::animateSwipe(int index, double target)
{
    Row& row = rows_[index];
    if (!row.anim) {
        row.anim = new QVariantAnimation(this);
        row.anim->setEasingCurve(QEasingCurve::Linear);
        const GoodsModel line = row.line;
        connect(row.anim, &QVariantAnimation::valueChanged, this, [this, line](const QVariant& v) {
            // Found by its line: rows may have moved since the animation began.
            for (qsizetype i = 0; i < rows_.size(); ++i)
                if (rows_[i].line.values().isSameObject(line.values()))
                    setSwipe(int(i), v.toDouble());
        });
    }
    // Starting from the present swipe lets a row caught halfway continue from there without a
    // jump.
    row.anim->stop();
    if (row.swipe == target)
        return;
    row.anim->setDuration(SwipeDeleteRow::animationMs(row.swipe, target));
    row.anim->setStartValue(row.swipe);
    row.anim->setEndValue(target);
    row.anim->start();
}

// An index of -1 records a press that belongs to no draggable row. On a row, a running animation
// stops so that the row stays where the pointer caught it.
void CheckoutLineList::pointerPress(int index, QPointF global, qint64 time)
{
    pressed_ = index;
    drag_.press(global, time);
    if (index >= 0 && rows_[index].anim)
        rows_[index].anim->stop();
}

// True means the row has moved and the event is used up; on false the caller lets the event take
// its normal course.
bool CheckoutLineList::pointerMove(QPointF global, qint64 time)
{
    if (pressed_ < 0)
        return false;
    const std::optional<double> dx = drag_.move(global, time);
    if (!dx)
        return false;
    // Moving left gives a negative dx and opens the row: from 0.2, a move left by half the travel
    // gives 0.7. setSwipe limits the result to 0 and 1.
    setSwipe(pressed_, rows_[pressed_].swipe - *dx / PosRetailSwipeDelete::kTravel);
    return true;
}

// Ends the press, whatever comes of it. True means that the release settled a drag or closed an
// open row; false leaves it to the caller to treat it as a tap.
bool CheckoutLineList::pointerRelease(qint64 time)
{
    const int index = pressed_;
    pressed_ = -1;
    const std::optional<double> velocity = drag_.release(time);
    if (index < 0 || index >= rows_.size())
        return false;
    // A velocity means a drag has ended: the row settles open or closed by its position and speed.
    if (velocity) {
        animateSwipe(index, SwipeDeleteRow::settleTarget(rows_[index].swipe, *velocity));
        return true;
    }
    if (rows_[index].swipe > 0) {
        // A tap on the shifted content only closes the row.
        animateSwipe(index, 0);
        return true;
    }
    return false;
}

void CheckoutLineList::open(int index)
{
    if (index < 0 || index >= rows_.size() || !options_.onOpen)
        return;
    // The action may change the lines: it runs in a later turn.
    QMetaObject::invokeMethod(
        this, [f = options_.onOpen, line = rows_[index].line] { f(line); }, Qt::QueuedConnection);
}

// Closes the row at once, without animation, and asks the owner to delete the line. The row itself
// stays until setLines is called without that line.
void CheckoutLineList::remove(int index)
{
    if (index < 0 || index >= rows_.size())
        return;
    if (rows_[index].anim)
        rows_[index].anim->stop();
    setSwipe(index, 0);
    if (options_.onDelete)
        QMetaObject::invokeMethod(
            this, [f = options_.onDelete, line = rows_[index].line] { f(line); }, Qt::QueuedConnection);
}

namespace {

// The strip lies along the right edge and is as wide as the shift. QRect::right() is the last
// pixel inside, hence the + 1: in a row from 0 to 359 with a shift of 80 it starts at x = 280.
bool inDeleteArea(const QRect& row, double swipe, const QPoint& pos)
{
    const int shift = int(std::lround(PosRetailSwipeDelete::kTravel * swipe));
    return shift > 0 && row.contains(pos) && pos.x() >= row.right() + 1 - shift;
}

} // namespace

void CheckoutLineList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int index = rowAt(event->position().toPoint());
    if (index >= 0)
        setCurrentRow(index);
    // The delete area is a button of its own: a press there starts no drag.
    if (index >= 0 && inDeleteArea(rowRect(index), rows_[index].swipe, event->position().toPoint()))
        pointerPress(-1, event->globalPosition(), qint64(event->timestamp()));
    else
        pointerPress(index, event->globalPosition(), qint64(event->timestamp()));
    // A press on the delete area leaves no pressed row, so the release finds its row again through
    // this point.
    pressPos_ = event->position().toPoint();
    event->accept();
}

void CheckoutLineList::mouseMoveEvent(QMouseEvent* event)
{
    if (!pointerMove(event->globalPosition(), qint64(event->timestamp())))
        QWidget::mouseMoveEvent(event);
}

void CheckoutLineList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    // Copied because pointerRelease clears pressed_, while the tap below still needs the row.
    const int pressedRow = pressed_;
    if (pressedRow < 0) {
        // Pressed on a delete area: released on the same one, the line goes.
        const int index = rowAt(pressPos_);
        if (index >= 0 && rowAt(pos) == index && inDeleteArea(rowRect(index), rows_[index].swipe, pos)
            && inDeleteArea(rowRect(index), rows_[index].swipe, pressPos_))
            remove(index);
        return;
    }
    if (pointerRelease(qint64(event->timestamp())))
        return;
    // Sliding off the row before letting go cancels the tap.
    if (rowAt(pos) == pressedRow)
        open(pressedRow);
}

bool CheckoutLineList::eventFilter(QObject* watched, QEvent* event)
{
    // The thumbnails browse the photos on a tap, but a drag that starts on one moves its row, and
    // an open row's thumbnail only closes the row.
    const int index = indexOf(watched);
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            break;
        setCurrentRow(index);
        pointerPress(index, e->globalPosition(), qint64(e->timestamp()));
        // The event's position is relative to the thumbnail; pressPos_ is kept in the list's
        // coordinates for both sources.
        pressPos_ = mapFromGlobal(e->globalPosition().toPoint());
        // Keeping the press from the thumbnail prevents it from starting a tap of its own; the
        // release then closes the row.
        if (rows_[index].swipe > 0)
            return true;
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (pointerMove(e->globalPosition(), qint64(e->timestamp())))
            return true;
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        // A release that ended a drag or closed the row must not reach the thumbnail, which would
        // take it for a tap.
        if (e->button() == Qt::LeftButton && pointerRelease(qint64(e->timestamp())))
            return true;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CheckoutLineList::keyPressEvent(QKeyEvent* event)
{
    // With no rows there is nothing to move to, so the keys are left to the base class.
    if (rows_.isEmpty())
        return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Up:
        setCurrentRow(current_ - 1);
        break;
    case Qt::Key_Down:
        setCurrentRow(current_ + 1);
        break;
    case Qt::Key_Home:
        setCurrentRow(0);
        break;
    case Qt::Key_End:
        setCurrentRow(int(rows_.size()) - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        open(current_);
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    event->accept();
}

void CheckoutLineList::contextMenuEvent(QContextMenuEvent* event)
{
    // The same deletion without the gesture, for keyboard and assistive use.
    int index = event->reason() == QContextMenuEvent::Mouse ? rowAt(event->pos()) : current_;
    if (index < 0)
        return;
    setCurrentRow(index);
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = menu->addAction(PosRetailSwipeDelete::deleteText());
    remove->setObjectName(u"posRetail.swipeDeleteAction"_s);
    // The menu does not block, so the rows may change while it is open. The line is looked up
    // again when the action fires, and if it has gone nothing happens.
    connect(remove, &QAction::triggered, this, [this, line = rows_[index].line] {
        for (qsizetype i = 0; i < rows_.size(); ++i)
            if (rows_[i].line.values().isSameObject(line.values()))
                this->remove(int(i));
    });
    // The menu key has no pointer position, so the menu opens at the centre of the current row.
    const QPoint at =
        event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : mapToGlobal(rowRect(index).center());
    menu->popup(at);
    event->accept();
}

void CheckoutLineList::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (current_ < 0 && !rows_.isEmpty())
        current_ = 0;
    // The ring shows only with focus, so gaining it repaints the current row, as losing it does
    // below.
    update(rowRect(current_));
}

void CheckoutLineList::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update(rowRect(current_));
}
