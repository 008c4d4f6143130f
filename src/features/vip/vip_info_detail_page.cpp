/*
 * Shows one member's record with its history, card and settings rows, and starts the actions on
 * that member. setupContent builds the bar and body for the current window class, then redraw
 * writes member_ into the new widgets. viewWillAppear starts loadData, which replaces member_ and
 * redraws; until one reload has succeeded, a failure hides the record behind a retry view.
 * Requests and dialogs keep a QPointer to the page, since it may be gone when their answer
 * arrives.
 */
#include "features/vip/vip_info_detail_page.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/net/api_sign.h"
#include "core/report/report_simple_page.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/bill/bill_info_navigation.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/switches.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/retire_widget.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_follower.h"
#include "core/ui/theme/themed_graphic.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/vip/edit_vip_page.h"
#include "features/vip/vip_bind_wx_page.h"
#include "features/vip/vip_info_service_page.h"
#include "features/vip/vip_info_view.h"
#include "features/vip/vip_integral_change_page.h"
#include "features/vip/vip_loss_page.h"
#include "features/vip/vip_money_change_page.h"
#include "features/vip/vip_owe_money_page.h"
#include "features/vip/vip_requests.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QToolButton>

#include <cmath>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// Indexes 0 to 4 mean the same action everywhere: 0 to 3 are handled by openAction, 4 is the
// editor. actionLabel, actionPixmap and performAction have to agree on them.
constexpr int kActionCount = 5;
// The wide bar: what its actions leave to the leading button and the title, and the parts of a button.
constexpr double kLeadingButton = 56;
constexpr double kLeastTitle = 160;
constexpr double kTitleGap = 16;
// 56 + 160 + 16 = 232 pixels that fittingActions takes off the bar before it counts buttons.
constexpr double kBarReserved = kLeadingButton + kLeastTitle + kTitleGap;
constexpr double kMenuButton = 48;
constexpr int kActionHeight = 40;
constexpr int kActionIcon = 18;
constexpr int kActionIconGap = 8;
constexpr int kActionPadding = 16;
// The floor in actionWidth, so a very short label still gets a button of usable size.
constexpr double kActionLeast = 64;
constexpr int kMenuIcon = 20;
constexpr int kTitleEnd = 8; // the title's elision ends before the first action
constexpr int kSideBySide = 900;

// The order is shared by three places: the calls of row() that fill rows_, the object name keys in
// buildBody and the values in redraw. A new row goes to the same position in each; rowCount stays
// last because it sizes the values.
enum Row { spend, recharge, exchange, owe, countCards, timeCards, wx, payPassword, rowCount };

// Covers indexes 0 to 3 only; the editor has no picture and any other index gives an empty name.
QString actionImage(int index)
{
    static const QString names[] = {u"hy积分调整"_s, u"hy余额调整"_s, u"hy积分兑换"_s, u"hy会员挂失"_s};
    return index >= 0 && index < 4 ? names[index] : QString();
}

// The editor is drawn from a glyph, the others from a themed picture whose first two colours are
// both set to the ink, so every action appears in one colour.
QPixmap actionPixmap(int index, const QColor& ink, int side, qreal dpr)
{
    if (index == 4)
        return UiGlyphs::pixmap(Glyph::settings, ink, side, dpr);
    const QString name = actionImage(index);
    const GraphicColors colours{ink, ink, Qt::transparent};
    return ThemedGraphics::render(AppImages::resource(AppImages::modernPath(name)), QSize(side, side), colours, dpr);
}

QFont actionFont(const QWidget* w)
{
    const AppTheme& t = AppTheme::of(w);
    return UiText::font(t, t.textTheme.labelLarge);
}

// Starts at the parent and climbs until a NavBar is found. The result is null while the widget is
// not yet inside a bar, as during its own constructor, so callers need a fallback.
NavBar* barOf(const QWidget* w)
{
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* bar = qobject_cast<NavBar*>(p))
            return bar;
    return nullptr;
}

// Only the classic look takes the bar's foreground, and only once the widget sits in a bar;
// otherwise the ink is the primary colour.
QColor barInk(const QWidget* w)
{
    const AppTheme& t = AppTheme::of(w);
    if (isClassicUi(t))
        if (NavBar* bar = barOf(w))
            return bar->foreground();
    return t.scheme.primary;
}

// The bar's middle on wide windows: the title, then as many actions as fit, then the menu.
class DetailWideBar : public ThemeFollower<QWidget>
{
public:
    // Buttons and menu entries both report through perform with the action's index, so an action
    // behaves alike wherever it ends up.
    DetailWideBar(QString title, std::function<void(int)> perform)
        : title_(std::move(title)), perform_(std::move(perform))
    {
        setObjectName(u"vipDetail.wideBar"_s);
        setAccessibleName(title_);
        for (int i = 0; i < kActionCount; ++i) {
            auto* b = new PaintedButton(
                VipInfoDetailPage::actionLabel(i),
                [](const QWidget* button) {
                    // The ink is asked for through a function and not stored, because no bar
                    // surrounds the button yet at this point.
                    ButtonLook look = PaintedButton::textLook([](const QWidget* x) { return barInk(x); })(button);
                    look.padding = 8;
                    return look;
                },
                this);
            b->setObjectName(u"vipDetail.action."_s + QString::number(i));
            // 18 is also kActionIcon, which actionWidth counts; a larger icon here would no longer
            // fit the measured slot.
            b->setIconSize(QSize(18, 18));
            connect(b, &QPushButton::clicked, this, [this, i] { perform_(i); });
            buttons_ << b;
        }
        more_ = new QToolButton(this);
        more_->setObjectName(u"vipDetail.more"_s);
        more_->setAutoRaise(true);
        more_->setToolButtonStyle(Qt::ToolButtonIconOnly);
        more_->setToolTip(L10n::text(u"更多操作"_s, u"更多操作"_s, u"More actions"_s));
        more_->setAccessibleName(more_->toolTip());
        more_->setPopupMode(QToolButton::InstantPopup);
        menu_ = new QMenu(more_);
        menu_->setObjectName(u"vipDetail.menu"_s);
        more_->setMenu(menu_);
        // Must come last: it sets up the buttons and the menu button, then runs place(), which
        // uses the menu as well.
        applyTheme();
    }

    int shown() const { return shown_; }
    QSize sizeHint() const override { return {200, 48}; }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        place();
    }
    // The title is painted here and not held in a label; it gets the width that place() left over
    // and is elided when longer.
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        NavBar* bar = barOf(this);
        p.setPen(bar ? bar->foreground() : t.scheme.onSurface);
        p.setFont(UiText::font(t, t.textTheme.titleLarge));
        const QRect r(0, 0, titleWidth_, height());
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(title_, Qt::ElideRight, r.width()));
    }

private:
    // Measures the labels in the font they are given, so widths_ stays true to what is drawn, then
    // lays everything out again.
    void applyTheme()
    {
        const QFont f = actionFont(this);
        const QColor ink = barInk(this);
        widths_.clear();
        const QFontMetricsF fm(f);
        for (int i = 0; i < kActionCount; ++i) {
            buttons_[i]->setLabelFont(f);
            buttons_[i]->setIcon(QIcon(actionPixmap(i, ink, kActionIcon, devicePixelRatioF())));
            widths_ << VipInfoDetailPage::actionWidth(fm.horizontalAdvance(buttons_[i]->text()));
        }
        more_->setIcon(UiGlyphs::icon(Glyph::more, ink, 24));
        // The menu's icons carry a theme colour, so the menu must be rebuilt even if the number of
        // fitting actions is unchanged; -1 never equals a real count.
        menuFor_ = -1;
        place();
    }

    // Runs on every layout pass: cheap sums and geometry, the menu rebuilt only when n changes.
    void place()
    {
        NavBar* bar = barOf(this);
        // Without a bar its width is estimated from this widget's own: 1000 wide gives 1072, and
        // less the 232 reserved that leaves 840 for actions, which is 1000 minus the least title.
        const double W = bar ? bar->width() : width() + kLeadingButton + kTitleGap;
        // The style's least button width wins over the label's: a button set narrower grows past its slot.
        QList<double> widths;
        for (int i = 0; i < kActionCount; ++i)
            widths << std::max(widths_[i], double(buttons_[i]->minimumWidth()));
        // The same widths decide what fits and are then used for the geometry, so the two cannot
        // disagree.
        const int n = VipInfoDetailPage::fittingActions(widths, W);
        // x is the free right edge and moves left as things are placed; the menu button takes the
        // outermost 48 pixels when some action did not fit.
        int x = width();
        if (n < kActionCount) {
            x -= int(kMenuButton);
            more_->setGeometry(x, (height() - int(kMenuButton)) / 2, int(kMenuButton), int(kMenuButton));
        }
        more_->setVisible(n < kActionCount);
        // Goes from the last action to the first, because placing starts at the right; the visible
        // ones then read 0, 1, 2 from the left.
        for (int i = kActionCount - 1; i >= 0; --i) {
            buttons_[i]->setVisible(i < n);
            if (i >= n)
                continue;
            // Rounded up so a fraction never cuts a label: 75.2 becomes 76. The title gives up
            // that extra pixel.
            const int w = int(std::ceil(widths[i]));
            x -= w;
            buttons_[i]->setGeometry(x, (height() - kActionHeight) / 2, w, kActionHeight);
        }
        titleWidth_ = std::max(0, x - kTitleEnd);
        // When all five fit, the menu is left empty and its button is hidden.
        if (n != menuFor_) {
            menuFor_ = n;
            menu_->clear();
            // The menu opens on a surface of its own, so its icons use onSurface and not the ink
            // of the bar.
            const QColor ink = AppTheme::of(this).scheme.onSurface;
            for (int i = n; i < kActionCount; ++i) {
                QAction* a = menu_->addAction(QIcon(actionPixmap(i, ink, kMenuIcon, devicePixelRatioF())),
                                              VipInfoDetailPage::actionLabel(i));
                a->setObjectName(u"vipDetail.menu."_s + QString::number(i));
                connect(a, &QAction::triggered, this, [this, i] { perform_(i); });
            }
        }
        shown_ = n;
        // titleWidth_ may have changed while the widget's size did not, so the repaint is asked
        // for explicitly.
        update();
    }

    QString title_;
    std::function<void(int)> perform_;
    QList<PaintedButton*> buttons_;
    // Label widths in action order, before a button's own minimum is applied; applyTheme refills
    // them.
    QList<double> widths_;
    QToolButton* more_ = nullptr;
    QMenu* menu_ = nullptr;
    // The count for which the menu was last built; -1 asks for a rebuild.
    int menuFor_ = -1;
    int shown_ = kActionCount;
    int titleWidth_ = 0;
};

// A tonal tile of the action grid: the action's picture over its label.
class GridAction : public QAbstractButton
{
public:
    GridAction(int index, QWidget* parent = nullptr) : QAbstractButton(parent), index_(index)
    {
        setText(VipInfoDetailPage::actionLabel(index));
        setAccessibleName(text());
        setObjectName(u"vipDetail.compactAction."_s + QString::number(index));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        // The height is held to the size hint while the width stretches, so two tiles share a grid
        // row.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The height follows the font: with a text 20 high it is 12 + 24 + 4 + 20 + 12 = 72.
    QSize sizeHint() const override
    {
        const AppTheme& t = AppTheme::of(this);
        const QFontMetrics fm(UiText::font(t, t.textTheme.labelLarge));
        return {kLeastWidth, kPadY + kImage + kImageToLabel + fm.height() + kPadY};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        const bool classic = isClassicUi(t);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = classic ? t.scheme.surface : t.scheme.secondaryContainer;
        // A press is darkened more than a hover and wins when both apply.
        if (isDown() || underMouse())
            fill = fill.darker(isDown() ? 112 : 104);
        const double radius = classic ? 4 : t.components.buttonRadius;
        p.setPen(hasFocus() ? QPen(t.scheme.primary, 2) : Qt::NoPen);
        p.setBrush(fill);
        // Drawn one pixel inside the edge, because half of the 2 pixel focus pen falls outside the
        // outline and would be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
        const QColor ink = classic ? t.scheme.onSurface : t.scheme.onSecondaryContainer;
        const QFont f = UiText::font(t, t.textTheme.labelLarge);
        const int textH = QFontMetrics(f).height();
        // Picture and label are centred as one block: in a tile 76 high with text 20 high the
        // block is 48, so it starts at 14.
        const int top = (height() - (kImage + kImageToLabel + textH)) / 2;
        p.drawPixmap(QRect((width() - kImage) / 2, top, kImage, kImage),
                     actionPixmap(index_, ink, kImage, devicePixelRatioF()));
        p.setFont(f);
        p.setPen(ink);
        p.drawText(QRect(kTextPadX, top + kImage + kImageToLabel, width() - 2 * kTextPadX, textH), Qt::AlignCenter,
                   text());
    }

private:
    static constexpr int kLeastWidth = 120;
    static constexpr int kPadY = 12; // above the picture and below the label
    static constexpr int kImage = 24;
    static constexpr int kImageToLabel = 4;
    static constexpr int kTextPadX = 4; // the label's room at each side
    int index_;
};

// These three values are sums of money and take the negative colour; the other rows show points,
// counts or a state.
bool moneyRow(int row)
{
    return row == spend || row == recharge || row == owe;
}

} // namespace

// A row of the detail: label, value and chevron; the value goes under the label when the line
// cannot hold both or the text is large.
class VipDetailRow : public ThemeFollower<TapArea>
{
public:
    VipDetailRow(int row, QString label, std::function<void()> onTap)
        : ThemeFollower(std::move(onTap), {.keys = true}), row_(row)
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        label_ = new QLabel(std::move(label), this);
        label_->setObjectName(u"vipDetail.rowLabel"_s);
        value_ = new QLabel(this);
        value_->setObjectName(u"vipDetail.rowValue"_s);
        arrow_ = new FormArrow(this);
        // Clicks on the texts or the chevron must fall through to the row, which is the only tap
        // target.
        for (QWidget* w : {static_cast<QWidget*>(label_), static_cast<QWidget*>(value_), static_cast<QWidget*>(arrow_)})
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        applyTheme();
    }

    // The accessible name joins label and value, so both setters rebuild it. The row for WeChat
    // starts with no label and gets one from redraw.
    void setLabel(const QString& text)
    {
        label_->setText(text);
        setAccessibleName(text + u' ' + value_->text());
        relayout();
    }
    void setValue(const QString& text)
    {
        value_->setText(text);
        setAccessibleName(label_->text() + u' ' + text);
        relayout();
    }
    QString label() const { return label_->text(); }
    QString value() const { return value_->text(); }
    bool isStacked() const { return stacked_; }

    // Everything besides the two texts needs 2 * 16 + 8 + 8 + 24 + 16 = 88. With a label of 120, a
    // value of 80 makes 288 and stays on the line at 320; a value of 120 makes 328 and moves
    // under. A text scale from 1.5 stacks whatever the width, and a row without a value never
    // stacks.
    static bool stacks(double available, double labelWidth, double valueWidth, double scale, bool hasValue)
    {
        if (!hasValue)
            return false;
        return scale >= 1.5 || labelWidth + valueWidth + 2 * kPadX + kGap + kGap + kArrow + kStackingSlack > available;
    }

    QSize sizeHint() const override { return {320, heightForWidth(320)}; }
    bool hasHeightForWidth() const override { return true; }
    // With both texts 24 high, one line needs 48 and is raised to the least height of 50 or 56;
    // stacked it needs 12 + 24 + 4 + 24 + 12 = 76.
    int heightForWidth(int w) const override
    {
        const bool classic = isClassicUi(AppTheme::of(this));
        const int least = classic ? 50 : 56;
        const int labelH = label_->sizeHint().height();
        const int valueH = value_->sizeHint().height();
        const int h =
            stacksAt(w) ? kPadY + labelH + kStackGap + valueH + kPadY : kPadY + std::max(labelH, valueH) + kPadY;
        return std::max(least, h);
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        relayout();
    }
    // The child labels paint themselves; only the focus frame is drawn here.
    void paintEvent(QPaintEvent*) override
    {
        if (!hasFocus())
            return;
        QPainter p(this);
        p.setPen(QPen(AppTheme::of(this).scheme.primary, 2));
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }

private:
    // Measures the text itself and not the size hint: relayout turns on word wrap for a stacked
    // value, and a wrapping label no longer hints its one-line width.
    bool stacksAt(int w) const
    {
        return stacks(w, label_->fontMetrics().horizontalAdvance(label_->text()),
                      value_->fontMetrics().horizontalAdvance(value_->text()), UiText::scale(),
                      !value_->text().isEmpty());
    }
    void applyTheme()
    {
        const AppTheme& t = AppTheme::of(this);
        UiText::apply(label_, t, t.textTheme.bodyLarge, t.scheme.onSurface);
        QColor valueInk = t.scheme.onSurfaceVariant;
        if (moneyRow(row_)) {
            // A theme may have no valid negative colour; the scheme's error colour stands in then.
            const QColor red = semanticColorsOf(t).negative;
            valueInk = red.isValid() ? red : t.scheme.error;
        }
        UiText::apply(value_, t, t.textTheme.titleMedium, valueInk);
        relayout();
    }
    void relayout()
    {
        const int w = width(), h = height();
        const int pad = kPadX;
        arrow_->setGeometry(w - pad - kArrow, (h - kArrow) / 2, kArrow, kArrow);
        // The right end of both texts, before the chevron and its gap: in a row 400 wide it is 400
        // - 16 - 24 - 8 = 352.
        const int right = w - pad - kArrow - kGap;
        const QSize ls = label_->sizeHint(), vs = value_->sizeHint();
        stacked_ = stacksAt(w);
        value_->setWordWrap(stacked_);
        if (stacked_) {
            const int top = (h - (ls.height() + kStackGap + vs.height())) / 2;
            label_->setGeometry(pad, top, right - pad, ls.height());
            value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value_->setGeometry(pad, top + ls.height() + kStackGap, right - pad, vs.height());
        } else {
            // On one line the value is served first, up to the whole width, and the label gets
            // what remains after the gap.
            const int vw = std::min(vs.width(), std::max(0, right - pad));
            value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value_->setGeometry(right - vw, (h - vs.height()) / 2, vw, vs.height());
            label_->setGeometry(pad, (h - ls.height()) / 2, std::max(0, right - vw - kGap - pad), ls.height());
        }
        // Stacking changes the height the row needs, so the surrounding layout has to ask again.
        updateGeometry();
    }

    static constexpr int kPadX = 16; // the content from the row's sides
    static constexpr int kPadY = 12; // the content from the row's top and bottom
    static constexpr int kArrow = 24; // the chevron's square
    static constexpr int kGap = 8; // between the label, the value and the chevron
    static constexpr int kStackGap = 4; // a value moved under its label
    static constexpr int kStackingSlack = 16; // kept free on the line before the value moves under the label
    int row_;
    QLabel* label_ = nullptr;
    QLabel* value_ = nullptr;
    FormArrow* arrow_ = nullptr;
    bool stacked_ = false;
};

namespace {

// The three section cards side by side from 900, else one under another.
class DetailSections : public QWidget
{
public:
    DetailSections(const QList<QWidget*>& cards, bool classic) : classic_(classic)
    {
        setObjectName(u"vipDetail.sections"_s);
        box_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
        for (QWidget* c : cards)
            box_->addWidget(c, 1, Qt::AlignTop);
        // Sets the first spacing and margins. resizeEvent acts only on a change of direction, so a
        // window that starts narrow would otherwise never get them.
        arrange(false);
    }
    bool sideBySide() const { return side_; }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        // Judged by this widget's own width, not the window's: 899 is still stacked, 900 is side
        // by side.
        const bool side = e->size().width() >= kSideBySide;
        if (side != side_)
            arrange(side);
    }

private:
    void arrange(bool side)
    {
        side_ = side;
        box_->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        box_->setSpacing(PageLayout::spacingOf(side ? Gap::loose : (classic_ ? Gap::item : Gap::section)));
        // 20 at the sides, as the section cards are set, and the item gap above and below.
        const int gap = PageLayout::spacingOf(Gap::item);
        const QMargins margins(20, gap, 20, gap);
        // Only stacked cards outside the classic look need margins here; the other arrangements
        // run to the edge of the body.
        box_->setContentsMargins(side || classic_ ? QMargins() : margins);
    }
    QBoxLayout* box_ = nullptr;
    bool classic_;
    bool side_ = false;
};

} // namespace

// box_ has to exist before setupContent, which puts the scaffold into it.
VipInfoDetailPage::VipInfoDetailPage(VipInfoModel member, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), member_(std::move(member))
{
    setObjectName(u"VipInfoDetailPage"_s);
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(0, 0, 0, 0);
    setupContent();
}

// Any index outside 0 to 3 is labelled as the editor. Static, because the bar and the tiles above
// use it without a page.
QString VipInfoDetailPage::actionLabel(int index)
{
    switch (index) {
    case 0:
        return L10n::text(u"积分调整"_s, u"積分調整"_s, u"Adjust points"_s);
    case 1:
        return L10n::text(u"余额调整"_s, u"餘額調整"_s, u"Adjust balance"_s);
    case 2:
        return L10n::text(u"积分兑换"_s, u"積分兌換"_s, u"Redeem points"_s);
    case 3:
        return L10n::text(u"会员挂失"_s, u"會員掛失"_s, u"Block member card"_s);
    default:
        return L10n::text(u"编辑"_s, u"編輯"_s, u"Edit"_s);
    }
}

// A typed entry is hashed exactly as entered; trimming serves only the blank test. A blank entry
// passes on the stored value without hashing it again, and nothing at all is returned when none is
// stored.
std::optional<QString> VipInfoDetailPage::md5Pass(const QString& entry, const Json& stored)
{
    if (!entry.trimmed().isEmpty())
        return ApiSign::md5Hex(entry);
    if (stored.isNull())
        return std::nullopt;
    return J::str(stored);
}

// Checks the length alone, since the dialog's field admits digits only. Empty passes when the
// password is off and fails when it is on; "123" fails either way.
std::optional<QString> VipInfoDetailPage::payPasswordError(const QString& entry, bool on)
{
    const bool six = entry.size() == 6;
    if (six || (!on && entry.isEmpty()))
        return std::nullopt;
    return L10n::text(u"消费密码只能是6位数字"_s, u"消費密碼只能是6位數字"_s,
                      u"The payment password must contain exactly 6 digits"_s);
}

// Only 1 takes the English singular, so none reads "0 cards".
QString VipInfoDetailPage::cardCountText(qsizetype count)
{
    const QString n = QString::number(count);
    return L10n::text(n + u"张"_s, n + u"張"_s, n + (count == 1 ? u" card"_s : u" cards"_s));
}

// A label 50 wide gives 50 + 18 + 8 + 16 = 92; one 20 wide gives 62 and is raised to 64.
double VipInfoDetailPage::actionWidth(double labelWidth)
{
    return std::max(kActionLeast, labelWidth + kActionIcon + kActionIconGap + kActionPadding);
}

// Tries all actions and drops the last until the rest fit, counting the menu button once anything
// is dropped. Five widths of 100 fit a bar of 732, which leaves 500; at 731 the fifth goes and 48
// + 400 = 448 fits. The result may be 0.
int VipInfoDetailPage::fittingActions(const QList<double>& widths, double barWidth)
{
    const double available = std::max(0.0, barWidth - kBarReserved);
    int n = int(widths.size());
    while (n > 0) {
        double sum = n < widths.size() ? kMenuButton : 0;
        for (int i = 0; i < n; ++i)
            sum += widths[i];
        // Written as a negation so that a width that is not a number counts as too wide and the
        // loop goes on.
        if (!(sum <= available))
            --n;
        else
            break;
    }
    return n;
}

// Most resizes stay within one window class and end at the first test, so dragging the window does
// not rebuild the page.
void VipInfoDetailPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    if (WindowClass::of(this).isWide() == builtWide_)
        return;
    // The bar and the body change form with the window class; never inside the resize itself.
    rebuildLater_.ask(this, [this] {
        // Tested again because the window may have returned to its former class before the
        // deferred call runs.
        if (WindowClass::of(this).isWide() != builtWide_)
            setupContent();
    });
}

void VipInfoDetailPage::setupContent()
{
    // Recorded before anything is built: buildBody reads it, and resizeEvent compares against it
    // to decide on the next rebuild.
    builtWide_ = WindowClass::of(this).isWide();
    const bool classic = isClassicUi(AppTheme::of(this));
    const QString title = L10n::text(u"会员详情"_s, u"會員詳情"_s, u"Member details"_s);
    QPointer<VipInfoDetailPage> self = this;

    NavScaffoldOptions o;
    o.title = title;
    if (builtWide_) {
        o.titleView = new DetailWideBar(title, [self](int index) {
            if (self)
                self->performAction(index);
        });
    } else {
        // A narrow bar has room for the editor only; the other four actions go into the grid at
        // the end of the body.
        auto* edit = new NavAction({.label = actionLabel(4), .onPressed = [self] {
                                        if (self)
                                            self->openEdit();
                                    }});
        edit->setObjectName(u"vipDetail.edit"_s);
        o.actions = {edit};
    }
    // From here info_, failure_, sections_ and rows_ refer to the new widgets, although the old
    // scaffold is still in place.
    QWidget* body = buildBody();
    const double maxWidth = builtWide_ ? 1200 : AppTheme::of(this).components.bodyWidth;
    if (classic) {
        o.body = PageBody::scrolling(body, maxWidth, false);
    } else {
        o.brandHeader = true;
        o.headerHeight = 80;
        o.scrollContent = {new PageBody(body, maxWidth, false)};
    }
    auto* scaffold = new NavScaffold(o);
    // The new scaffold is complete before the old one is taken out, and the old one is retired
    // instead of deleted on the spot, since a rebuild can begin while it is in use.
    replaceAndRetire(box_, scaffold_, scaffold);
    scaffold_ = scaffold;
    // The new rows have no values yet, and the WeChat row not even a label, so a rebuild has to
    // end with this.
    redraw();
}

QWidget* VipInfoDetailPage::buildBody()
{
    const bool classic = isClassicUi(AppTheme::of(this));
    QPointer<VipInfoDetailPage> self = this;
    auto* content = new QWidget;
    content->setObjectName(u"vipDetail.content"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::none, Gap::none, Gap::section));
    column->setSpacing(PageLayout::spacingOf(classic ? Gap::item : Gap::section));

    info_ = new VipInfoView(member_, {.detailed = true});
    column->addWidget(info_);
    // A retry runs the same reload as an appearance of the page; both the click and the start of
    // the task test whether the page still exists.
    failure_ = new LoadFailureView([self] {
        if (self)
            launchDetached([self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->loadData();
            });
    });
    failure_->hide();
    column->addWidget(failure_);

    // The old rows belong to the scaffold about to be retired; keeping them would shift the
    // indexes that redraw relies on.
    rows_.clear();
    // Creates a row and appends it to rows_, so the order of the calls is the order of the list.
    // The tap handler receives the page as an argument, after the guard has found it alive.
    const auto row = [&](int index, const QString& label, std::function<void(VipInfoDetailPage*)> tap) {
        auto* r = new VipDetailRow(index, label, [self, tap] {
            if (self)
                tap(self);
        });
        static const char* keys[] = {"spend",      "recharge",  "exchange", "owe",
                                     "countCards", "timeCards", "wx",       "payPassword"};
        r->setObjectName(u"vipDetail.row."_s + QLatin1String(keys[index]));
        rows_ << r;
        return r;
    };
    const auto report = [](const QString& label, const QString& code) {
        return [label, code](VipInfoDetailPage* p) { p->openReport(label, code); };
    };
    const QString spendLabel = L10n::text(u"历史消费"_s, u"歷史消費"_s, u"Spending"_s);
    const QString rechargeLabel = L10n::text(u"历史充值"_s, u"歷史儲值"_s, u"Recharges"_s);
    const QString exchangeLabel = L10n::text(u"历史兑换"_s, u"歷史兌換"_s, u"Redemptions"_s);
    // The elements of a braced list are evaluated from left to right, so these calls fill rows_ in
    // the order of Row. Moving a row to another card must keep that order, or redraw writes values
    // into the wrong rows.
    const QList<std::pair<QString, QList<VipDetailRow*>>> sections = {
        {L10n::text(u"消费记录"_s, u"消費記錄"_s, u"Spending history"_s),
         {row(spend, spendLabel, report(spendLabel, VipRequests::kSpendRecordsCode)),
          row(recharge, rechargeLabel, report(rechargeLabel, VipRequests::kRechargeRecordsCode)),
          row(exchange, exchangeLabel, report(exchangeLabel, VipRequests::kExchangeRecordsCode))}},
        {L10n::text(u"卡项"_s, u"卡項"_s, u"Cards"_s),
         {row(owe, L10n::text(u"欠款总额"_s, u"欠款總額"_s, u"Outstanding balance"_s),
              [](VipInfoDetailPage* p) { p->openOweMoney(); }),
          row(countCards, L10n::text(u"计次卡"_s, u"計次卡"_s, u"Session cards"_s),
              [](VipInfoDetailPage* p) { p->openCards(0); }),
          row(timeCards, L10n::text(u"时段卡"_s, u"時段卡"_s, u"Time-based cards"_s),
              [](VipInfoDetailPage* p) { p->openCards(1); })}},
        {L10n::text(u"设置"_s, u"設定"_s, u"Settings"_s),
         {row(wx, QString(), [](VipInfoDetailPage* p) { launchDetached([p] { return p->tapWx(); }); }),
          row(payPassword, L10n::text(u"支付密码"_s, u"支付密碼"_s, u"Payment password"_s),
              [](VipInfoDetailPage* p) { launchDetached([p] { return p->tapPayPassword(); }); })}},
    };
    QList<QWidget*> cards;
    for (const auto& [title, rows] : sections) {
        auto* card = new SectionCard({.title = title, .margin = QMargins(), .dividers = true});
        for (VipDetailRow* r : rows)
            card->addChild(r);
        cards << card;
    }
    sections_ = new DetailSections(cards, classic);
    column->addWidget(sections_);
    // On wide windows these actions are already in the bar or its menu.
    if (!builtWide_)
        column->addWidget(buildActionGrid());
    // Takes up spare height below, so the cards stay at the top.
    column->addStretch(1);
    return content;
}

QWidget* VipInfoDetailPage::buildActionGrid()
{
    auto* grid = new QWidget;
    grid->setObjectName(u"vipDetail.actionGrid"_s);
    auto* g = new QGridLayout(grid);
    g->setContentsMargins(PageLayout::marginsOf(Inset::page));
    g->setSpacing(PageLayout::spacingOf(Gap::item));
    QPointer<VipInfoDetailPage> self = this;
    // Two columns filled row by row: index 3 lands in row 1, column 1. The editor is left out, as
    // the narrow bar has it.
    for (int i = 0; i < 4; ++i) {
        auto* b = new GridAction(i);
        connect(b, &QAbstractButton::clicked, this, [self, i] {
            if (self)
                self->openAction(i);
        });
        g->addWidget(b, i / 2, i % 2);
    }
    return grid;
}

// Any value that is not null counts as linked.
bool VipInfoDetailPage::linked() const
{
    return !member_.raw(u"OPENID"_s).isNull();
}

void VipInfoDetailPage::redraw()
{
    // A failure hides the record only while no reload has succeeded; later ones leave the last
    // good record in view.
    const bool failed = !reloaded_ && !loadFailure_.isEmpty();
    if (failure_) {
        failure_->setFailure(loadFailure_);
        failure_->setVisible(failed);
    }
    if (info_)
        info_->setVisible(!failed);
    if (sections_)
        sections_->setVisible(!failed);
    if (info_)
        info_->setModel(member_);
    // A field that is missing or not a list counts as 0 cards.
    const auto list = [this](const QString& key) {
        const Json v = member_.raw(key);
        return v.isList() ? v.listValue().size() : qsizetype(0);
    };
    // One text for each entry of Row, in its order. The WeChat row has no value: its state is told
    // by the label.
    const QString values[rowCount] = {
        VipInfoView::moneyText(member_.raw(u"PAYMONEY"_s)),
        VipInfoView::moneyText(member_.raw(u"ADDMONEY"_s)),
        Fmt::zi(member_.raw(u"EXCHANGEINTEGRAL"_s)),
        VipInfoView::moneyText(member_.raw(u"OWEMONEY"_s)),
        cardCountText(list(u"calcServicList"_s)),
        cardCountText(list(u"timeServicList"_s)),
        QString(),
        J::boolean(member_.raw(u"ISUSEPASSWD"_s)) ? L10n::text(u"启用"_s, u"已啟用"_s, u"Enabled"_s)
                                                  : L10n::text(u"未启用"_s, u"未啟用"_s, u"Disabled"_s),
    };
    for (int i = 0; i < rows_.size() && i < rowCount; ++i) {
        if (!rows_[i])
            continue;
        rows_[i]->setValue(values[i]);
        if (i == wx)
            rows_[i]->setLabel(linked() ? L10n::text(u"解绑微信"_s, u"解除綁定微信"_s, u"Unlink WeChat"_s)
                                        : L10n::text(u"绑定微信"_s, u"綁定微信"_s, u"Link WeChat"_s));
    }
}

void VipInfoDetailPage::viewWillAppear()
{
    QPointer<VipInfoDetailPage> self = this;
    launchDetached([self]() -> QCoro::Task<void> {
        if (self)
            co_await self->loadData();
    });
}

// Reads the member's ID before waiting; after the wait the page is reached through self alone.
QCoro::Task<void> VipInfoDetailPage::loadData()
{
    QPointer<VipInfoDetailPage> self = this;
    std::optional<VipInfoModel> fresh;
    try {
        QCoro::Task<std::optional<VipInfoModel>> call = VipRequests::reloadVip(member_.raw(u"ID"_s));
        fresh = co_await std::move(call);
    } catch (const ApiException& e) {
        // Shown even if the page has closed; the failure is kept on the page only when it still
        // exists.
        Hud::message(e.message());
        if (self) {
            self->loadFailure_ = e.message();
            self->redraw();
        }
        co_return;
    }
    // Overlapping reloads are not serialised: each answer replaces the record, the last one wins.
    if (!self || !fresh)
        co_return;
    // Reached only when the page exists and the answer held a record; an empty answer leaves the
    // old record and failure state alone.
    self->member_ = *fresh;
    // Stays set across rebuilds, so the retry view does not replace a record that has been
    // reloaded once.
    self->reloaded_ = true;
    self->loadFailure_.clear();
    self->redraw();
}

void VipInfoDetailPage::performAction(int index)
{
    if (index == 4)
        openEdit();
    else
        openAction(index);
}

// Cases that set page share the adaptive push at the end; the exchange opens itself and returns
// early, and an unknown index opens nothing.
void VipInfoDetailPage::openAction(int index)
{
    AppPage* page = nullptr;
    switch (index) {
    case 0:
        page = new VipIntegralChanagePage(member_);
        break;
    case 1:
        page = new VipMoneyChanagePage(member_);
        break;
    case 2: {
        // The exchange is a sale of the cashier's; it is opened by name.
        [[maybe_unused]] auto shown = PageRoutes::open(u"VipExchangeGoodsPage"_s, this, member_.values(), true);
        return;
    }
    case 3:
        page = new VipLossPage(member_);
        break;
    default:
        return;
    }
    AppNavigator::pushAdaptive(page, PresentKind::dialog, true, this);
}

void VipInfoDetailPage::openEdit()
{
    AppNavigator::pushFrom(new EditVipPage(member_), this);
}

void VipInfoDetailPage::openReport(const QString& title, const QString& code)
{
    // Taken out here so the request can be built again later without touching the page.
    const Json vipId = member_.raw(u"ID"_s);
    // Bills of the recharge report open as recharges; those of the spending and exchange reports
    // both open as sales.
    const int entry = code == VipRequests::kRechargeRecordsCode ? BillEntry::recharge : BillEntry::sale;
    auto* page = new ReportSimplePage(
        title, [code, vipId] { return VipRequests::memberRecordsRequest(code, vipId); },
        [entry](ReportSimplePage* report, const ReportModel& row) {
            const QString billId = J::str(row.raw(u"BILLID"_s));
            // The row handler starts a task, so the report is guarded: it may be closed before the
            // bill opens.
            launchDetached([report = QPointer<ReportSimplePage>(report), billId, entry]() -> QCoro::Task<void> {
                if (!report)
                    co_return;
                QCoro::Task<std::optional<bool>> shown = openBillInfo(report, billId, entry);
                co_await std::move(shown);
            });
        },
        true);
    AppNavigator::push(page, this);
}

void VipInfoDetailPage::openOweMoney()
{
    AppNavigator::pushAdaptive(new VipOweMoneyPage(member_), PresentKind::dialog, true, this);
}

// kind is 0 for the session cards and 1 for the time-based ones, as the two rows pass it.
void VipInfoDetailPage::openCards(int kind)
{
    AppNavigator::push(new VipInfoServicePage(member_, kind, true), this);
}

// The same row links or unlinks, depending on linked(). Linking is left to its own page; unlinking
// asks first, calls the server and then reloads.
QCoro::Task<void> VipInfoDetailPage::tapWx()
{
    QPointer<VipInfoDetailPage> self = this;
    if (!linked()) {
        QCoro::Task<PageResultValue> shown =
            AppNavigator::pushAdaptive(new VipBindWXPage(member_), PresentKind::dialog, true, this);
        co_await std::move(shown);
        co_return;
    }
    QCoro::Task<bool> asked = Dialogs::ask(
        L10n::text(u"您是否要解除绑定会员"_s, u"確定要解除會員綁定嗎？"_s, u"Unlink this member from WeChat?"_s));
    // The answer is awaited before self is tested, because the page may close while the question
    // is open.
    if (!co_await std::move(asked) || !self)
        co_return;
    try {
        QCoro::Task<void> call = VipRequests::unlinkWx(member_);
        co_await std::move(call);
    } catch (const ApiException& e) {
        Hud::error(e.message());
        co_return;
    }
    Hud::loading(L10n::text(u"已解除绑定微信"_s, u"已解除綁定微信"_s, u"WeChat unlinked"_s));
    // The local record still holds the old OPENID; only the reload turns the row's label back to
    // linking.
    if (self)
        co_await self->loadData();
}

// Builds the dialog and waits for it to close. Saving happens in the confirm handler, which closes
// the dialog only on success, so a failed request leaves the entry in place for another try.
QCoro::Task<void> VipInfoDetailPage::tapPayPassword()
{
    QPointer<VipInfoDetailPage> self = this;
    const AppTheme& t = AppTheme::of(this);
    auto* heading = new QLabel(L10n::text(u"支付密码"_s, u"支付密碼"_s, u"Payment password"_s));
    UiText::apply(heading, t, t.textTheme.titleLarge, t.scheme.onSurface);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::card));
    // Nothing has to follow the switch while the dialog is open; its value is read on confirm.
    auto* toggle = new SevenSwitch({.value = J::boolean(member_.raw(u"ISUSEPASSWD"_s)), .onChanged = [](bool) {}});
    toggle->setObjectName(u"vip-pay-password-switch"_s);
    column->addWidget(new FormLabelRow(L10n::text(u"启用密码"_s, u"啟用密碼"_s, u"Enable password"_s), toggle));
    auto* field = new AppTextField(
        {.hint = L10n::text(u"为空不修改密码"_s, u"留空則不修改密碼"_s, u"Leave blank to keep the current password"_s),
         .keyboardType = KeyboardType::number,
         .obscureText = true,
         .semanticLabel = L10n::text(u"支付密码，6位数字"_s, u"支付密碼，6位數字"_s, u"Payment password, 6 digits"_s)});
    field->setObjectName(u"vip-pay-password"_s);
    if (QLineEdit* edit = field->lineEdit()) {
        // Together with the validator this limits the entry to at most six digits, which is why
        // payPasswordError needs to look at the length only.
        edit->setMaxLength(6);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), edit));
    }
    column->addWidget(field);

    auto* cancel = new QPushButton(L10n::text(u"取消"_s, u"取消"_s, u"Cancel"_s));
    cancel->setObjectName(u"vip-pay-password-cancel"_s);
    auto* confirm = new QPushButton(L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s));
    confirm->setObjectName(u"vip-pay-password-confirm"_s);
    confirm->setProperty("primaryAction", true);
    confirm->setProperty("tessaroFilled", true);
    auto* dialog = new StyleAlertDialog(heading, content, {cancel, confirm});
    dialog->setObjectName(u"vip-pay-password-dialog"_s);
    QPointer<StyleAlertDialog> shown = dialog;
    // Shared between the click handler and the detached task, which may outlive the dialog. It
    // blocks a second confirm while a request is under way.
    auto running = std::make_shared<bool>(false);
    connect(cancel, &QPushButton::clicked, dialog, [shown] {
        if (shown)
            AppNavigator::pop(shown, false);
    });
    // The dialog is the receiver, so the connection ends with it and the handler cannot meet a
    // deleted switch or field.
    connect(confirm, &QPushButton::clicked, dialog, [self, shown, toggle, field, running] {
        if (*running || !self)
            return;
        const QString entry = field->text();
        const bool on = toggle->value();
        // A refused entry leaves the dialog open, and since running is not yet set, confirm works
        // again at once.
        if (const std::optional<QString> problem = payPasswordError(entry, on)) {
            Hud::message(*problem);
            return;
        }
        *running = true;
        // A copy from the moment of the click, so a reload arriving meanwhile cannot mix two
        // records in one request.
        const VipInfoModel member = self->member_;
        const JsonMap params = VipRequests::payPasswordParams(member, on, md5Pass(entry, member.raw(u"PASSWORD"_s)));
        launchDetached([self, shown, running, params, on]() -> QCoro::Task<void> {
            try {
                QCoro::Task<void> call = VipRequests::setPayPassword(params);
                co_await std::move(call);
            } catch (const ApiException& e) {
                *running = false;
                Hud::error(e.message());
                co_return;
            }
            *running = false;
            // If the dialog has gone in the meantime there is nothing to close, and neither the
            // record nor the notice is touched.
            if (!shown)
                co_return;
            if (self) {
                // Only the flag is changed locally, which is enough for the row to show the new
                // state without a reload.
                self->member_.values().insert(u"ISUSEPASSWD"_s, on);
                self->redraw();
            }
            AppNavigator::pop(shown, true);
            // After the pop: the notice must not stand between the dialog and its route.
            Hud::loading(L10n::text(u"修改完成"_s, u"修改完成"_s, u"Password updated"_s));
        });
    });
    QCoro::Task<PageResultValue> closing = Dialogs::showDialog(dialog, false, u"VipPayPasswordDialog"_s);
    const PageResultValue result = co_await std::move(closing);
    // The result is true only after a successful save; cancel closes with false and leaves the
    // page as it is.
    if (self && result.toBool())
        self->redraw();
}
