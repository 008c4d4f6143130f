/*
 * Builds the rows, the frame and the shop choice that filter pages are put together from. A page
 * adds rows to a card, then hands its content to frame(), which mounts the scaffold with the
 * confirm bar. A tap goes from a row's mouse or key handler through the function made by tapStarts
 * into a detached coroutine, and a new value comes back through setValue or setDate. The chosen
 * shops live in Session and not in a page: pickShops writes them there and chosenShops reads them.
 */
#include "features/common/filter_page_kit.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/session/session.h"
#include "core/ui/a11y/activation_keys.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/shown_text.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/app_tokens.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/a11y_format.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/common/filter_date_shop_page.h"
#include "features/pickers/choose_shop_info_page.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

FilterPageKit::Shops FilterPageKit::chosenShops()
{
    const QList<ShopModel> shops = FilterDateShopPage::ensureChooseShops();
    QStringList names;
    for (const ShopModel& shop : shops)
        names << shop.NAME();
    return {FilterDateShopPage::shopIdsOf(shops), names.join(u','), ShownText::wholeNames(names, u',')};
}

QCoro::Task<bool> FilterPageKit::pickShops(QWidget* context)
{
    // The widget may be deleted while the picker is open, so after the co_await only this guarded
    // pointer is asked, not the raw one.
    QPointer<QWidget> self = context;
    auto* picker = new ChooseShopInfoPage(Session::instance().chosenShops(), true);
    const PageResultValue picked = co_await AppNavigator::pushAdaptive(picker, PresentKind::dialog, true, context);
    // An invalid value is a picker left without a choice. In both cases the session keeps the
    // shops it had.
    if (!self || !picked.isValid())
        co_return false;
    Session::instance().setChosenShops(picked.value<QList<ShopModel>>());
    co_return true;
}

std::function<void()> FilterPageKit::tapStarts(QObject* page, std::function<QCoro::Task<void>()> action)
{
    return [self = QPointer<QObject>(page), action = std::move(action)] {
        if (self)
            launchDetached(action);
    };
}

FilterValueRow* FilterPageKit::addRow(SectionCard* card, QObject* page, const QString& title, Glyph icon,
                                      std::function<QCoro::Task<void>()> pick, const QString& name)
{
    // The row starts with an empty value and no parent; addChild below hands it to the card.
    auto* row = new FilterValueRow(title, QString(), icon, tapStarts(page, std::move(pick)));
    row->setObjectName(name);
    card->addChild(row);
    return row;
}

FilterPageKit::DateRows FilterPageKit::addDateRows(SectionCard* card, QObject* page, const QDateTime& begin,
                                                   const QDateTime& end,
                                                   std::function<QCoro::Task<void>(bool start)> pick,
                                                   const QString& name)
{
    DateRows rows;
    // Each row's lambda copies pick, since both need it for as long as they can be tapped.
    rows.begin = addRow(
        card, page, L10n::text(u"起始日期"_s, u"開始日期"_s, u"Start date"_s), Glyph::calendar,
        [pick] { return pick(true); }, name + u"-begin"_s);
    // Set after the row is made, because addRow leaves the value empty; setDate also fills the
    // spoken form.
    rows.begin->setDate(begin);
    rows.end = addRow(
        card, page, L10n::text(u"截止日期"_s, u"結束日期"_s, u"End date"_s), Glyph::calendar,
        [pick] { return pick(false); }, name + u"-end"_s);
    rows.end->setDate(end);
    return rows;
}

void FilterPageKit::frame(QWidget* page, QWidget* content, std::function<void()> onConfirm, const QString& confirmName)
{
    // The bar wants a coroutine, so the plain onConfirm is wrapped in one that never suspends. Its
    // captures are used during the call itself and need not outlive it.
    auto* bar = BottomButtonBar::single(
        L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s),
        [self = QPointer<QWidget>(page), onConfirm = std::move(onConfirm)]() -> QCoro::Task<void> {
            if (self)
                onConfirm();
            co_return;
        },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar->setObjectName(confirmName);

    NavScaffoldOptions o;
    o.title = L10n::text(u"选择其它"_s, u"選擇其他"_s, u"Other filters"_s);
    o.body = PageBody::scrolling(content, AppTheme::of(page).components.bodyWidth);
    o.bottomBar = bar;
    NavScaffold::mount(page, o);
}

FilterValueRow::FilterValueRow(const QString& title, const QString& value, Glyph icon, std::function<void()> onTap,
                               QWidget* parent)
    : QWidget(parent), glyph_(icon), onTap_(std::move(onTap))
{
    // StrongFocus lets Tab as well as a click reach the row, without which keyPressEvent would get
    // no keys. WA_Hover makes Qt send the hover events that event() repaints on.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    title_ = new QLabel(title);
    title_->setObjectName(u"filterValueRowTitle"_s);
    value_ = new QLabel(value);
    value_->setObjectName(u"filterValueRowValue"_s);
    value_->setWordWrap(true);
    icon_ = new QLabel;
    icon_->setObjectName(u"filterValueRowIcon"_s);
    // Mouse events fall through the labels to the row, so a click on the title, the value or the
    // icon is the same tap.
    for (QLabel* part : {title_, value_, icon_})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* texts = PageLayout::columnLayout({title_, value_}, PageLayout::Gap::hair);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::row, this));
    row->setSpacing(PageLayout::spacingOf(PageLayout::Gap::item, this));
    row->addLayout(texts, 1);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    // Comes last because it writes to all three labels; it also gives the row its accessible name
    // before any setValue.
    applyTheme();
}

void FilterValueRow::setValue(const QString& value, const QString& spoken)
{
    value_->setText(value);
    // Replaced even by an empty text, so the words of an earlier date do not stick to a new value.
    // With the title "Shop" and the value "North", an empty spoken gives the name "Shop North".
    spoken_ = spoken;
    setAccessibleName(title_->text() + u" "_s + (spoken_.isEmpty() ? value : spoken_));
}

void FilterValueRow::setDate(const QDateTime& date)
{
    // The spoken words are fixed in the language current at this call; applyTheme reuses them as
    // they are.
    setValue(Fmt::dateToDateStr(date), A11yFormat::date(date, L10n::current()));
}

QString FilterValueRow::value() const
{
    return value_->text();
}

void FilterValueRow::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(title_, t, t.textTheme.bodyLarge, t.scheme.onSurface);
    UiText::apply(value_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    const int size = 20;
    // The pixmap holds the colour and pixel ratio it was drawn with, so it has to be drawn again
    // on each theme change.
    icon_->setPixmap(UiGlyphs::pixmap(glyph_, t.scheme.onSurfaceVariant, size, devicePixelRatioF()));
    icon_->setFixedSize(size, size);
    setAccessibleName(title_->text() + u" "_s + (spoken_.isEmpty() ? value_->text() : spoken_));
}

bool FilterValueRow::event(QEvent* event)
{
    if (isThemeChange(event))
        applyTheme();
    // paintEvent asks underMouse(), so both entering and leaving need a repaint for the overlay to
    // come and go. QWidget itself repaints on a focus change.
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
        update();
    return QWidget::event(event);
}

void FilterValueRow::paintEvent(QPaintEvent*)
{
    const bool hovered = underMouse();
    // At rest the row paints nothing of its own. When it is both hovered and focused, the focus
    // overlay wins.
    if (!hovered && !hasFocus())
        return;
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.fillRect(rect(), hasFocus() ? AppTokens::focusOverlay(t.scheme) : AppTokens::hoverOverlay(t.scheme));
}

void FilterValueRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The tap counts on release and only inside the row, so pressing and then dragging off cancels
    // it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
        onTap_();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void FilterValueRow::keyPressEvent(QKeyEvent* event)
{
    // Other keys, and an activation key with no tap to run, go on to QWidget, which passes them to
    // the parent.
    if (isActivationKey(event) && onTap_) {
        onTap_();
        return;
    }
    QWidget::keyPressEvent(event);
}
