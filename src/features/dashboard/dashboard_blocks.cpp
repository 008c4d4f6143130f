/*
 * Builds the small widgets that dashboard cards are put together from, such as messages, paging,
 * notices, a chart block and label-value lines. Texts are translated when a block is built, so
 * another language needs a new block. PagingFocus works beside pagingBar and finds its buttons by
 * their object names: note() runs while the old content still stands, restore() once the new
 * content is made.
 */
#include "features/dashboard/dashboard_blocks.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/a11y/announcer.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/ui_glyphs.h"
#include "features/dashboard/dashboard_card.h"
#include "features/reports/widgets/report_charts.h"
#include "shared/models/login_model.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace DashboardBlocks {

namespace {

// Label and value side by side when both fit, else the value under the label.
class FieldLine : public QWidget
{
public:
    FieldLine(QLabel* label, QLabel* value) : label_(label), value_(value)
    {
        // There is no layout here: the labels become children and resizeEvent places them by hand.
        label_->setParent(this);
        value_->setParent(this);
        label_->setWordWrap(true);
        value_->setWordWrap(true);
        value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The caps of 180 and 220 pixels are repeated in heightForWidth and resizeEvent. Change
        // them together, or the reserved height no longer fits the placement.
        label_->setMaximumWidth(180);
        value_->setMaximumWidth(220);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        // The same test as in resizeEvent, on the hinted widths cut to their caps. With a gap of
        // 12, hints of 100 and 300 need 100 + 220 + 12 = 332: at a width of 400 the labels share a
        // line and the taller sets the height, at 320 the two heights are added.
        const int lw = std::min(label_->sizeHint().width(), 180), vw = std::min(value_->sizeHint().width(), 220);
        if (lw + vw + gap() <= w)
            return std::max(label_->heightForWidth(lw), value_->heightForWidth(vw));
        return label_->heightForWidth(std::min(w, 180)) + value_->heightForWidth(std::min(w, 220));
    }
    QSize sizeHint() const override
    {
        // The widths are not capped here, so at the hinted width the two labels fit side by side.
        const int w = label_->sizeHint().width() + value_->sizeHint().width() + gap();
        return QSize(w, heightForWidth(w));
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const int w = width();
        const int lw = std::min(label_->sizeHint().width(), 180), vw = std::min(value_->sizeHint().width(), 220);
        if (lw + vw + gap() <= w) {
            label_->setGeometry(0, 0, lw, height());
            // The value is held against the right edge: 220 wide in a line of 400, it starts at
            // 180.
            value_->setGeometry(w - vw, 0, vw, height());
        } else {
            // Stacked, the label gets the height it needs and the value the rest. In a width of
            // 200 the label is 180 wide and the value 200, each the smaller of the width and its
            // cap.
            const int lh = label_->heightForWidth(std::min(w, 180));
            label_->setGeometry(0, 0, std::min(w, 180), lh);
            const int vwide = std::min(w, 220);
            value_->setGeometry(w - vwide, lh, vwide, height() - lh);
        }
    }

private:
    int gap() const { return PageLayout::spacingOf(PageLayout::Gap::item, this); }
    QLabel* label_;
    QLabel* value_;
};

} // namespace

QLabel* centredText(const QString& text, int height, bool mutedText)
{
    const AppTheme& t = AppTheme::of(nullptr);
    QLabel* label = UiText::label(text, t, t.textTheme.bodyMedium, mutedText ? dashboardMuted(t) : t.scheme.onSurface,
                                  u"dashboard-centred-text"_s, {.wrap = true});
    label->setAlignment(Qt::AlignCenter);
    // A height of 0 leaves the label its natural size, as refreshingNotice needs. A positive one
    // is only a minimum, so wrapped text can still grow.
    if (height > 0)
        label->setMinimumHeight(height);
    label->setAccessibleName(text);
    return label;
}

QString noDataText()
{
    return L10n::text(u"所选日期暂无数据"_s, u"所選日期暫無資料"_s, u"No data for this period"_s);
}

QWidget* hiddenCard(const QString& title, bool nested)
{
    auto* card = new DashboardCard({.title = title, .nested = nested, .inset = 16, .headerGap = 16},
                                   centredText(kHidden, kEmptyBlockHeight, false));
    card->setObjectName(u"dashboard-hidden-card"_s);
    // The title stays visible while kHidden stands in for the content; joining both tells a screen
    // reader which card is hidden.
    card->setAccessibleName(title + u": "_s + kHidden);
    return card;
}

QWidget* detailsButton(const QString& buttonKey, const QString& wrapperKey, std::function<void()> onPress)
{
    auto* button =
        new PaintedButton(L10n::text(u"查看明细"_s, u"查看明細"_s, u"View details"_s),
                          PaintedButton::outlinedLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; },
                                                      [](const QWidget* w) { return AppTheme::of(w).scheme.outline; }));
    button->setObjectName(buttonKey);
    // One on every card: it says which.
    A11y::nameByHeading(button);
    // The look above is given functions and can ask for its colours again, but the icon is drawn
    // once in the primary colour of this moment.
    button->setIcon(UiGlyphs::icon(Glyph::list, AppTheme::of(button).scheme.primary, 18));
    // The button is also the connection's context, so the copied callback goes when the button
    // does. With an empty onPress a click does nothing.
    QObject::connect(button, &QAbstractButton::clicked, button, [onPress] {
        if (onPress)
            onPress();
    });
    QWidget* wrapper = PageLayout::row({PageLayout::stretch(), button});
    wrapper->setObjectName(wrapperKey);
    return wrapper;
}

void fitPlacedTables(QWidget* placed)
{
    // Reaches tables at any depth below placed, but not placed itself. Polishing comes first
    // because the style and font it settles decide how wide the contents are.
    for (QTableWidget* table : placed->findChildren<QTableWidget*>()) {
        table->ensurePolished();
        table->resizeColumnsToContents();
    }
}

QString permissionText()
{
    // Until the permissions have loaded, a missing right cannot be told from one not yet known, so
    // the text speaks of loading instead of a refusal.
    if (Purview::instance().completed())
        return L10n::text(u"您无权进行此操作."_s, u"您無權進行此操作."_s,
                          u"You do not have permission to perform this action."_s);
    return L10n::text(u"权限尚未加载完成..."_s, u"權限尚未載入完成..."_s, u"Permissions are still loading..."_s);
}

QWidget* messageCard(MessageIcon icon, const QString& text, std::function<void()> retry, const QString& key)
{
    auto* iconLabel = new QLabel;
    const AppTheme& t = AppTheme::of(iconLabel);
    // Only lock has its own glyph; any other icon value gets the shop.
    iconLabel->setPixmap(
        UiGlyphs::pixmap(icon == MessageIcon::lock ? Glyph::lock : Glyph::shop, dashboardMuted(t), 24));
    QLabel* message =
        UiText::label(text, t, t.textTheme.bodyLarge, t.scheme.onSurface, u"dashboard-message-text"_s, {.wrap = true});
    QWidget* line = PageLayout::row({iconLabel, PageLayout::part(message, 1)}, PageLayout::Gap::item);
    QWidget* content = line;
    // Without a retry the card holds the message line alone. With one, the line moves into a
    // column above the button, and since retry is tested here the click calls it without asking
    // again.
    if (retry) {
        auto* button = new PaintedButton(
            L10n::text(u"重新加载"_s, u"重新載入"_s, u"Retry"_s),
            PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.secondaryContainer; }));
        button->setObjectName(u"dashboard-message-retry"_s);
        button->setIcon(UiGlyphs::icon(Glyph::refresh, t.scheme.onSecondaryContainer, 18));
        QObject::connect(button, &QAbstractButton::clicked, button, [retry] { retry(); });
        content = PageLayout::column({line, PageLayout::row({PageLayout::stretch(), button})}, PageLayout::Gap::item);
    }
    auto* card = new DashboardCard({.nested = false, .inset = 16, .headerGap = 16}, content);
    card->setObjectName(key.isEmpty() ? u"dashboard-message-card"_s : key);
    card->setAccessibleName(text);
    return card;
}

QWidget* shopHeader()
{
    const QString name = Session::instance().loginModelOrEmpty().ShopName().trimmed();
    // A name of nothing but spaces counts as empty. The caller has to expect null and place no
    // header then.
    if (name.isEmpty())
        return nullptr;
    auto* icon = new QLabel;
    const AppTheme& t = AppTheme::of(icon);
    icon->setPixmap(UiGlyphs::pixmap(Glyph::shop, dashboardMuted(t), 20));
    QLabel* label =
        UiText::label(name, t, t.textTheme.titleSmall, t.scheme.onSurface, u"dashboard-shop-name"_s, {.wrap = true});
    // Wrapping stops counting after two lines: with a line spacing of 18 the label is at most 36
    // high, so a long name cannot push the content down.
    label->setMaximumHeight(QFontMetrics(UiText::font(t, t.textTheme.titleSmall)).lineSpacing() * 2);
    QWidget* row = PageLayout::row({icon, PageLayout::part(label, 1)}, PageLayout::Gap::item);
    row->setObjectName(u"dashboard-shop-header"_s);
    row->setAccessibleName(name);
    return row;
}

QWidget* loadingRow()
{
    auto* icon = new QLabel;
    const AppTheme& t = AppTheme::of(icon);
    icon->setPixmap(UiGlyphs::pixmap(Glyph::history, dashboardMuted(t), 18));
    QLabel* text =
        UiText::label(L10n::text(u"加载中"_s, u"載入中"_s, u"Loading"_s), t, t.textTheme.bodyMedium, dashboardMuted(t));
    QWidget* row = PageLayout::row({icon, PageLayout::part(text, 1)}, PageLayout::Gap::item, PageLayout::Inset::card);
    row->setObjectName(u"dashboard-section-loading"_s);
    return row;
}

QWidget* progressBar()
{
    auto* bar = new QProgressBar;
    bar->setObjectName(u"dashboard-progress"_s);
    // Minimum and maximum both 0 put QProgressBar in its busy state, for work whose length is not
    // known.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(4);
    return bar;
}

QWidget* refreshingNotice()
{
    const QString text = L10n::text(u"正在刷新数据中..."_s, u"正在重新整理資料中..."_s, u"Refreshing data..."_s);
    auto* bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(120, 4);
    QLabel* label = centredText(text, 0);
    QWidget* box = PageLayout::column({PageLayout::part(bar, 0, Qt::AlignHCenter), label}, PageLayout::Gap::item,
                                      PageLayout::Inset::card);
    box->setObjectName(u"dashboard-refreshing"_s);
    box->setAccessibleName(text);
    QPointer<QWidget> guard = box;
    // The box has no parent yet, so the announcement waits for a later turn of the event loop,
    // when the caller has had the chance to place it. As the timer's context, the box also cancels
    // it by going away.
    QTimer::singleShot(0, box, [guard, text] {
        if (guard)
            Announcer::announce(guard, text);
    });
    return box;
}

namespace {

// pagingBar writes these two names out again as literals. They have to stay equal, or note() and
// restore() no longer recognise the buttons.
const QString kPreviousKey = u"dashboard-page-previous"_s;
const QString kNextKey = u"dashboard-page-next"_s;

} // namespace

void PagingFocus::note(const QWidget* page, const QWidget* content)
{
    // Focus on a paging button inside content notes that button, and focus elsewhere forgets it.
    // No focus at all, or focus on the page itself, keeps the noted key, because restore() parks
    // the focus on the page when neither button can take it.
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    if (content && content->isAncestorOf(focus)
        && (focus->objectName() == kPreviousKey || focus->objectName() == kNextKey))
        key_ = focus->objectName();
    else if (focus != page)
        key_.clear(); // the user went elsewhere
}

void PagingFocus::restore(QWidget* page, QWidget* content)
{
    if (key_.isEmpty() || !content)
        return;
    // In a later turn: the new content is shown only then, and a hidden button takes no focus.
    QPointer<QWidget> guard = content;
    QPointer<QWidget> pageGuard = page;
    const QString noted = key_;
    // Qt drops the queued call if content is destroyed first. The PagingFocus is captured as a
    // bare this, so it has to live until the call has run.
    QMetaObject::invokeMethod(
        content,
        [this, guard, pageGuard, noted] {
            // A key that has changed since means a later note() or restore() has spoken, and this
            // call gives way to it.
            if (!guard || !pageGuard || key_ != noted)
                return;
            // The noted button is tried first, then its neighbour. When "next" has led to the last
            // page and is disabled there, the focus goes to "previous" and key_ follows it.
            // isVisibleTo asks relative to the page, so a page that is itself hidden does not rule
            // a button out.
            for (const QString& key : {noted, noted == kNextKey ? kPreviousKey : kNextKey}) {
                QWidget* button = guard->findChild<QWidget*>(key);
                if (button && button->isEnabled() && button->isVisibleTo(pageGuard)) {
                    button->setFocus(Qt::OtherFocusReason);
                    key_ = key;
                    return;
                }
            }
            // Neither button can take the focus, so the page does; key_ stays as noted for the
            // next restore().
            pageGuard->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

qint64 pageCount(qint64 total, qint64 pageSize)
{
    // An empty list still counts as one page, and a page size of 0 never reaches the division.
    // Otherwise the result is rounded up: 41 rows at 20 a page give 60 / 20 = 3, and 40 rows give
    // 59 / 20 = 2.
    if (total <= 0 || pageSize <= 0)
        return 1;
    return (total + pageSize - 1) / pageSize;
}

QWidget* pagingBar(const Paging& paging)
{
    const AppTheme& t = AppTheme::of(nullptr);
    QLabel* status =
        UiText::label(paging.status, t, t.textTheme.bodyMedium, dashboardMuted(t), u"dashboard-paging-status"_s);
    // The helper captures by reference because it runs only within this call. The click handler
    // inside it lives on with the button and therefore copies onPress.
    const auto button = [&](const QString& text, Glyph glyph, bool enabled, const QString& key,
                            std::function<void()> onPress) {
        auto* b = new PaintedButton(
            text,
            PaintedButton::outlinedLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; },
                                        [](const QWidget* w) { return AppTheme::of(w).scheme.outline; }));
        b->setObjectName(key);
        b->setIcon(UiGlyphs::icon(glyph, t.scheme.primary, 16));
        // A disabled button keeps its place in the bar, and PagingFocus::restore passes over it.
        b->setEnabled(enabled);
        QObject::connect(b, &QAbstractButton::clicked, b, [onPress] {
            if (onPress)
                onPress();
        });
        return b;
    };
    QWidget* previous = button(L10n::text(u"上一页"_s, u"上一頁"_s, u"Previous page"_s), Glyph::back,
                               paging.previousEnabled, u"dashboard-page-previous"_s, paging.onPrevious);
    QWidget* next = button(L10n::text(u"下一页"_s, u"下一頁"_s, u"Next page"_s), Glyph::chevronRight,
                           paging.nextEnabled, u"dashboard-page-next"_s, paging.onNext);
    QWidget* bar = PageLayout::row({PageLayout::part(status, 1), previous, next}, PageLayout::Gap::item);
    bar->setObjectName(u"dashboard-paging"_s);
    return bar;
}

QWidget* sectionCard(const QString& title, QWidget* content, const QString& key)
{
    auto* card = new DashboardCard({.title = title, .nested = true, .inset = 16, .headerGap = 16}, content);
    card->setObjectName(key);
    return card;
}

QWidget* trendChart(const QList<ReportLinePoint>& points, const QString& seriesLabel, bool money)
{
    ReportLineChart::Options o;
    o.points = points;
    o.height = 200;
    o.seriesLabel = seriesLabel;
    o.showCaption = false;
    o.emptyText = noDataText();
    o.money = money;
    auto* block = new QWidget;
    auto* c = new QVBoxLayout(block);
    c->setContentsMargins(QMargins());
    c->setSpacing(0);
    c->addWidget(new ReportLineChart(o));
    // The block keeps at least 240 pixels, 40 more than the height given to the chart, whether
    // there are points or only the empty text.
    block->setMinimumHeight(240);
    return block;
}

void fillLow(QWidget* widget, const AppTheme& theme)
{
    // A plain child widget does not paint its Window colour unless this is set. The palette is
    // changed as a copy and set back, so its other roles stay as they were.
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, ColorOps::orElse(theme.scheme.surfaceContainerLow, theme.scheme.surface));
    widget->setPalette(p);
}

QWidget* fieldLine(const QString& label, const QString& value, const QColor& valueColor)
{
    const AppTheme& t = AppTheme::of(nullptr);
    QLabel* l = UiText::label(label, t, t.textTheme.bodyMedium, dashboardMuted(t));
    // An invalid colour means the caller has no special one, and the value takes the normal text
    // colour.
    QLabel* v = UiText::label(value, t, t.textTheme.bodyMedium, valueColor.isValid() ? valueColor : t.scheme.onSurface,
                              u"dashboard-field-value"_s);
    // FieldLine becomes the parent of both labels, so the caller has only the line to place.
    auto* line = new FieldLine(l, v);
    line->setObjectName(u"dashboard-field-line"_s);
    line->setAccessibleName(label + u": "_s + value);
    return line;
}

} // namespace DashboardBlocks
