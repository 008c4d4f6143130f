/*
 * Lays out and paints a bar with a leading button, a title, date tabs and an optional top button.
 * The UI style is read once at construction; together with the width it picks the form, which is
 * picked again at each resize. The form decides the row height, the tabs' look and what is
 * painted. Theme changes, a new leading button and resizing all end in place(), which positions
 * the children, so font and form must be settled before it runs.
 */
#include "core/report/report_top_bar.h"

#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_style_probe.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSideGap = 4;

} // namespace

ReportTopBar::ReportTopBar(Config config, QWidget* parent) : QWidget(parent), config_(std::move(config))
{
    setObjectName(u"report-top-bar"_s);
    classic_ = UiStyleProbe::isClassic(parent);
    // No real width is known yet, so 400 stands in: modern starts stacked, matching the onSurface
    // look given to the tabs below. A resize sets the form for the true width.
    form_ = formFor(classic_, 400);
    title_ = new QLabel(config_.title, this);
    title_->setObjectName(u"report-top-bar-title"_s);
    title_->setAlignment(Qt::AlignCenter);
    title_->setTextFormat(Qt::PlainText);
    tabs_ = new ReportTabStrip(config_.tabTitles, config_.onTap,
                               classic_ ? ReportTabStrip::Look::bar : ReportTabStrip::Look::onSurface, this);
    // The bar becomes the button's parent, and so its owner. Reparenting hides a widget; place()
    // shows it again.
    if (config_.topButton)
        config_.topButton->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    applyTheme();
}

ReportTopBar::Form ReportTopBar::formFor(bool classic, double width)
{
    if (classic)
        return Form::classic;
    return width >= kWideWidth ? Form::modernRow : Form::modernStacked;
}

int ReportTopBar::classicBarHeight(double textScale)
{
    // Rounded up so that a fractional scale keeps its full height: scale 1 gives 48, scale 1.2
    // gives 51.6 and so 52.
    return int(std::ceil(18 * textScale + 30));
}

int ReportTopBar::barRowHeight() const
{
    return form_ == Form::classic ? classicBarHeight(UiText::scale()) : kModernRow;
}

// Takes the form from the width asked about, not from form_, since a layout may ask about a width
// the bar doesn't have yet. Modern answers 56 at 840 and 56 + 48 = 104 at 839; classic adds the
// tabs' present height.
int ReportTopBar::heightForWidth(int width) const
{
    switch (formFor(classic_, width)) {
    case Form::classic:
        return classicBarHeight(UiText::scale()) + tabs_->height();
    case Form::modernRow:
        return kModernRow;
    case Form::modernStacked:
        break;
    }
    return kModernRow + kModernTabs;
}

QSize ReportTopBar::sizeHint() const
{
    const int w = width() > 0 ? width() : 400;
    return {w, heightForWidth(w)};
}

QSize ReportTopBar::minimumSizeHint() const
{
    return {0, heightForWidth(width() > 0 ? width() : 400)};
}

QColor ReportTopBar::background() const
{
    const AppTheme& t = AppTheme::of(this);
    if (!classic_)
        return t.scheme.primary;
    const QColor bar = t.components.topBarBackground;
    return bar.isValid() ? bar : QColor::fromRgba(BottomButtonBar::kLegacyOrange);
}

QColor ReportTopBar::foreground() const
{
    const AppTheme& t = AppTheme::of(this);
    if (!classic_)
        return t.scheme.onPrimary;
    const QColor fg = t.components.topBarForeground;
    return fg.isValid() ? fg : foregroundOn(background());
}

bool ReportTopBar::event(QEvent* event)
{
    if (isThemeChange(event))
        applyTheme();
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
        refreshLeading();
    return QWidget::event(event);
}

void ReportTopBar::refreshLeading()
{
    // An empty optional means keep the present button; a null pointer inside it means show none.
    // Mixing the two up would drop a button that should stay.
    const std::optional<QWidget*> wanted = NavScaffold::nextLeading(this, leading_.data(), true);
    if (!wanted)
        return;
    if (leading_)
        leading_->deleteLater();
    leading_ = *wanted;
    if (leading_) {
        leading_->setParent(this);
        leading_->show();
        NavScaffold::leadTabOrder(leading_, this);
    }
    applyTheme();
}

void ReportTopBar::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    const QColor fg = foreground();
    TextStyle style = t.textTheme.titleLarge;
    if (classic_)
        style = UiText::withSize(style, 18);
    title_->setFont(UiText::font(t, style));
    QPalette pal = title_->palette();
    pal.setColor(QPalette::WindowText, fg);
    title_->setPalette(pal);
    if (auto* back = qobject_cast<NavBackButton*>(leading_.data()))
        back->setForeground(fg);
    else if (auto* close = qobject_cast<NavCloseButton*>(leading_.data()))
        close->setForeground(fg);
    if (auto* action = qobject_cast<NavAction*>(config_.topButton))
        action->setForeground(fg);
    place();
    update();
}

void ReportTopBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const Form before = form_;
    form_ = formFor(classic_, width());
    // The look is set before place(), which reads the tabs' height.
    if (!classic_)
        tabs_->setLook(form_ == Form::modernRow ? ReportTabStrip::Look::onPrimary : ReportTabStrip::Look::onSurface);
    // Crossing 840 changes the wanted height between 104 and 56, so the parent layout has to ask
    // again.
    if (before != form_)
        updateGeometry();
    place();
}

// Back at the start, the top button at the end, the title between them: centred on the bar in the
// stacked forms, at most 240 wide before the tabs in the one-row form.
void ReportTopBar::place()
{
    const int W = width();
    const int row = barRowHeight();
    int left = kSideGap;
    if (leading_) {
        // At least 48 by 48 however small the hint, centred in the row. After a 48-wide button the
        // next free x is 4 + 48 = 52.
        const QSize s = leading_->sizeHint().expandedTo(QSize(48, 48));
        leading_->setGeometry(left, (row - s.height()) / 2, s.width(), s.height());
        left += s.width();
    }
    int right = W - kSideGap;
    if (QWidget* button = config_.topButton) {
        const QSize s = button->sizeHint().expandedTo(QSize(48, 48));
        button->setGeometry(right - s.width(), (row - s.height()) / 2, s.width(), s.height());
        button->show();
        right -= s.width();
    }
    const QFontMetrics fm(title_->font());
    if (form_ == Form::modernRow) {
        // For example, 1000 across with two 48-wide buttons and a title text of 200: left is 52
        // and right 948, the title takes 208 at x 56, and the tabs run from 272 to 948.
        const int titleWidth =
            std::min({kTitleMaxWidth, fm.horizontalAdvance(config_.title) + 8, std::max(0, right - left)});
        title_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        title_->setGeometry(left + 4, 0, titleWidth, row);
        // Elided from config_.title, not from the label's text, so a title once cut comes back
        // whole when the bar grows.
        title_->setText(fm.elidedText(config_.title, Qt::ElideRight, titleWidth));
        const int tabsLeft = left + 4 + titleWidth + 8;
        tabs_->setGeometry(tabsLeft, (row - tabs_->height()) / 2, std::max(0, right - tabsLeft), tabs_->height());
        return;
    }
    // The title is centred on the whole bar, cut where it would run under a button.
    const int side = std::max(left, W - right);
    // Both sides give up the wider of the two margins, which keeps the centre at W / 2. At 400
    // wide with a 48-wide leading button and no top button, side is 52 and the title gets 296.
    const int titleWidth = std::max(0, W - 2 * side);
    title_->setAlignment(Qt::AlignCenter);
    title_->setGeometry(side, 0, titleWidth, row);
    title_->setText(fm.elidedText(config_.title, Qt::ElideRight, titleWidth));
    tabs_->setGeometry(0, row, W, tabs_->height());
}

void ReportTopBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int row = barRowHeight();
    if (form_ == Form::modernRow) {
        p.fillRect(rect(), background());
        return;
    }
    p.fillRect(QRect(0, 0, width(), row), background());
    // The classic tabs paint the bar colour themselves; the modern ones stand on the surface.
    if (form_ == Form::modernStacked)
        p.fillRect(QRect(0, row, width(), height() - row), tabs_->background());
}
