/*
 * Lays out checkout sections in a box whose direction flips with the width, and builds or
 * refreshes the member tile. The column widget picks its arrangement again at each resize. The
 * tile is built whole in one call, and the object names given to its labels there are what the
 * update call later finds them by. Both calls take their figures from one helper, so the texts
 * have the same form whether a tile is new or updated. Nothing is stored between calls: member,
 * callbacks and kind come in with the options.
 */
#include "features/pos/widgets/pos_checkout_widgets.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/fmt.h"
#include "shared/sale/pos_retail_calc.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QToolButton>

#include <array>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {
constexpr int kColumnGap = 24;
constexpr int kMemberTileMinHeight = 72;
constexpr int kAvatarSide = 40;

// The quick sale's trailing button: a drop-down chevron, or with a member the clear cross.
QAbstractButton* iconButton(bool chosen, const AppTheme& t)
{
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumSize(40, 40);
    // The button shows only an icon, so the tooltip's text doubles as its accessible name.
    const QString tip =
        chosen ? L10n::text(u"清空"_s, u"清除"_s, u"Clear"_s) : L10n::text(u"请选择"_s, u"請選擇"_s, u"Select"_s);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    // Turned a quarter, the chevron points down: a drop-down.
    button->setIcon(
        chosen
            ? UiGlyphs::icon(Glyph::close, t.scheme.primary, 20)
            : QIcon(UiGlyphs::pixmap(Glyph::chevronRight, t.scheme.primary, 20).transformed(QTransform().rotate(90))));
    return button;
}
QString memberNameObject(PosMemberTileKind kind)
{
    // The builder and the updater both take the name from here. Updating a tile with the other
    // kind therefore finds no name label and reports false.
    return kind == PosMemberTileKind::goodsSale ? u"goodsSale.memberName"_s : u"posRetail.memberName"_s;
}

// The two figures under a member's name: label, value and the label's object name.
struct MemberFigure
{
    QString label, value, key;
};
std::array<MemberFigure, 2> memberFigures(const VipInfoModel& member, PosMemberTileKind kind)
{
    // The kind changes only the labels' wording. The keys are the same for both kinds because they
    // are the object names the updater searches for.
    const bool goods = kind == PosMemberTileKind::goodsSale;
    return {{
        {goods ? L10n::text(u"积分"_s, u"積分"_s, u"Points"_s)
               : L10n::text(u"当前积分"_s, u"目前積分"_s, u"Current points"_s),
         Fmt::zi(member.raw(u"INTEGRAL"_s)), u"posRetail.memberPoints"_s},
        {goods ? L10n::text(u"余额"_s, u"餘額"_s, u"Balance"_s)
               : L10n::text(u"当前余额"_s, u"目前餘額"_s, u"Current balance"_s),
         Fmt::fixed(Json(f32(member.raw(u"MONEY"_s)))), u"posRetail.memberBalance"_s},
    }};
}
} // namespace

PosCheckoutColumns::PosCheckoutColumns(const QList<QWidget*>& left, const QList<QWidget*>& right, QWidget* parent)
    : QWidget(parent)
{
    box_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
    box_->setContentsMargins(0, 0, 0, 0);
    for (const QList<QWidget*>& side : {left, right}) {
        auto* col = new QVBoxLayout;
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(PageLayout::spacingOf(Gap::card));
        for (QWidget* w : side)
            col->addWidget(w);
        sections_ += side;
        // The stretch takes the spare height, so the cards of the shorter column stay at the top
        // instead of spreading out.
        col->addStretch(1);
        // The sections become children of this widget here, when their column joins a layout that
        // already has a parent widget. Equal stretch shares the width evenly between two columns.
        box_->addLayout(col, 1);
    }
    // Sets direction and spacing before the first resize event, so twoColumns() has an answer from
    // the start.
    arrange(width());
}

bool PosCheckoutColumns::twoColumns() const
{
    // The box's direction is the only record of the arrangement, so there is no separate flag to
    // keep in step.
    return box_->direction() == QBoxLayout::LeftToRight;
}

void PosCheckoutColumns::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

void PosCheckoutColumns::arrange(int width)
{
    // At 839 the columns stand one above the other with the card gap between them; at 840 they
    // stand side by side, 24 apart, which leaves about 408 for each.
    const bool two = width >= kTwoColumnsFrom;
    box_->setDirection(two ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    box_->setSpacing(two ? kColumnGap : PageLayout::spacingOf(Gap::card));
}

QWidget* posMemberTile(const PosMemberTileOptions& o, const QWidget* context)
{
    // The tile has no parent yet, so the theme is looked up through the context widget. The caller
    // has to give the returned tile a parent or a layout.
    const AppTheme& t = AppTheme::of(context);
    const bool goods = o.kind == PosMemberTileKind::goodsSale;
    const QString nameObject = memberNameObject(o.kind);
    const QString chooseText = L10n::text(u"选择会员"_s, u"選擇會員"_s, u"Select member"_s);
    // A locked tile gets an empty callback, so a tap has nothing to run.
    auto* tile = new TapArea(o.locked ? std::function<void()>() : o.onChoose);
    tile->setObjectName(u"posRetail.vipName"_s);
    // Large text raises the minimum: at scale 1 the 72 wins over 56, at scale 1.5 the tile asks
    // for 84.
    tile->setMinimumHeight(std::max(kMemberTileMinHeight, int(56 * UiText::scale())));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(PageLayout::marginsOf(Inset::row));
    row->setSpacing(PageLayout::spacingOf(Gap::card));
    if (o.member) {
        row->addWidget(ReportImage::url(o.member->IMAGEURL(), u"g会员"_s, kAvatarSide));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(PageLayout::spacingOf(Gap::hair));
        auto* name = new ElidedLabel(o.member->NAME(), 2);
        name->setObjectName(nameObject);
        UiText::apply(name, t, t.textTheme.titleMedium);
        texts->addWidget(name);
        auto* figures = new QHBoxLayout;
        figures->setSpacing(PageLayout::spacingOf(Gap::section));
        for (const MemberFigure& item : memberFigures(*o.member, o.kind)) {
            auto* l = new QLabel(item.label + u" "_s + item.value);
            l->setObjectName(item.key);
            l->setAccessibleName(item.label + u" "_s + item.value);
            UiText::apply(l, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
            figures->addWidget(l);
        }
        figures->addStretch(1);
        texts->addLayout(figures);
        row->addLayout(texts, 1);
    } else {
        auto* avatar = new QLabel;
        avatar->setPixmap(UiGlyphs::pixmap(Glyph::account, t.scheme.onSurfaceVariant, kAvatarSide));
        avatar->setFixedSize(kAvatarSide, kAvatarSide);
        row->addWidget(avatar);
        auto* title = new QLabel(chooseText);
        // The prompt carries the same object name as a member's name but is a plain QLabel, so the
        // updater's search for an ElidedLabel misses it and the caller learns that a new tile is
        // needed.
        title->setObjectName(nameObject);
        UiText::apply(title, t, t.textTheme.titleMedium);
        row->addWidget(title, 1);
    }
    if (!o.locked) {
        const bool chosen = o.member.has_value();
        // A copy, because the click handler outlives the options passed in.
        const std::function<void()> action = chosen ? o.onClear : o.onChoose;
        QAbstractButton* button = nullptr;
        if (goods) {
            auto* labelled = new PaintedButton(
                chosen ? L10n::text(u"清除会员"_s, u"清除會員"_s, u"Clear member"_s) : chooseText,
                PaintedButton::textLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }));
            labelled->setIcon(UiGlyphs::icon(chosen ? Glyph::close : Glyph::chevronRight, t.scheme.primary, 18));
            button = labelled;
        } else {
            button = iconButton(chosen, t);
        }
        button->setObjectName(u"posRetail.vipIcon"_s);
        // The action may rebuild the tile: it runs in a later turn.
        QObject::connect(button, &QAbstractButton::clicked, button, [button, action] {
            // The button is also the receiver of the queued call: if the tile is deleted before
            // that turn comes, Qt drops the call.
            if (action)
                QMetaObject::invokeMethod(button, action, Qt::QueuedConnection);
        });
        row->addWidget(button);
    }
    return tile;
}

bool updatePosMemberTile(QWidget* tile, const PosMemberTileOptions& o)
{
    if (!tile || !o.member)
        return false;
    auto* name = tile->findChild<ElidedLabel*>(memberNameObject(o.kind));
    const std::array<MemberFigure, 2> figures = memberFigures(*o.member, o.kind);
    QLabel* labels[2] = {};
    for (size_t i = 0; i < figures.size(); ++i)
        labels[i] = tile->findChild<QLabel*>(figures[i].key);
    // Every label is looked up before any text is written, so a false result never leaves a
    // half-changed tile.
    if (!name || !labels[0] || !labels[1])
        return false;
    name->setText(o.member->NAME());
    for (size_t i = 0; i < figures.size(); ++i) {
        // Keep this text composed as posMemberTile does it, or a refreshed tile will read
        // differently from a new one.
        const QString text = figures[i].label + u" "_s + figures[i].value;
        labels[i]->setText(text);
        labels[i]->setAccessibleName(text);
    }
    return true;
}
