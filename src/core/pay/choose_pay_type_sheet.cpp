// The pay-type sheet's view and its presentation.

#include "core/pay/choose_pay_type_sheet.h"
#include "core/ui/a11y/a11y.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/pay/pay_requests.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/switches.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_submit.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route.h"
#include "core/ui/nav/route_view.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/svg_picture.h"
#include "core/ui/theme/theme_follower.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_colors.h"
#include "core/utils/detached_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Shows the sheet on which a cashier picks a pay type, and runs one opening of it from start to
// finish. show builds the flow, presents the view as a sheet or a dialog, waits for its result and
// passes the selection to the flow. The view loads its pay types after it is built, turns them
// into cards, and on Confirm pops its route with the selection; Cancel pops without a value, which
// ends show with no payment. The cards in the button group stand in the order of payTypes_, so a
// change to that list needs rebuildList.
constexpr int kGraphicBox = 40;
constexpr int kClassicIconSize = 28;
constexpr int kCardSpacing = 4;
constexpr int kConfirmHeight = 48;

// Outline drawings on a 24 grid; "C" is replaced by the colour of the moment.
QString iconSvg(PayTypeIcon icon)
{
    // These attributes are in double quotes, while the filled drawing writes its colour mark in
    // single quotes. The painter therefore has to replace both spellings.
    const QString stroke =
        uR"(fill="none" stroke="C" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round")"_s;
    QString body;
    switch (icon) {
    case PayTypeIcon::banknotes:
        body = u"<g %1><rect x='2.5' y='6' width='19' height='12' rx='2'/><circle cx='12' cy='12' r='2.5'/>"
               u"<path d='M6 9.5v.01M18 14.5v.01'/></g>"_s.arg(stroke);
        break;
    case PayTypeIcon::creditCard:
        body = u"<g %1><rect x='2.5' y='5' width='19' height='14' rx='2'/><path d='M2.5 9.5h19M6 15h4'/></g>"_s.arg(
            stroke);
        break;
    case PayTypeIcon::wallet:
        body = u"<g %1><path d='M4 8V7a2 2 0 0 1 2-2h11v3'/><rect x='3' y='8' width='18' height='11' rx='2'/>"
               u"<path d='M21 11.5h-3.5a2 2 0 0 0 0 4H21'/></g>"_s.arg(stroke);
        break;
    case PayTypeIcon::qrScanner:
        // The one filled drawing of the set.
        body = u"<g fill='C'><path d='M3 3h6v2H5v4H3zM15 3h6v6h-2V5h-4zM3 15h2v4h4v2H3zM19 15h2v6h-6v-2h4z'/>"
               u"<rect x='7' y='7' width='4' height='4' rx='.5'/><rect x='13' y='7' width='4' height='4' rx='.5'/>"
               u"<rect x='7' y='13' width='4' height='4' rx='.5'/><rect x='13' y='13' width='4' height='4' rx='.5'/>"
               u"</g>"_s;
        break;
    case PayTypeIcon::chatBubble:
        body = u"<g %1><path d='M5 4.5h14a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H10l-5 4v-4a2 2 0 0 1-2-2v-8a2 2 0 0 1 2-2z'/>"
               u"<path d='M8 10.5v.01M12 10.5v.01M16 10.5v.01'/></g>"_s.arg(stroke);
        break;
    case PayTypeIcon::ticket:
        body = u"<g %1><path d='M3 7.5a2 2 0 0 1 2-2h14a2 2 0 0 1 2 2v2a2.5 2.5 0 0 0 0 5v2a2 2 0 0 1-2 2H5a2 2 0 0 "
               u"1-2-2v-2a2.5 2.5 0 0 0 0-5z'/><path d='M15 6v2M15 11v2M15 16v2'/></g>"_s.arg(stroke);
        break;
    case PayTypeIcon::quoteRequest:
        body = u"<g %1><path d='M6 3h8.5L19 7.5V21H6z'/><path d='M14.5 3v4.5H19M9 12h7M9 15.5h7M9 19h4'/></g>"_s.arg(
            stroke);
        break;
    case PayTypeIcon::stars:
        body = u"<g %1><path d='M10 5l1.8 3.9 4.2.5-3.1 2.9.8 4.2L10 14.4l-3.7 2.1.8-4.2L4 9.4l4.2-.5z'/>"
               u"<path d='M18 14l.8 1.7 1.7.8-1.7.8L18 19l-.8-1.7-1.7-.8 1.7-.8z'/></g>"_s.arg(stroke);
        break;
    case PayTypeIcon::cardPayment:
        body = u"<g %1><rect x='2.5' y='5' width='15' height='11' rx='2'/><path d='M2.5 8.5h15'/>"
               u"<circle cx='17.5' cy='16.5' r='4'/><path d='M17.5 15v3'/></g>"_s.arg(stroke);
        break;
    }
    return u"<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>"_s + body + u"</svg>"_s;
}

// The classic icon of a pay type, in the colour of the text beside it.
class PayTypeIconView : public QWidget
{
public:
    PayTypeIconView(PayTypeIcon icon, QWidget* parent) : QWidget(parent), icon_(icon)
    {
        setFixedSize(kGraphicBox, kGraphicBox);
        // The icon lies on top of its card, so clicks must fall through to the button beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor colour = UiColors::primary(this);
        // The quotes are part of the search, so a letter C elsewhere in the drawing would stay as
        // it is. The picture is built again at each paint and so takes the colour of the current
        // theme.
        SvgPicture renderer(iconSvg(icon_)
                                .replace(u"'C'"_s, u"'"_s + colour.name() + u"'"_s)
                                .replace(u"\"C\""_s, u"\""_s + colour.name() + u"\""_s)
                                .toUtf8());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The icon is centred in its box: (40 - 28) / 2 leaves 6 pixels on each side.
        const int inset = (kGraphicBox - kClassicIconSize) / 2;
        renderer.render(&p, QRectF(inset, inset, kClassicIconSize, kClassicIconSize));
    }

private:
    PayTypeIcon icon_;
};

QWidget* blankBox(QWidget* parent)
{
    // Has the size of an icon box and lets clicks through, so a card without an icon behaves like
    // one that has it.
    auto* box = new QWidget(parent);
    box->setFixedSize(kGraphicBox, kGraphicBox);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    return box;
}

// The modern graphic's tile: secondary container while chosen, surface otherwise.
class GraphicTile : public QWidget
{
public:
    GraphicTile(QWidget* graphic, QWidget* parent) : QWidget(parent)
    {
        setFixedSize(kGraphicBox, kGraphicBox);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        // The tile becomes the parent of the graphic, which is then deleted together with the
        // card.
        graphic->setParent(this);
        box->addWidget(graphic, 0, Qt::AlignCenter);
    }
    void setSelected(bool on)
    {
        // The tile keeps its own copy of the chosen state, since it paints itself and does not ask
        // the card. The card passes on each change.
        selected_ = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& s = AppTheme::of(this).scheme;
        ShapePainter p(this);
        p.setBrush(selected_ ? ColorOps::orElse(s.secondaryContainer, s.secondary) : s.surface);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }

private:
    bool selected_ = false;
};

// One pay type: graphic, name in at most two lines, radio mark. A button of an exclusive group,
// so screen readers hear the name and whether it is the chosen one.
class PayTypeCard : public ThemeFollower<QAbstractButton>
{
public:
    PayTypeCard(const PayTypeModel& payType, bool classic, QWidget* parent) : ThemeFollower(parent)
    {
        const QString name = payType.NAME();
        setObjectName(u"choosePayType.item."_s + name);
        setCheckable(true);
        // One of a single choice, kept by the sheet's group.
        A11y::setRole(this, QAccessible::RadioButton);
        setAccessibleName(name);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // A long list scrolls; it never squeezes the cards.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        // The wide right margin keeps the name clear of the radio mark. Its centre is 22 pixels
        // from the right edge and its radius is 9, so with the pen it reaches from 32 to 12 pixels
        // off that edge, inside the 40 left free.
        row->setContentsMargins(12, 8, 40, 8);
        row->setSpacing(12);
        if (classic) {
            // A name without an icon keeps the box empty, so the names line up.
            if (const auto icon = ChoosePayTypeView::iconForName(name))
                row->addWidget(new PayTypeIconView(*icon, this));
            else
                row->addWidget(blankBox(this));
        } else {
            tile_ = new GraphicTile(ReportImage::payType(name, kGraphicBox), this);
            row->addWidget(tile_);
        }
        name_ = new ElidedLabel(name, 2, this);
        name_->setObjectName(u"choosePayTypeName"_s);
        // Without this the label would take the click and the card under it would not be chosen.
        name_->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(name_, 1);
        // Uses toggled rather than clicked, because the card that loses the choice is unchecked by
        // the group without a click and must change its colours too.
        connect(this, &QAbstractButton::toggled, this, [this](bool on) {
            if (tile_)
                tile_->setSelected(on);
            applyTheme();
        });
        applyTheme();
    }

    void applyTheme()
    {
        const AppTheme& t = AppTheme::of(this);
        // Only a checked card in the modern style gets a coloured fill, so only there does the
        // text need the colour meant for that fill. A checked classic card keeps its surface and
        // shows a thicker border instead.
        const bool filled = isChecked() && !isClassicUi(t);
        UiText::apply(name_, t, t.textTheme.titleMedium,
                      filled ? ColorOps::orElse(t.scheme.onSecondaryContainer, t.scheme.onSurface)
                             : t.scheme.onSurface);
        update();
    }

    // The height never goes below 56 pixels. As the vertical policy is Fixed, this hint is also
    // the height the list works with.
    QSize sizeHint() const override { return layout()->sizeHint().expandedTo(QSize(0, 56)); }
    QSize minimumSizeHint() const override { return QSize(layout()->minimumSize().width(), sizeHint().height()); }
    // The base class answers -1 when the layout has no height that depends on width; the maximum
    // turns that into 56 as well.
    int heightForWidth(int width) const override { return std::max(56, QAbstractButton::heightForWidth(width)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Read at paint time, so a theme change needs no rebuild.
        const AppTheme& t = AppTheme::of(this);
        const ColorScheme& s = t.scheme;
        const bool classic = isClassicUi(t);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = classic ? s.surface : ColorOps::orElse(s.surfaceContainerLow, s.surface);
        QColor line = s.outlineVariant;
        double lineWidth = 1;
        if (isChecked()) {
            if (classic) {
                line = s.primary;
                lineWidth = 2;
            } else {
                fill = ColorOps::orElse(s.secondaryContainer, s.secondary);
            }
        }
        const double r = classic ? 4 : t.components.cardRadius;
        // A pen is centred on its path, so the rectangle is drawn in by half the line width, 0.5
        // for the thin border and 1 for the classic chosen one. Otherwise the outer half would be
        // cut off at the widget's edge.
        const double half = lineWidth / 2;
        p.setPen(QPen(line, lineWidth));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), r, r);
        // The focus ring is drawn over the border, 2 pixels further in. With its own width of 2 it
        // covers the band from 1 to 3 pixels off the edge, and it shows on checked and unchecked
        // cards alike.
        if (hasFocus()) {
            p.setPen(QPen(s.primary, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), r, r);
        }
        // The radio mark at the end.
        const QPointF centre(width() - 22, height() / 2.0);
        p.setPen(QPen(isChecked() ? s.primary : s.onSurfaceVariant, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, 9, 9);
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(s.primary);
            p.drawEllipse(centre, 5, 5);
        }
    }

    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    ElidedLabel* name_ = nullptr;
    // Null in the classic style, where the card holds an icon or a blank box instead; test it
    // before use.
    GraphicTile* tile_ = nullptr;
};

QString yuan()
{
    return L10n::text(u"元"_s, u"元"_s, u"yuan"_s);
}

QSize windowSize()
{
    // The size of the root navigator stands for the window. The fixed size below serves for hints
    // asked for while there is no navigator.
    if (Navigator* root = AppNavigator::state())
        return root->size();
    return QSize(800, 600);
}

} // namespace

// ---- view ---------------------------------------------------------------------------------------

ChoosePayTypeView::ChoosePayTypeView(std::optional<QStringList> hiddenSystemPayTypeNames, Decimal amount,
                                     qint64 memberPoints, bool allowPoints, IntegralDeduction deduction,
                                     QWidget* parent)
    : ThemeFollower(parent), hidden_(std::move(hiddenSystemPayTypeNames)), amount_(std::move(amount)),
      memberPoints_(memberPoints), allowPoints_(allowPoints), deduction_(std::move(deduction))
{
    setObjectName(u"ChoosePayTypeView"_s);
    setupContent();
    // Loading is detached, so the constructor does not wait for the answer. It starts after
    // setupContent because rebuildList needs the list, the group and Confirm. The guarded pointer
    // covers a view deleted before the task gets going.
    QPointer<ChoosePayTypeView> self = this;
    launchDetached([self]() -> QCoro::Task<void> {
        if (self)
            co_await self->load();
    });
}

QList<PayTypeModel> ChoosePayTypeView::filter(const QList<PayTypeModel>& payTypes,
                                              const std::optional<QStringList>& hiddenNames)
{
    // The hidden names apply only to pay types whose ISSYS() is true. If 现金 is hidden, a system
    // type of that name is left out, while another type that has the same name stays. Without a
    // list of hidden names everything is shown, and the order is kept.
    QList<PayTypeModel> shown;
    for (const PayTypeModel& payType : payTypes)
        if (!payType.ISSYS() || !hiddenNames || !hiddenNames->contains(payType.NAME()))
            shown.append(payType);
    return shown;
}

std::optional<PayTypeIcon> ChoosePayTypeView::iconForName(const QString& name)
{
    // Built on the first call and kept. The whole name must match, so a name that merely contains
    // one of these gets no icon.
    static const QHash<QString, PayTypeIcon> icons = {
        {u"现金"_s, PayTypeIcon::banknotes},
        {u"刷卡"_s, PayTypeIcon::creditCard},
        {u"银行卡"_s, PayTypeIcon::creditCard},
        {u"银联"_s, PayTypeIcon::creditCard},
        {u"银行卡支付"_s, PayTypeIcon::creditCard},
        {u"余额"_s, PayTypeIcon::wallet},
        {u"余额支付"_s, PayTypeIcon::wallet},
        {u"支付宝"_s, PayTypeIcon::wallet},
        {u"扫码"_s, PayTypeIcon::qrScanner},
        {u"扫码支付"_s, PayTypeIcon::qrScanner},
        {u"微信"_s, PayTypeIcon::chatBubble},
        {u"时段卡"_s, PayTypeIcon::ticket},
        {u"计次卡"_s, PayTypeIcon::ticket},
        {u"欠款"_s, PayTypeIcon::quoteRequest},
        {u"积分"_s, PayTypeIcon::stars},
        {u"其它"_s, PayTypeIcon::cardPayment},
    };
    if (const auto it = icons.constFind(name); it != icons.constEnd())
        return *it;
    return std::nullopt;
}

void ChoosePayTypeView::setupContent()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addLayout(buildTopRow());
    if (allowPoints_)
        column->addWidget(buildPointsBar());
    buildPayTypeList(column);
    column->addWidget(buildConfirm());
    // These two calls write to the labels made above, so they come last. The points widgets exist
    // only when allowPoints_ is set, and both methods test it before touching them.
    refreshTexts();
    applyTheme();
}

// Amount due, what is left after points, and Cancel.
QBoxLayout* ChoosePayTypeView::buildTopRow()
{
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* amountColumn = new QVBoxLayout;
    amountColumn->setSpacing(2);
    amountCaption_ = new QLabel(this);
    amountCaption_->setObjectName(u"choosePayTypeAmountCaption"_s);
    amountValue_ = new QLabel(this);
    amountValue_->setObjectName(u"choosePayTypeAmount"_s);
    amountColumn->addWidget(amountCaption_);
    amountColumn->addWidget(amountValue_);
    top->addLayout(amountColumn);
    top->addStretch(1);
    afterPoints_ = new ElidedLabel(QString(), 2, this);
    afterPoints_->setObjectName(u"choosePayTypeAfterPoints"_s);
    afterPoints_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(afterPoints_, 2);
    top->addWidget(buildCancel(), 0, Qt::AlignTop);
    return top;
}

QWidget* ChoosePayTypeView::buildCancel()
{
    auto* cancel = new PaintedButton(L10n::text(u"取消"_s, u"取消"_s, u"Cancel"_s),
                                     PaintedButton::textLook(UiColors::primary), this);
    cancel->setObjectName(u"choosePayTypeCancel"_s);
    cancel->setMinimumHeight(40);
    // Pops without a value. show sees an invalid result and returns without calling the flow.
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (Navigator* n = Navigator::of(this))
            n->pop();
    });
    return cancel;
}

// The member's points, their switch to pay with them, and what they are worth.
QWidget* ChoosePayTypeView::buildPointsBar()
{
    auto* points = new QFrame(this);
    points->setObjectName(u"choosePayTypePoints"_s);
    auto* pointsColumn = new QVBoxLayout(points);
    pointsColumn->setContentsMargins(0, 0, 0, 0);
    pointsColumn->setSpacing(4);
    pointsColumn->addLayout(buildPointsLine(points));
    pointsColumn->addWidget(buildPointsDetail(points));
    return points;
}

QBoxLayout* ChoosePayTypeView::buildPointsLine(QWidget* points)
{
    auto* line = new QHBoxLayout;
    pointsCaption_ = new QLabel(points);
    pointsCaption_->setObjectName(u"choosePayTypePointsCaption"_s);
    line->addWidget(pointsCaption_, 1);
    auto* redeem = new QLabel(L10n::text(u"抵现"_s, u"抵現"_s, u"Redeem points"_s), points);
    redeem->setObjectName(u"choosePayTypeRedeem"_s);
    line->addWidget(redeem);
    // The switch starts off and merely reports a change. setUsePoints stores it and renews the
    // texts, and confirm reads the stored value rather than the switch.
    pointsSwitch_ = new SevenSwitch({.value = false,
                                     .onChanged = [this](bool on) { setUsePoints(on); },
                                     .width = 40,
                                     .height = 20,
                                     .semanticLabel = redeem->text()},
                                    points);
    pointsSwitch_->setObjectName(u"choosePayTypePointsSwitch"_s);
    line->addWidget(pointsSwitch_);
    return line;
}

QWidget* ChoosePayTypeView::buildPointsDetail(QWidget* points)
{
    // The two labels share a widget of their own, so that refreshTexts can hide the whole line
    // while the switch is off.
    pointsDetail_ = new QWidget(points);
    auto* detail = new QHBoxLayout(pointsDetail_);
    detail->setContentsMargins(0, 0, 0, 0);
    pointsUse_ = new QLabel(pointsDetail_);
    pointsUse_->setObjectName(u"choosePayTypePointsUse"_s);
    pointsMoney_ = new QLabel(pointsDetail_);
    pointsMoney_->setObjectName(u"choosePayTypePointsMoney"_s);
    pointsMoney_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    detail->addWidget(pointsUse_, 1);
    detail->addWidget(pointsMoney_);
    return pointsDetail_;
}

// The pay types; nothing at all until they have loaded.
void ChoosePayTypeView::buildPayTypeList(QVBoxLayout* column)
{
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"choosePayTypeScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list must follow the width of the viewport. There is no horizontal scroll bar, so a list
    // wider than that could not be read to its end.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Made without a parent; setWidget below hands it to the scroll area, which then owns it.
    listHost_ = new QWidget;
    listHost_->setObjectName(u"choosePayTypeList"_s);
    listHost_->setAutoFillBackground(false);
    list_ = new QVBoxLayout(listHost_);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(kCardSpacing);
    // The stretch keeps a short list at the top. Cards are inserted by index ahead of it, so it
    // stays behind them.
    list_->addStretch(1);
    scroll->setWidget(listHost_);
    column->addWidget(scroll, 1);
    group_ = new QButtonGroup(this);
    // Choosing one card unchecks the one before it, and a click on the chosen card leaves it
    // chosen.
    group_->setExclusive(true);
    A11y::setRole(listHost_, QAccessible::Grouping);
}

QWidget* ChoosePayTypeView::buildConfirm()
{
    auto* confirm = new PaintedButton(L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s),
                                      PaintedButton::filledLook(UiColors::primary), this);
    confirm->setObjectName(u"choosePayTypeConfirm"_s);
    confirm->setFixedHeight(kConfirmHeight);
    confirm_ = confirm;
    // The slot returns at once and the confirmation runs on as a task. The task holds a guarded
    // pointer, as the view may be deleted while it runs.
    connect(confirm, &QPushButton::clicked, this, [this] {
        QPointer<ChoosePayTypeView> self = this;
        launchDetached([self]() -> QCoro::Task<void> {
            if (self)
                co_await self->confirm();
        });
    });
    return confirm;
}

QCoro::Task<void> ChoosePayTypeView::load()
{
    // After the wait below the view may be gone, so everything from there on goes through this
    // pointer and not through this.
    QPointer<ChoosePayTypeView> self = this;
    try {
        const QList<PayTypeModel> loaded = co_await PayRequests::payTypes();
        // The answer may arrive when the sheet has been closed or is no longer on screen; it is
        // then dropped. This test has to stay ahead of any use of the members.
        if (!self || !self->isVisible())
            co_return;
        self->payTypes_.append(filter(loaded, self->hidden_));
        self->rebuildList();
    } catch (const ApiException& e) {
        // Failures are shown without touching the view, which may no longer exist. The list then
        // stays empty and Confirm asks for a choice.
        Hud::message(e.message());
    } catch (const std::exception& e) {
        Hud::message(QString::fromUtf8(e.what()));
    }
}

void ChoosePayTypeView::rebuildList()
{
    // buttons() returns a list of its own, so taking buttons out of the group does not disturb the
    // loop.
    for (QAbstractButton* old : group_->buttons()) {
        group_->removeButton(old);
        // Gone at once for lookups; deleted later, since a click of its own may have led here.
        old->hide();
        old->setObjectName(QString());
        old->deleteLater();
    }
    const bool classic = isClassicUi(AppTheme::of(this));
    // Remembers the style these cards were made for; applyTheme compares it with the current style
    // to see whether they must be made again.
    cardsClassic_ = classic;
    // New cards go in from index 0. That puts them in the order of payTypes_, ahead of the
    // trailing stretch and of old cards still waiting to be deleted.
    int at = 0;
    for (const PayTypeModel& payType : payTypes_) {
        auto* card = new PayTypeCard(payType, classic, listHost_);
        // Brings the choice back when the cards are made again, for example after a change of
        // style. Without a choice no card is checked.
        card->setChecked(selected_ && selected_->values().isSameObject(payType.values()));
        group_->addButton(card);
        // The handler holds its own copy of the pay type, so it does not depend on a position in
        // payTypes_ or on the list staying unchanged.
        connect(card, &QAbstractButton::clicked, this, [this, payType] { select(payType); });
        list_->insertWidget(at++, card);
        // Shown now, not in a later turn, so that the hints below count it.
        card->show();
    }
    // Tab runs top to bottom: Cancel, the points switch, the cards, Confirm.
    QList<QWidget*> order = {findChild<QWidget*>(u"choosePayTypeCancel"_s)};
    if (pointsSwitch_)
        order.append(pointsSwitch_);
    for (QAbstractButton* card : group_->buttons())
        order.append(card);
    // Confirm was created before the cards, so without this its place in the Tab order would be
    // ahead of them. When there are no points to use, Cancel leads straight to the first card, or
    // to Confirm while the list is empty.
    order.append(confirm_);
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    // The hints above the list are cached until the next layout pass; the frame needs them now.
    list_->invalidate();
    layout()->invalidate();
    updateGeometry();
    // A bottom sheet is as tall as its content: its frame is laid out again for the new list.
    if (Route* route = Route::of(this))
        if (auto* routeView = qobject_cast<RouteView*>(route->view()))
            routeView->layoutFrame();
}

void ChoosePayTypeView::select(const PayTypeModel& payType)
{
    selected_ = payType;
    // Compared by identity: two pay types may share a name.
    const QList<QAbstractButton*> cards = group_->buttons();
    // Position i means the same pay type in both lists, because rebuildList adds the cards in that
    // order. An exclusive group refuses to uncheck its checked button directly; the old card is
    // cleared when the loop checks the new one.
    for (int i = 0; i < cards.size() && i < payTypes_.size(); ++i)
        cards[i]->setChecked(payTypes_[i].values().isSameObject(payType.values()));
}

void ChoosePayTypeView::setUsePoints(bool on)
{
    usePoints_ = on;
    refreshTexts();
}

void ChoosePayTypeView::refreshTexts()
{
    amountCaption_->setText(L10n::text(u"收款:"_s, u"收款："_s, u"Amount due:"_s));
    amountValue_->setText(u"￥"_s + PayMoney::fixed2(amount_));
    // The stored switch value counts only when points are allowed, the same rule that confirm
    // applies to the selection.
    const bool on = allowPoints_ && usePoints_;
    afterPoints_->setVisible(on);
    if (on)
        afterPoints_->setText(L10n::text(u"抵现后需收款"_s, u"抵現後需收款"_s, u"Amount due after points:"_s)
                              + PayMoney::fixed2(deduction_.payMoney()) + yuan());
    // The labels below were not built without points, so going on would use null pointers.
    if (!allowPoints_)
        return;
    pointsCaption_->setText(L10n::text(u"积分:"_s, u"積分："_s, u"Points:"_s) + QString::number(memberPoints_));
    pointsDetail_->setVisible(on);
    // This is the number from the deduction whether the switch is on or off; the line that shows
    // it is hidden while it is off. In English 1 gives "point", and 0 or 2 gives "points".
    const qint64 used = deduction_.payIntegral();
    const QString n = QString::number(used);
    pointsUse_->setText(L10n::text(u"使用"_s + n + u"积分抵现"_s, u"使用"_s + n + u"積分抵現"_s,
                                   u"Use "_s + n + (used == 1 ? u" point"_s : u" points"_s)));
    pointsMoney_->setText(PayMoney::fixed2(deduction_.integralMoney()) + yuan());
    // One unit for screen readers.
    QString spoken = pointsCaption_->text() + u" "_s + L10n::text(u"抵现"_s, u"抵現"_s, u"Redeem points"_s);
    if (on)
        spoken += u" "_s + pointsUse_->text() + u" "_s + pointsMoney_->text();
    // The switch's parent is the frame around all the points widgets, so the whole text is
    // attached to that frame. It is set again on each refresh to match what is visible.
    pointsSwitch_->parentWidget()->setAccessibleName(spoken);
}

void ChoosePayTypeView::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(amountCaption_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    UiText::apply(amountValue_, t, UiText::withWeight(t.textTheme.headlineSmall, 700), semanticColorsOf(t).money);
    UiText::apply(afterPoints_, t, t.textTheme.bodyMedium, semanticColorsOf(t).money);
    if (allowPoints_) {
        UiText::apply(pointsCaption_, t, t.textTheme.bodyLarge, t.scheme.onSurface);
        // This label is not kept in a member, so it is found by the object name given in
        // buildPointsLine. If the two names differ, the label simply goes without its style.
        if (auto* redeem = findChild<QLabel*>(u"choosePayTypeRedeem"_s))
            UiText::apply(redeem, t, t.textTheme.bodyLarge, t.scheme.onSurface);
        UiText::apply(pointsUse_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
        UiText::apply(pointsMoney_, t, t.textTheme.bodyMedium, semanticColorsOf(t).money);
    }
    // A change of UI style swaps the cards' graphics; other theme changes are read at paint time.
    if (!payTypes_.isEmpty() && cardsClassic_ != isClassicUi(t))
        rebuildList();
}

void ChoosePayTypeView::setSubmitting(bool on)
{
    // The flag stops a second confirmation inside confirm, and the disabled button stops clicks
    // and Enter. Both change here so that they cannot disagree.
    submitting_ = on;
    confirm_->setEnabled(!on);
}

// Sends the selection back by popping the route. After the pop the view stays in the submitting
// state, so a late second press does nothing. It becomes usable again when no pay type was chosen,
// when the route is not the current one, or when the step throws.
QCoro::Task<void> ChoosePayTypeView::confirm()
{
    // Each press starts a task of its own, so a second one may get here while the first is still
    // running.
    if (submitting_)
        co_return;
    setSubmitting(true);
    QPointer<ChoosePayTypeView> self = this;
    // The step captures just the guarded pointer and tests it again, since the view may have gone
    // by the time FormSubmit runs it.
    std::function<QCoro::Task<void>()> step = [self]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        Route* route = Route::of(self);
        // The result belongs to this sheet's own route. If that route is missing or not current,
        // nothing is popped and Confirm is enabled again.
        if (!route || !route->isCurrent()) {
            self->setSubmitting(false);
            co_return;
        }
        if (!self->selected_) {
            // The alert is detached, so the step ends without waiting for the cashier to close it.
            // Confirm is enabled again by the check after the submission.
            launchDetached([] {
                return Dialogs::alert(
                    L10n::text(u"请选择支付方式"_s, u"請選擇付款方式"_s, u"Select a payment method."_s));
            });
            co_return;
        }
        const ChoosePayTypeSelection selection{.payType = *self->selected_,
                                               .usePoints = self->allowPoints_ && self->usePoints_};
        // The selection travels as a QVariant, and show converts it back to the same type.
        // Changing the type here means changing it there.
        if (Navigator* n = Navigator::of(self))
            n->pop(QVariant::fromValue(selection));
    };
    try {
        QCoro::Task<void> submitted = FormSubmit::run<void>(std::move(step));
        co_await std::move(submitted);
    } catch (...) {
        if (self)
            self->setSubmitting(false);
        // The state is put right first, then the error goes on to whoever waits for this task.
        throw;
    }
    // Nothing chosen: the cashier may choose and confirm again.
    if (self && !self->selected_)
        self->setSubmitting(false);
}

void ChoosePayTypeView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Buttons outside a dialog leave Enter to their parent: a focused pay type is chosen and
    // confirmed, another focused button is pressed, else Confirm.
    event->accept();
    // The widget with the focus may lie outside this view, so the test below also asks whether the
    // view contains it. When no button of the view has the focus, Enter falls through to Confirm.
    auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    const bool card = focused && group_->buttons().contains(focused);
    if (focused && isAncestorOf(focused) && focused->isEnabled() && !card)
        focused->click();
    else if (confirm_->isEnabled()) {
        // click() runs select before it returns, so the choice is already stored when Confirm is
        // clicked. During a submission Confirm is disabled and Enter leaves the choice as it is.
        if (card)
            focused->click();
        confirm_->click();
    }
}

void ChoosePayTypeView::setSheetForm(bool sheet)
{
    sheetForm_ = sheet;
    // sizeHint depends on the form, so the surrounding layout must be told that the old hint no
    // longer holds.
    updateGeometry();
}

QSize ChoosePayTypeView::sizeHint() const
{
    const QSize window = windowSize();
    // The dialog's size comes from the window and not from the number of cards. A window of 1000
    // by 800 gives 560 by 640.
    if (!sheetForm_)
        return QSize(ChoosePayTypeSheet::dialogWidth(window.width()), int(0.8 * window.height()));
    // The sheet is as tall as its content, up to 90 % of the window.
    const auto* scroll = findChild<QScrollArea*>(u"choosePayTypeScroll"_s);
    // A scroll area's own hint is limited and may be less than its content, so it is swapped for
    // the full height of the list. With a layout of 400, a scroll hint of 200 and a list of 350
    // the result is 550; in a window 600 high it is cut to 540 and the list scrolls.
    const int natural = layout()->sizeHint().height() - scroll->sizeHint().height() + listHost_->sizeHint().height();
    return QSize(std::min(window.width(), 640), std::min(natural, int(0.9 * window.height())));
}

// ---- presentation --------------------------------------------------------------------------------

int ChoosePayTypeSheet::dialogWidth(int windowWidth)
{
    // Leaves at least 48 pixels of the window's width free and never goes below zero. A window
    // 1000 wide gives 560, one of 500 gives 452, and one of 40 gives 0.
    return std::max(0, std::min(560, windowWidth - 48));
}

QCoro::Task<void> ChoosePayTypeSheet::show(ChoosePayTypeArgs args)
{
    // Held until the flow's confirm has finished. Its scan callbacks use a plain this, so the flow
    // must outlive the payment.
    auto flow = std::make_shared<ChoosePayTypeFlow>(std::move(args));
    Navigator* root = AppNavigator::state();
    // Checked before the view is made, so no view is left without an owner. The page gets no
    // callback in this case.
    if (!root)
        co_return;
    auto* view = new ChoosePayTypeView(flow->hiddenSystemPayTypeNames(), flow->amount(), flow->memberPoints(),
                                       flow->allowPoints(), flow->deduction());
    const bool sheet = root->width() < kDialogFromWidth;
    // Set before presenting, because the size hint differs between the two forms. The form is
    // chosen once, from the width at opening.
    view->setSheetForm(sheet);
    // Neither a tap outside nor a drag closes it; Escape is Cancel. The tasks are named: g++ 12
    // may destroy temporaries of a co_await expression twice.
    const QString routeName = sheet ? u"ChoosePayTypeSheet"_s : u"ChoosePayTypeDialog"_s;
    QCoro::Task<PageResultValue> presented =
        sheet ? Dialogs::showSheet(view, false, true, routeName) : Dialogs::showDialog(view, false, routeName);
    const PageResultValue result = co_await std::move(presented);
    // Cancel gives an invalid value. That and a result of another type both end here, with no
    // choice handed to the page.
    if (!result.isValid() || !result.canConvert<ChoosePayTypeSelection>())
        co_return;
    const ChoosePayTypeSelection selection = result.value<ChoosePayTypeSelection>();
    // Starts once the view has given its result. From here the flow does the work: it hands the
    // choice to the page or runs the scan payment first, and show ends when that is done.
    QCoro::Task<void> confirmed = flow->confirm(selection.payType, selection.usePoints);
    co_await std::move(confirmed);
}
