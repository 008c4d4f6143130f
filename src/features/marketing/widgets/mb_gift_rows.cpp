#include "features/marketing/widgets/mb_gift_rows.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/platform/server_image_view.h"
#include "core/report/report_segment_bar.h"
#include "core/ui/a11y/a11y_merge.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/fmt.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

QFrame* rowDivider()
{
    const AppTheme& t = AppTheme::of(nullptr);
    auto* divider = new QFrame;
    divider->setObjectName(u"mbGiftDetail.divider"_s);
    divider->setFrameShape(QFrame::NoFrame);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette rule = divider->palette();
    rule.setColor(QPalette::Window, t.scheme.outlineVariant);
    divider->setPalette(rule);
    return divider;
}

} // namespace

QColor mbToneColor(MbTone tone, const AppTheme& t)
{
    switch (tone) {
    case MbTone::muted:
        return t.scheme.onSurfaceVariant.isValid() ? t.scheme.onSurfaceVariant : t.scheme.onSurface;
    case MbTone::money:
        return t.semanticColors ? t.semanticColors->money : t.scheme.error;
    case MbTone::normal:
        break;
    }
    return t.scheme.onSurface;
}

// ---- MbSwipeDelete ---------------------------------------------------------------------------------

QString MbSwipeDelete::deleteText()
{
    return L10n::text(u"删除"_s, u"刪除"_s, u"Delete"_s);
}

double MbSwipeDelete::actionWidth(const QWidget* context)
{
    const QFontMetricsF metrics(UiText::font(context, AppTheme::of(context).textTheme.labelLarge));
    return std::max(74.0, std::ceil(metrics.horizontalAdvance(deleteText())) + 24);
}

MbSwipeDelete::MbSwipeDelete(QWidget* child, std::function<void()> onDelete, QWidget* parent)
    : SwipeDeleteRow(child, std::move(onDelete), deleteText(), true, parent)
{
    setObjectName(u"mbSwipeDelete"_s);
    deleteArea()->setObjectName(u"mbSwipeDelete.action"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setOpenDistance(actionWidth(this));
}

bool MbSwipeDelete::event(QEvent* e)
{
    const bool handled = SwipeDeleteRow::event(e);
    // The label's width follows the text scale and the theme's fonts.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange || e->type() == QEvent::LanguageChange)
        setOpenDistance(actionWidth(this));
    return handled;
}

// ---- MbIconRow -------------------------------------------------------------------------------------

MbIconRow::MbIconRow(Options o, QWidget* parent)
    : FormRow({.onTap = o.onTap,
               .minHeight = 56,
               .divider = true,
               .padding = {},
               .color = AppTheme::of(nullptr).scheme.surface},
              parent)
{
    auto* content = new QWidget;
    grid_ = new QGridLayout(content);
    grid_->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::row, content));
    grid_->setHorizontalSpacing(PageLayout::spacingOf(Gap::item, content));
    grid_->setVerticalSpacing(PageLayout::spacingOf(Gap::tight, content));
    icon_ = AppImages::image(o.icon, ImageOptions{.width = 30, .height = 30});
    icon_->setAccessibleName(QString());
    title_ = UiText::label(o.title, AppTheme::of(nullptr).textTheme.bodyLarge, AppTheme::of(nullptr).scheme.onSurface,
                           u"mbIconRow.title"_s, {.wrap = true});
    trailing_ = o.trailing;
    if (o.showChevron)
        chevron_ = new FormArrow;
    setChild(content);
    // One element: a tap row is a button named by its title; a row around an input leaves the
    // reader only the input, which carries the title as its own name.
    if (o.onTap) {
        setAccessibleName(o.title);
        setFocusPolicy(Qt::TabFocus);
        A11yMerge::asOne(this, QAccessible::Button);
    } else {
        A11yMerge::asOne(this, QAccessible::Grouping, trailing_ ? QList<QWidget*>{trailing_} : QList<QWidget*>{});
    }
    relayout();
}

void MbIconRow::relayout()
{
    const bool stacked = isNarrow(width() > 0 ? width() : 480, UiText::scale());
    if (placed_ && stacked == stacked_)
        return;
    placed_ = true;
    stacked_ = stacked;
    for (QWidget* w : {icon_, static_cast<QWidget*>(title_), trailing_, chevron_})
        if (w)
            grid_->removeWidget(w);
    for (int c = 0; c < 4; ++c)
        grid_->setColumnStretch(c, 0);
    grid_->addWidget(icon_, 0, 0, Qt::AlignVCenter);
    grid_->addWidget(title_, 0, 1);
    if (chevron_)
        grid_->addWidget(chevron_, 0, 3, Qt::AlignVCenter);
    if (stacked) {
        grid_->setColumnStretch(1, 1);
        if (trailing_)
            grid_->addWidget(trailing_, 1, 1, 1, 3);
    } else {
        grid_->setColumnStretch(1, 2);
        grid_->setColumnStretch(2, 3);
        if (trailing_)
            grid_->addWidget(trailing_, 0, 2);
    }
}

void MbIconRow::resizeEvent(QResizeEvent* e)
{
    FormRow::resizeEvent(e);
    relayout();
}

MbIconTextRow::MbIconTextRow(const QString& icon, const QString& title, const QString& value,
                             std::function<void()> onTap, QWidget* parent)
    : MbIconRow({.icon = icon,
                 .title = title,
                 .trailing = UiText::label(value, AppTheme::of(nullptr).textTheme.bodyLarge,
                                           mbToneColor(MbTone::muted, AppTheme::of(nullptr)), u"mbIconTextRow.value"_s,
                                           {.wrap = true}),
                 .onTap = std::move(onTap),
                 .showChevron = true},
                parent),
      value_(static_cast<QLabel*>(trailing()))
{
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAccessibleDescription(L10n::text(u"双击以选择日期"_s, u"點兩下以選擇日期"_s, u"Double tap to choose a date"_s));
    setValue(value);
}

void MbIconTextRow::setValue(const QString& value)
{
    value_->setText(value);
    setAccessibleName(titleText() + u", "_s + value);
}

// ---- MbAddItemRow ----------------------------------------------------------------------------------

MbAddItemRow::MbAddItemRow(const QString& label, std::function<void()> onTap, QWidget* parent)
    : FormRow({.onTap = std::move(onTap),
               .minHeight = 56,
               .divider = true,
               .padding = PageLayout::marginsOf(PageLayout::Inset::row),
               .color = AppTheme::of(nullptr).scheme.surface},
              parent)
{
    const AppTheme& t = AppTheme::of(nullptr);
    auto* text = UiText::label(label, UiText::withWeight(t.textTheme.bodyLarge, QFont::Bold), t.scheme.onSurface,
                               u"mbAddItem.label"_s, {.wrap = true});
    text->setAlignment(Qt::AlignCenter);
    auto* content =
        PageLayout::row({PageLayout::stretch(), AppImages::image(u"g加1"_s, ImageOptions{.width = 24, .height = 24}),
                         text, PageLayout::stretch()},
                        Gap::snug);
    setChild(content);
    setAccessibleName(label);
    setAccessibleDescription(L10n::text(u"打开选择页面"_s, u"開啟選擇頁面"_s, u"Opens a selection page"_s));
    setFocusPolicy(Qt::TabFocus);
    A11yMerge::asOne(this, QAccessible::Button);
}

// ---- MbGiftDetailRow -------------------------------------------------------------------------------

QString MbGiftDetailRow::qtyText(const JsonMap& line)
{
    return Fmt::zi(line.value(u"QTY"_s));
}

QString MbGiftDetailRow::dayText(const JsonMap& line)
{
    return QString::number(J::integer(line.value(u"DAYCOUNT"_s)));
}

QString MbGiftDetailRow::validForText(qint64 days)
{
    if (days == 1)
        return L10n::text(u"有效天数为1天"_s, u"有效天數為1天"_s, u"Valid for 1 day"_s);
    const QString n = QString::number(days);
    return L10n::text(u"有效天数为"_s + n + u"天"_s, u"有效天數為"_s + n + u"天"_s, u"Valid for "_s + n + u" days"_s);
}

MbGiftDetailRow::MbGiftDetailRow(MbGiftLine line, Options options, QWidget* parent)
    : QWidget(parent), line_(std::move(line)), options_(std::move(options))
{
    setObjectName(u"mbGiftDetail"_s);
    const AppTheme& t = AppTheme::of(nullptr);
    const QString name = J::str(line_->value(u"GOODSNAME"_s));
    const int fieldWidth = int(std::max(72.0, 48 * UiText::scale()));

    auto* picture = new ServerImageView({.folder = u"goodsimage"_s,
                                         .name = J::str(line_->value(u"GOODSID"_s)),
                                         .placeholder = u"g服务"_s,
                                         .width = 48,
                                         .height = 48});
    picture->setAccessibleName(QString());
    auto* title = UiText::label(name, UiText::withWeight(t.textTheme.bodyMedium, QFont::Bold), t.scheme.onSurface,
                                u"mbGiftDetail.name"_s, {.wrap = true});
    QWidget* days = options_.readOnly ? buildDaysText() : buildDayFields(fieldWidth);
    nameBlock_ = PageLayout::column({title, days}, Gap::tight);
    buildStepper(name, fieldWidth);
    buildGrid(picture);
    relayout();
}

QWidget* MbGiftDetailRow::buildDaysText()
{
    const AppTheme& t = AppTheme::of(nullptr);
    daysText_ = UiText::label(validForText(J::integer(line_->value(u"DAYCOUNT"_s))), t.textTheme.bodyMedium,
                              t.scheme.onSurfaceVariant, u"mbGiftDetail.days"_s, {.wrap = true});
    return daysText_;
}

// The days field with its unit; its label goes beside or above it as the width allows.
QWidget* MbGiftDetailRow::buildDayFields(int fieldWidth)
{
    const AppTheme& t = AppTheme::of(nullptr);
    const QString label = L10n::text(u"有效天数为"_s, u"有效天數為"_s, u"Valid for"_s);
    day_ = new AppTextField({.errorText = options_.dayErrorText,
                             .onChanged =
                                 [this](const QString& text) {
                                     line_->insert(u"DAYCOUNT"_s, J::integer(Json(text)));
                                     if (options_.onDayChanged)
                                         options_.onDayChanged();
                                 },
                             .textAlign = Qt::AlignCenter,
                             .semanticLabel = label});
    day_->setObjectName(u"mbGiftDetail.day"_s);
    day_->setText(dayText(*line_));
    day_->setFixedWidth(fieldWidth);
    day_->editor()->installEventFilter(this);
    dayLabel_ = UiText::label(label, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant, u"mbGiftDetail.dayLabel"_s,
                              {.wrap = true});
    auto* unit = UiText::label(L10n::text(u"天"_s, u"天"_s, u"days"_s), t.textTheme.bodyMedium,
                               t.scheme.onSurfaceVariant, u"mbGiftDetail.dayUnit"_s, {.wrap = true});
    auto* days = new QWidget;
    dayGrid_ = new QGridLayout(days);
    dayGrid_->setContentsMargins(0, 0, 0, 0);
    dayGrid_->setHorizontalSpacing(PageLayout::spacingOf(Gap::snug, days));
    dayGrid_->setVerticalSpacing(PageLayout::spacingOf(Gap::tight, days));
    dayGrid_->addWidget(day_, 0, 1);
    dayGrid_->addWidget(unit, 0, 2);
    dayGrid_->setColumnStretch(3, 1);
    return days;
}

QToolButton* MbGiftDetailRow::stepButton(const QString& tip, const QString& glyphText, const QString& objectName)
{
    auto* b = new QToolButton;
    b->setObjectName(objectName);
    b->setText(glyphText);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    b->setEnabled(!options_.readOnly);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// Minus, the quantity and plus.
void MbGiftDetailRow::buildStepper(const QString& name, int fieldWidth)
{
    const AppTheme& t = AppTheme::of(nullptr);
    minus_ =
        stepButton(L10n::text(u"减少数量"_s, u"減少數量"_s, u"Decrease quantity"_s), u"−"_s, u"mbGiftDetail.minus"_s);
    plus_ =
        stepButton(L10n::text(u"增加数量"_s, u"增加數量"_s, u"Increase quantity"_s), u"+"_s, u"mbGiftDetail.plus"_s);
    UiText::apply(minus_, t, t.textTheme.titleLarge, t.scheme.primary);
    UiText::apply(plus_, t, t.textTheme.titleLarge, t.scheme.primary);
    connect(minus_, &QToolButton::clicked, this, [this] { step(false); });
    connect(plus_, &QToolButton::clicked, this, [this] { step(true); });
    buildQtyField(name, fieldWidth);
    stepper_ = PageLayout::row({minus_, qty_, plus_}, Gap::tight);
}

void MbGiftDetailRow::buildQtyField(const QString& name, int fieldWidth)
{
    qty_ =
        new AppTextField({.keyboardType = KeyboardType::number,
                          .enabled = !options_.readOnly,
                          .inputFormat = InputFormat::integer,
                          .onChanged = [this](const QString& text) { line_->insert(u"QTY"_s, J::integer(Json(text))); },
                          .textAlign = Qt::AlignCenter,
                          .semanticLabel = name + u", "_s + L10n::text(u"数量"_s, u"數量"_s, u"Quantity"_s)});
    qty_->setObjectName(u"mbGiftDetail.qty"_s);
    qty_->setText(qtyText(*line_));
    qty_->setFixedWidth(fieldWidth);
    qty_->editor()->installEventFilter(this);
}

// The picture and the name block; relayout() places the stepper beside or below them.
void MbGiftDetailRow::buildGrid(QWidget* picture)
{
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::row, this));
    grid_->setHorizontalSpacing(PageLayout::spacingOf(Gap::item, this));
    grid_->setVerticalSpacing(PageLayout::spacingOf(Gap::tight, this));
    grid_->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop);
    grid_->addWidget(nameBlock_, 0, 1);
    grid_->setColumnStretch(1, 1);
    grid_->addWidget(rowDivider(), 2, 0, 1, 3);
}

void MbGiftDetailRow::relayout()
{
    if (dayGrid_) {
        // The line beside the 48-pixel picture and the row's insets.
        const bool above = dayLabelAbove(width() > 0 ? width() - 112 : 320, UiText::scale());
        if (!dayPlaced_ || above != dayAbove_) {
            dayPlaced_ = true;
            dayAbove_ = above;
            dayGrid_->removeWidget(dayLabel_);
            if (above)
                dayGrid_->addWidget(dayLabel_, 0, 0, 1, 4);
            else
                dayGrid_->addWidget(dayLabel_, 0, 0);
            // The field and its unit move under the label, or stand beside it.
            dayGrid_->removeWidget(day_);
            dayGrid_->addWidget(day_, above ? 1 : 0, 1);
            if (QLayoutItem* unit = dayGrid_->itemAtPosition(above ? 0 : 1, 2)) {
                QWidget* w = unit->widget();
                dayGrid_->removeWidget(w);
                dayGrid_->addWidget(w, above ? 1 : 0, 2);
            }
        }
    }
    const bool wanted = stepperInline(width() > 0 ? width() : 720, UiText::scale());
    if (placed_ && wanted == inline_)
        return;
    placed_ = true;
    inline_ = wanted;
    grid_->removeWidget(stepper_);
    if (inline_)
        grid_->addWidget(stepper_, 0, 2, Qt::AlignVCenter | Qt::AlignRight);
    else
        grid_->addWidget(stepper_, 1, 1, 1, 2, Qt::AlignRight);
}

void MbGiftDetailRow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    relayout();
}

void MbGiftDetailRow::step(bool up)
{
    const Json current = line_->value(u"QTY"_s);
    line_->insert(u"QTY"_s, up ? mbIncreaseQty(current) : mbDecreaseQty(current));
    qty_->setText(qtyText(*line_));
}

void MbGiftDetailRow::setDayErrorText(const QString& text)
{
    options_.dayErrorText = text;
    if (day_)
        day_->setErrorText(text);
}

void MbGiftDetailRow::follow()
{
    if (!qty_->editor()->hasFocus() && qty_->text() != qtyText(*line_))
        qty_->setText(qtyText(*line_));
    if (day_ && !day_->editor()->hasFocus() && day_->text() != dayText(*line_))
        day_->setText(dayText(*line_));
}

bool MbGiftDetailRow::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusOut) {
        if (watched == qty_->editor()) {
            if (J::integer(Json(qty_->text())) < 0)
                qty_->setText(u"0"_s);
            line_->insert(u"QTY"_s, J::integer(Json(qty_->text())));
        } else if (day_ && watched == day_->editor()) {
            line_->insert(u"DAYCOUNT"_s, J::integer(Json(day_->text())));
        }
    }
    return QWidget::eventFilter(watched, e);
}

// ---- MbGiftRuleCard --------------------------------------------------------------------------------

MbGiftRuleCard::MbGiftRuleCard(const QString& title, const QString& remark, const QString& period, bool selected,
                               bool leadingTile, std::function<void()> onTap, QWidget* parent)
    : TapArea(std::move(onTap), {.keys = true}, parent), selected_(selected)
{
    setProperty("selected", selected);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    const AppTheme& t = AppTheme::of(nullptr);
    const QColor text = selected ? t.scheme.onSecondaryContainer : t.scheme.onSurface;
    const QColor muted = selected ? t.scheme.onSecondaryContainer : t.scheme.onSurfaceVariant;
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::card, this));
    h->setSpacing(PageLayout::spacingOf(Gap::item, this));
    if (leadingTile) {
        auto* tile = new QLabel;
        tile->setObjectName(u"mbGiftRule.tile"_s);
        tile->setFixedSize(40, 40);
        tile->setAlignment(Qt::AlignCenter);
        tile->setPixmap(UiGlyphs::pixmap(Glyph::ticket, t.scheme.onPrimaryContainer, 22, devicePixelRatioF()));
        tile->setAutoFillBackground(true);
        QPalette pal = tile->palette();
        pal.setColor(QPalette::Window, t.scheme.primaryContainer);
        tile->setPalette(pal);
        h->addWidget(tile, 0, Qt::AlignTop);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(PageLayout::spacingOf(Gap::tight, this));
    column->addWidget(UiText::label(title, t.textTheme.titleMedium, text, u"mbGiftRule.title"_s, {.wrap = true}));
    if (!remark.isEmpty())
        column->addWidget(UiText::label(remark, t.textTheme.bodyMedium, muted, u"mbGiftRule.remark"_s, {.wrap = true}));
    column->addWidget(UiText::label(period, t.textTheme.bodySmall, muted, u"mbGiftRule.period"_s, {.wrap = true}));
    h->addLayout(column, 1);
    h->addWidget(new FormArrow, 0, Qt::AlignVCenter);
    setAccessibleName(title + u", "_s + period);
    if (selected)
        setAccessibleDescription(L10n::text(u"已选中"_s, u"已選取"_s, u"Selected"_s));
}

void MbGiftRuleCard::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, 12, 12);
    p.fillPath(path, selected_ ? t.scheme.secondaryContainer : t.scheme.surfaceContainerLow);
    if (selected_) {
        p.setClipPath(path);
        p.fillRect(QRectF(r.left(), r.top(), 4, r.height()), t.scheme.primary);
    }
    if (hasFocus()) {
        p.setClipping(false);
        p.setPen(QPen(t.scheme.primary, 2));
        p.drawPath(path);
    }
}

// ---- MbGiftSegments --------------------------------------------------------------------------------

MbGiftSegments::MbGiftSegments(int index, std::function<void(int)> onChanged, QWidget* parent) : QWidget(parent)
{
    bar_ = new ReportSegmentBar({.titles = {L10n::text(u"进行中"_s, u"進行中"_s, u"Ongoing"_s),
                                            L10n::text(u"未开始"_s, u"未開始"_s, u"Not started"_s),
                                            L10n::text(u"已结束"_s, u"已結束"_s, u"Ended"_s)},
                                 .index = index,
                                 .onChanged = std::move(onChanged),
                                 .width = 0},
                                this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(bar_);
}

double MbGiftSegments::barWidth(double available, bool classic)
{
    return std::clamp(available - 32, 0.0, classic ? 520.0 : 720.0);
}

void MbGiftSegments::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    bar_->setBarWidth(barWidth(event->size().width(), isClassicUi(AppTheme::of(this))));
}
