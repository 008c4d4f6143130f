/*
 * Builds the rows, panes and texts of the top-up forms and fits them to the width at hand.
 * RechargeSplit and RechargeRow choose their arrangement again on a resize and move the same child
 * widgets about, so that what was typed in a control survives. RechargeRow is also asked for
 * heights at widths it does not have yet, so arrangedHeight() repeats in figures what relayout()
 * does with layouts, and the two must change together. The salesperson placeholder travels as a
 * simplified Chinese key from salerText() to RechargeValueText, which translates it for display.
 */
#include "features/vip_recharge/recharge_widgets.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/two_pane.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/vip_recharge/vip_recharge_requests.h"
#include "shared/sale/pos_retail_calc.h"

#include <QBoxLayout>
#include <QEvent>
#include <QResizeEvent>

using namespace Qt::StringLiterals;

namespace {
// Around a row's icon, title and control.
QMargins rowPadding()
{
    // Shared by the row's options and arrangedHeight(), so that the measured padding is the one
    // laid out.
    return PageLayout::marginsOf(PageLayout::Inset::row);
}
} // namespace

// ---- RechargeSplit ----------------------------------------------------------------------------------

RechargeSplit::RechargeSplit(QWidget* leading, QWidget* trailing, Options options, QWidget* parent)
    : QWidget(parent), options_(options), leadingFlex_(TwoPane::leadingFlex(options.leadingFraction))
{
    setObjectName(u"RechargeSplit"_s);
    box_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(options_.spacing);
    // The order counts: arrange() addresses the items by index, 0 for leading, 1 for trailing and
    // 2 for the stretch added last.
    box_->addWidget(leading);
    box_->addWidget(trailing);
    // Stacked, the two keep their heights and what is left stays below them.
    box_->addStretch(0);
    arrange();
}

bool RechargeSplit::isSideBySide() const
{
    // Both conditions must hold. With minWidth 600, a width of 599 stacks and 600 goes side by
    // side, provided the window is wide or wideWindowOnly is off. The default minWidth of 0 leaves
    // the choice to the window class.
    return (!options_.wideWindowOnly || WindowClass::of(this).isWide()) && width() >= options_.minWidth;
}

void RechargeSplit::arrange()
{
    const bool side = isSideBySide();
    const QBoxLayout::Direction direction = side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (box_->direction() != direction)
        box_->setDirection(direction);
    // Side by side the two factors add up to 100, so a leadingFlex_ of 40 shares the width 40 : 60
    // and the end stretch gets nothing. Stacked, the factors are 0, 0 and 1, which sends spare
    // height to the end stretch.
    box_->setStretch(0, side ? leadingFlex_ : 0);
    box_->setStretch(1, side ? 100 - leadingFlex_ : 0);
    box_->setStretch(2, side ? 0 : 1);
    // An empty alignment lets a part fill its cell again; without that reset the top alignment
    // would carry over into the stacked form.
    if (options_.keepHeights)
        for (int i = 0; i < 2; ++i)
            box_->itemAt(i)->setAlignment(side ? Qt::AlignTop : Qt::Alignment());
}

void RechargeSplit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

// ---- RechargeRow ----------------------------------------------------------------------------------

RechargeRow::RechargeRow(RechargeRowOptions options, QWidget* parent)
    : FormRow(FormRow::Options{.onTap = options.onTap, .minHeight = 56, .divider = true, .padding = rowPadding()},
              parent),
      options_(std::move(options))
{
    // The base class has copied onTap before options was moved into options_. The parameter is
    // moved-from here, so the body reads options_.
    setObjectName(u"RechargeRow"_s);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kStackSpacing);
    top_ = new QHBoxLayout;
    top_->setSpacing(kSpacing);
    bottom_ = new QHBoxLayout;
    bottom_->setSpacing(0);
    column->addLayout(top_);
    column->addLayout(bottom_);

    icon_ = AppImages::image(options_.icon, ImageOptions{.width = 30, .height = 30});
    const AppTheme& t = AppTheme::of(this);
    title_ = new QLabel(options_.title);
    title_->setObjectName(u"rechargeRow.title"_s);
    title_->setWordWrap(true);
    UiText::apply(title_, t, UiText::withSize(t.textTheme.bodyLarge, 16), t.scheme.onSurface);
    if (options_.arrow)
        arrow_ = new FormArrow;
    if (options_.control && qobject_cast<AppTextField*>(options_.control))
        FormFieldLabelScope::set(options_.control, options_.title, options_.required);
    // The switch is recognised by its class name as a string, so renaming that class would
    // silently drop the accessible name.
    if (options_.control && options_.control->inherits("SevenSwitch"))
        options_.control->setAccessibleName(options_.title);
    setChild(content);
    // A width of 0 counts as 720, which gives one line unless the text is large. resizeEvent()
    // corrects the guess once the real width is known.
    relayout(stackedFor(QWidget::width() > 0 ? QWidget::width() : 720, UiText::scale()));
}

// Either condition is enough: 479 stacks and 480 does not, while a text scale of 1.5 stacks at any
// width.
bool RechargeRow::stackedFor(int width, double textScale)
{
    return width < kStackBelowWidth || textScale >= 1.5;
}

// When the asked width keeps the present arrangement, the live layout gives the answer, with the
// size hint standing in for a negative result. Otherwise the height is worked out by hand, without
// touching the layout.
int RechargeRow::heightForWidth(int width) const
{
    const bool stacked = stackedFor(width, UiText::scale());
    if (stacked == stacked_) {
        const int h = FormRow::heightForWidth(width);
        return h >= 0 ? h : sizeHint().height();
    }
    // Cards measure a row before it is given that width: its layout still holds the other arrangement.
    return arrangedHeight(width, stacked);
}

// A missing or hidden widget counts as 0, so callers can pass an absent control or arrow untested.
// Negative widths are raised to 0 before measuring.
static int heightAt(const QWidget* w, int width)
{
    if (!w || w->isHidden())
        return 0;
    const int h = w->hasHeightForWidth() ? w->heightForWidth(std::max(0, width)) : -1;
    return h >= 0 ? h : w->sizeHint().height();
}

// Works out the height relayout() would lead to, without moving a widget. Stacked, with 400 inside
// the padding and an icon of 30, the title is measured at 400 - 30 - 10 = 360 and a control
// without an arrow at the full 400.
int RechargeRow::arrangedHeight(int width, bool stacked) const
{
    const QMargins padding = rowPadding();
    const int inner = width - padding.left() - padding.right();
    const int iconWidth = icon_->sizeHint().width();
    const int arrowWidth = arrow_ ? arrow_->sizeHint().width() : 0;
    int content = 0;
    if (stacked) {
        const int top = std::max(heightAt(icon_, iconWidth), heightAt(title_, inner - iconWidth - kSpacing));
        const int bottom = std::max(heightAt(options_.control, inner - arrowWidth), heightAt(arrow_, arrowWidth));
        content = top + kStackSpacing + bottom;
    } else {
        // One gap follows the icon, and a control and an arrow add one each. With 600 inside, an
        // icon of 30, a control and no arrow, the gaps take 20 and 550 remain: 229 for the title
        // (550 * 5 / 12, rounded down) and 321 for the control.
        const int gaps = kSpacing * (1 + (options_.control ? 1 : 0) + (arrow_ ? 1 : 0));
        const int rest = std::max(0, inner - iconWidth - arrowWidth - gaps);
        const int titleWidth = options_.topAligned ? std::min(title_->sizeHint().width(), rest) : rest * 5 / 12;
        content = std::max({heightAt(icon_, iconWidth), heightAt(title_, titleWidth),
                            heightAt(options_.control, rest - titleWidth), heightAt(arrow_, arrowWidth)});
    }
    // The holder's minimum height is a floor: content of 30 with 8 of padding above and below
    // makes 46, which gives way to a minimum of 56.
    const int holder = std::max(content + padding.top() + padding.bottom(), child()->parentWidget()->minimumHeight());
    return holder + (dividerLine()->isHidden() ? 0 : dividerLine()->sizeHint().height());
}

void RechargeRow::resizeEvent(QResizeEvent* event)
{
    FormRow::resizeEvent(event);
    const bool stacked = stackedFor(event->size().width(), UiText::scale());
    if (stacked != stacked_)
        relayout(stacked);
}

void RechargeRow::relayout(bool stacked)
{
    // laidOut_ lets the first call through: stacked_ starts as false, so a first one-line
    // arrangement would otherwise look already done and leave the row empty.
    if (laidOut_ && stacked == stacked_)
        return;
    laidOut_ = true;
    stacked_ = stacked;
    // Deleting what takeAt() returns frees the layout item, not its widget. The widgets remain
    // children of the content and are added again below.
    for (QBoxLayout* l : {top_, bottom_})
        while (l->count() > 0)
            delete l->takeAt(0);
    const Qt::Alignment v = options_.topAligned ? Qt::AlignTop : Qt::AlignVCenter;
    top_->addWidget(icon_, 0, v);
    if (stacked) {
        top_->addWidget(title_, 1, v);
        if (options_.control)
            bottom_->addWidget(options_.control, 1);
        if (arrow_)
            bottom_->addWidget(arrow_, 0, Qt::AlignVCenter);
        // The stacked row is taller: the card and grid around it measure it again.
        updateGeometry();
        return;
    }
    // Title and control share the line 5 : 7; a top-aligned row lets the title take what it needs.
    top_->addWidget(title_, options_.topAligned ? 0 : 5, v);
    if (options_.control)
        top_->addWidget(options_.control, options_.topAligned ? 1 : 7, v);
    if (arrow_)
        top_->addWidget(arrow_, 0, Qt::AlignVCenter);
    updateGeometry();
}

// ---- RechargeValueText ------------------------------------------------------------------------------

RechargeValueText::RechargeValueText(const QString& text, Qt::Alignment align, std::optional<QColor> color,
                                     QWidget* parent)
    : QLabel(parent), color_(std::move(color))
{
    setAlignment(align | Qt::AlignVCenter);
    setWordWrap(true);
    setValue(text);
    applyTheme();
}

// Matches the key that salerText() returns for an empty list; other text is shown unchanged. The
// translation is made at this call, so a new language shows at the next one.
void RechargeValueText::setValue(const QString& text)
{
    setText(text == RechargeWidgets::kSalerPlaceholder ? RechargeWidgets::salerPlaceholder() : text);
}

// The style is set from colours read at that moment, so it has to be applied again when the theme
// changes. A colour given to the constructor stays the same across themes.
bool RechargeValueText::event(QEvent* event)
{
    const bool handled = QLabel::event(event);
    if (isThemeChange(event))
        applyTheme();
    return handled;
}

void RechargeValueText::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(this, t, UiText::withSize(t.textTheme.bodyLarge, 16), color_.value_or(t.scheme.onSurfaceVariant));
}

// ---- Shared pieces -----------------------------------------------------------------------------------

namespace RechargeWidgets {

BottomButtonBar* confirmBar(std::function<QCoro::Task<void>()> onConfirm)
{
    // Read before onConfirm is moved away below; afterwards its state would no longer tell whether
    // an action was given.
    const bool enabled = bool(onConfirm);
    auto* bar = BottomButtonBar::single(
        L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s),
        enabled ? std::move(onConfirm) : []() -> QCoro::Task<void> { co_return; },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar->setObjectName(u"recharge.confirm"_s);
    if (!enabled)
        bar->setEnabled(false);
    return bar;
}

NavAction* homeAction()
{
    const QString label = L10n::text(u"返回首页"_s, u"返回首頁"_s, u"Back to home"_s);
    auto* action = new NavAction({.icon = Glyph::home, .tooltip = label, .semanticLabel = label, .onPressed = [] {
                                      AppNavigator::popToRoot();
                                  }});
    action->setObjectName(u"nav.home"_s);
    return action;
}

VipInfoView* memberCard(const VipInfoModel& member, bool wide)
{
    return new VipInfoView(member,
                           wide ? VipInfoViewOptions{.detailed = true} : VipInfoViewOptions{.rechargeCompact = true});
}

VipInfoView* memberHeader(const VipInfoModel& member)
{
    return new VipInfoView(member, VipInfoViewOptions{.rechargeSummary = true});
}

QString salerPlaceholder()
{
    return L10n::text(kSalerPlaceholder, u"請選擇銷售人員"_s, u"Select a salesperson"_s);
}

// For a share of A with 12.5 shown, both styles give "A12.5元" in Chinese. In English the money
// style gives "A12.5yuan" and the card style "A  ¥12.5". Several shares are joined with commas. An
// empty list returns the untranslated key, which RechargeValueText::setValue() looks for.
QString salerText(const QList<SalerShare>& shares, SalerStyle style)
{
    if (shares.isEmpty())
        return kSalerPlaceholder;
    const bool en = L10n::current().kind() == S::Kind::En;
    QStringList parts;
    for (const SalerShare& s : shares) {
        const QString amount = Fmt::shownG(Json(posF32(s.money)), 6);
        if (style == SalerStyle::money)
            parts << s.name + amount + (en ? u"yuan"_s : u"元"_s);
        else
            parts << (en ? s.name + u"  ¥"_s + amount : s.name + amount + u"元"_s);
    }
    return parts.join(u","_s);
}

} // namespace RechargeWidgets

// The id is taken by value so that it outlives the caller's argument during the wait. Only
// ApiException becomes an empty result; other exceptions pass on to the awaiting caller.
QCoro::Task<std::optional<VipInfoModel>> freshRechargeMember(QString id)
{
    try {
        QCoro::Task<VipInfoModel> call = VipRechargeRequests::member(id);
        co_return co_await std::move(call);
    } catch (const ApiException& e) {
        // co_await is not allowed in a catch handler, so the message runs detached with its own
        // copy of the text, and the empty result is returned without waiting for it.
        launchDetached([message = e.message()] { return Hud::message(message); });
    }
    co_return std::nullopt;
}
