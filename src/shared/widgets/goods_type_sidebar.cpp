/*
 * Loads the goods types page by page, shows them as a single choice in a column or a horizontal
 * bar, and reports the chosen ID through options_.onChanged. refresh() replaces types_ with page 1
 * behind a made-up entry for all types, loadMore() appends a page when the wheel turns past the
 * end, and select() sets selectedId_. After such a change rebuild() makes the row widgets anew
 * from types_ and selectedId_. Answers arrive later, so each request remembers the generation_ it
 * started in and is dropped when a newer refresh has begun.
 */
#include "shared/widgets/goods_type_sidebar.h"

#include "core/ui/a11y/a11y.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/theme_follower.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/l10n.h"
#include "core/ui/a11y/announcer.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/themed_graphic.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "shared/widgets/goods_requests.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Least height of a column row, the refresh button and the manage entry; the chips of the
// horizontal bar go down to 32.
constexpr int kTap = 48;

QString allTypesName()
{
    // The model's own name; only the row title is translated.
    return u"全部分类"_s;
}

// Read at each rebuild(), so the first row follows a language change while its model keeps the
// fixed name.
QString allTypesText()
{
    return L10n::text(u"全部分类"_s, u"全部分類"_s, u"All categories"_s);
}

QString manageText()
{
    return L10n::text(u"管理分类"_s, u"管理分類"_s, u"Manage categories"_s);
}

QString refreshText()
{
    return L10n::text(u"刷新"_s, u"重新整理"_s, u"Refresh"_s);
}

ButtonLook tonalLook(const QWidget* w)
{
    const AppTheme& t = AppTheme::of(w);
    return ButtonLook{.fill = ColorOps::orElse(t.scheme.secondaryContainer, t.scheme.surfaceContainerHigh),
                      .text = ColorOps::orElse(t.scheme.onSecondaryContainer, t.scheme.onSurface),
                      .outline = {},
                      .radius = t.components.buttonRadius,
                      .padding = 8};
}

// A 48 x 48 icon button, tonal or bare; not a QPushButton, whose sheet width would not fit a
// 100-wide sidebar.
class IconButton : public QAbstractButton
{
public:
    // An icon alone says nothing to a screen reader, so whoever makes the button has to set its
    // accessible name, as retranslate() and rebuild() do.
    IconButton(bool tonal, QWidget* parent) : QAbstractButton(parent), tonal_(tonal)
    {
        setMinimumSize(kTap, kTap);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setIconSize(QSize(24, 24));
    }
    QSize sizeHint() const override { return QSize(kTap, kTap); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        ShapePainter p(this);
        const QRectF r(rect());
        if (tonal_) {
            p.setBrush(ColorOps::orElse(t.scheme.secondaryContainer, t.scheme.surfaceContainerHigh));
            p.drawRoundedRect(r, t.components.buttonRadius, t.components.buttonRadius);
        }
        // Laid over the tonal fill, which shows through; a press takes precedence over hovering,
        // with alpha 0.12 against 0.06.
        if (isDown() || underMouse()) {
            p.setBrush(withAlpha(t.scheme.onSurface, isDown() ? 0.12 : 0.06));
            p.drawRoundedRect(r, t.components.buttonRadius, t.components.buttonRadius);
        }
        if (hasFocus()) {
            // A pen 2 wide is centred on its path, so the rectangle is drawn in by 1 to keep the
            // whole ring inside the widget.
            p.setPen(QPen(t.scheme.primary, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), t.components.buttonRadius, t.components.buttonRadius);
        }
        // The button can be stretched across the column: at 100 x 48 the 24 x 24 icon starts at
        // (38, 12).
        const QSize s = iconSize();
        icon().paint(&p, QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
    }

private:
    bool tonal_;
};

// One type: a chip in the horizontal bar; in the sidebar a row with a selection bar (classic) or
// a highlighted tile (modern). Colours are read at paint time.
class GoodsTypeSidebarRow : public ThemeFollower<QAbstractButton>
{
public:
    // The choice is taken once, here. A later pick shows because the sidebar makes new rows, not
    // because this one is toggled.
    GoodsTypeSidebarRow(const QString& title, bool selected, GoodsTypeSidebar::Axis axis, QWidget* parent)
        : ThemeFollower(parent), axis_(axis)
    {
        setCheckable(true);
        // The types are one choice: radio buttons in a group, pressed through the sidebar.
        A11y::setRole(this, QAccessible::RadioButton);
        setChecked(selected);
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        auto* box = new QVBoxLayout(this);
        const bool chip = axis == GoodsTypeSidebar::Axis::horizontal;
        // The margins depend on the style but are set only here; a switch between classic and
        // modern reaches them through the sidebar's applyTheme(), which rebuilds the rows.
        const bool classic = isClassicUi(AppTheme::of(this));
        box->setContentsMargins(chip ? 12 : (classic ? 10 : 16), chip ? 4 : 8, chip ? 12 : (classic ? 8 : 16),
                                chip ? 4 : 8);
        // A sidebar title wraps, inside a word too when one word is wider than the narrow column.
        label_ = chip ? new QLabel(title, this) : new ElidedLabel(title, 0, this);
        label_->setObjectName(u"goodsTypeTitle"_s);
        // The label covers most of the row, so mouse events pass it by and go straight to the
        // button.
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        label_->setAlignment(chip ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
        box->addWidget(label_);
        setMinimumHeight(chip ? 32 : kTap);
        applyTheme();
    }

    void applyTheme()
    {
        const AppTheme& t = AppTheme::of(this);
        const bool classic = isClassicUi(t);
        TextStyle style = axis_ == GoodsTypeSidebar::Axis::horizontal ? t.textTheme.labelLarge : t.textTheme.bodyMedium;
        if (classic && isChecked() && axis_ == GoodsTypeSidebar::Axis::vertical)
            style = UiText::withWeight(style, 600);
        const bool tinted = !classic && isChecked();
        UiText::apply(label_, t, style,
                      tinted ? ColorOps::orElse(t.scheme.onSecondaryContainer, t.scheme.onSurface)
                             : t.scheme.onSurface);
        update();
    }

protected:
    // Picking always selects; a second tap on the chosen chip reports it again.
    void nextCheckState() override {}

    // A wrapped title makes the row as tall as its lines.
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractButton::resizeEvent(event);
        if (axis_ == GoodsTypeSidebar::Axis::vertical && layout()) {
            // The height the wrapped title needs becomes the row's minimum. With the margins of 8
            // above and below, three lines of 20 need 76, while a single line needs 36 and the row
            // keeps kTap.
            const int needed = std::max(kTap, layout()->totalHeightForWidth(width()));
            // A new minimum triggers another layout pass; setting it only when it differs lets
            // that pass come to rest.
            if (minimumHeight() != needed)
                setMinimumHeight(needed);
            layout()->setGeometry(rect());
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        const ColorScheme& s = t.scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (axis_ == GoodsTypeSidebar::Axis::horizontal) {
            // On half-pixel coordinates an outline 1 wide fills whole pixels instead of being
            // smeared over two.
            const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            p.setPen(isChecked() ? QPen(Qt::NoPen)
                                 : QPen(s.outlineVariant.isValid() ? s.outlineVariant : s.outline, 1));
            p.setBrush(isChecked() ? ColorOps::orElse(s.secondaryContainer, s.surfaceContainerHigh)
                                   : QColor(Qt::transparent));
            p.drawRoundedRect(r, t.components.chipRadius, t.components.chipRadius);
        } else if (isClassicUi(t)) {
            const bool dark = t.brightness() == Brightness::dark;
            // The classic sidebar's own light grey has no theme role.
            const QColor idle = dark ? ColorOps::orElse(s.surfaceContainerHigh, s.surface) : QColor(247, 247, 247);
            p.fillRect(rect(), isChecked() ? s.surface : idle);
            // The selection bar lies on the background just filled, so it has to be painted after
            // it.
            if (isChecked())
                p.fillRect(QRect(0, 0, 2, height()), s.primary);
        } else if (isChecked()) {
            // The tile is smaller than the row: in a row of 200 x 48 it is 184 x 44, and the row's
            // whole area still takes the click.
            p.setPen(Qt::NoPen);
            p.setBrush(ColorOps::orElse(s.secondaryContainer, s.surfaceContainerHigh));
            p.drawRoundedRect(QRectF(rect()).adjusted(8, 2, -8, -2), t.components.cardRadius, t.components.cardRadius);
        }
        if (underMouse() || isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(s.onSurface, isDown() ? 0.12 : 0.06));
            p.drawRect(rect());
        }
        if (hasFocus()) {
            p.setPen(QPen(s.primary, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

private:
    GoodsTypeSidebar::Axis axis_;
    QLabel* label_ = nullptr;
};

} // namespace

GoodsTypeSidebar::GoodsTypeSidebar(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options))
{
    setObjectName(u"GoodsTypeSidebar"_s);
    // The order matters: setupContent() connects to refresh_, and retranslate() and applyTheme()
    // use the widgets that setupContent() makes. Their rebuilds cost little, as types_ is still
    // empty.
    refresh_ = new PullRefreshController(this);
    setupContent();
    retranslate();
    applyTheme();
    // When this first load succeeds it calls onChanged with the empty ID, so the owner hears of a
    // choice before anyone has picked.
    launchDetached([this] { return refresh(); });
}

void GoodsTypeSidebar::setupContent()
{
    const bool horizontal = options_.axis == Axis::horizontal;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(u"GoodsTypeSidebar.list"_s);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // Wheel and resize events for the list arrive at the viewport, not at the scroll area, and
    // eventFilter() needs both.
    scroll_->viewport()->installEventFilter(this);
    auto* body = new QWidget;
    body->setObjectName(u"GoodsTypeSidebar.body"_s);
    // The rows are one choice: radio buttons in a group.
    A11y::setRole(body, QAccessible::Grouping);
    items_ = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(body)) : new QVBoxLayout(body);
    items_->setContentsMargins(0, 0, 0, 0);
    items_->setSpacing(horizontal ? 4 : 0);
    scroll_->setWidget(body);
    outer->addWidget(scroll_);

    // This button and the footer are made once and kept. rebuild() only drops their layout items
    // and adds them again around the new rows.
    refreshButton_ = new IconButton(false, body);
    refreshButton_->setObjectName(u"GoodsTypeSidebar.refresh"_s);
    refreshButton_->setFixedHeight(kTap);
    if (horizontal)
        refreshButton_->setFixedWidth(kTap);
    connect(refreshButton_, &QAbstractButton::clicked, this, [this] { launchDetached([this] { return refresh(); }); });

    footer_ = new QLabel(body);
    footer_->setObjectName(u"GoodsTypeSidebar.footer"_s);
    footer_->setAlignment(Qt::AlignCenter);
    footer_->setWordWrap(!horizontal);
    connect(refresh_, &PullRefreshController::footerChanged, this, [this](RefreshIndicator state) {
        footer_->setText(RefreshTexts::footer(state, false));
        footer_->setVisible(state != RefreshIndicator::idle);
    });
    footer_->hide();

    // The bar grows with the text: at scale 1 it is max(56, 52) = 56 high, at 1.5 max(56, 68) =
    // 68. sizeHint() repeats this sum and the two must agree.
    if (horizontal)
        setFixedHeight(int(std::max(56.0, 32 * UiText::scale() + 20)));
    else
        setFixedWidth(int(options_.width));
    rebuild();
}

QSize GoodsTypeSidebar::sizeHint() const
{
    if (options_.axis == Axis::horizontal)
        return QSize(QWidget::sizeHint().width(), int(std::max(56.0, 32 * UiText::scale() + 20)));
    return QSize(int(options_.width), QWidget::sizeHint().height());
}

// Tells whether the column is too narrow for the manage button's text. At text scale 1 a width of
// 191 gives the icon and 192 the text; at 1.5 the limit is 288. The horizontal bar shows the text.
bool GoodsTypeSidebar::iconManage() const
{
    return options_.axis == Axis::vertical && options_.width < 192 * UiText::scale();
}

// Lays out the refresh button, the type rows, the manage entry if wanted, the footer and a
// stretch, in this order. rows_ holds the manage entry's holder as well as the type rows, so the
// next call deletes everything made here.
void GoodsTypeSidebar::rebuild()
{
    // Never called from inside a row's own event (picks are queued), so rows go at once.
    qDeleteAll(rows_);
    rows_.clear();
    // Deleted rows have already taken their items out of the layout. What is left belongs to the
    // refresh button, the footer and the stretch, and deleting a layout item does not delete its
    // widget.
    while (items_->count() > 0)
        delete items_->takeAt(0);
    QWidget* body = scroll_->widget();
    items_->addWidget(refreshButton_);

    for (qsizetype i = 0; i < types_.size(); ++i) {
        // A copy, which the click handlers copy in turn, so a pick still waiting in the queue
        // keeps its data when a refresh replaces types_.
        const GoodsTypeModel type = types_.at(i);
        const QString title = i == 0 ? allTypesText() : type.NAME();
        // An unset selectedId_ checks no row, while an empty one checks the entry for all types,
        // whose ID is empty. The test before the dereference keeps the two apart.
        auto* row = new GoodsTypeSidebarRow(title, selectedId_ && type.ID() == *selectedId_, options_.axis, body);
        row->setObjectName(i == 0 ? u"GoodsTypeSidebar.all"_s : u"GoodsTypeSidebar.row."_s + type.ID());
        connect(row, &QAbstractButton::clicked, this, [this, type] {
            // The rows are rebuilt by the pick: never inside their own click.
            QPointer<GoodsTypeSidebar> self = this;
            QMetaObject::invokeMethod(
                this,
                [self, type] {
                    if (self)
                        self->select(type);
                },
                Qt::QueuedConnection);
        });
        items_->addWidget(row);
        // A child added to a parent that is already visible stays hidden until it is shown.
        row->show();
        rows_.append(row);
    }

    // With no types there is no entry either, so it first appears after the first successful load.
    if (options_.showManage && !types_.isEmpty()) {
        auto* holder = new QWidget(body);
        auto* inset = new QVBoxLayout(holder);
        const int m = options_.axis == Axis::horizontal ? 4 : 8;
        inset->setContentsMargins(m, m, m, m);
        QAbstractButton* entry = nullptr;
        if (iconManage()) {
            entry = new IconButton(true, holder);
            const QColor ink = AppTheme::of(this).scheme.primary;
            const QPixmap pm = ThemedGraphics::render(AppImages::resource(AppImages::modernPath(u"g分类"_s)),
                                                      QSize(24, 24), GraphicColors{ink, ink, Qt::transparent}, 2);
            entry->setIcon(QIcon(pm));
            entry->setToolTip(manageText());
            entry->setAccessibleName(manageText());
        } else {
            auto* button = new PaintedButton(manageText(), tonalLook, holder);
            button->setLabelFont(UiText::font(this, AppTheme::of(this).textTheme.labelLarge));
            entry = button;
        }
        entry->setObjectName(u"GoodsTypeSidebar.manage"_s);
        entry->setMinimumHeight(kTap);
        // Called directly, not queued like a pick, because manage() opens a page and does not
        // itself rebuild the rows.
        connect(entry, &QAbstractButton::clicked, this, [this] { manage(); });
        inset->addWidget(entry);
        items_->addWidget(holder);
        holder->show();
        rows_.append(holder);
    }
    items_->addWidget(footer_);
    // Takes up the spare length, so a short list stays together at the start.
    items_->addStretch(1);
}

// Loads page 1, then replaces the list and sets the choice back to all types. Until the answer
// comes the old rows stay and can be picked, and a failure leaves them and selectedId_ as they
// were. A load overtaken by a newer refresh calls neither onChanged nor onFailed.
QCoro::Task<void> GoodsTypeSidebar::refresh()
{
    QPointer<GoodsTypeSidebar> self = this;
    page_ = 1;
    const int g = ++generation_;
    refresh_->startRefresh();
    try {
        const QList<GoodsTypeModel> loaded = co_await GoodsRequests::goodsTypes(1);
        // self is tested first, since generation_ cannot be read once the sidebar is gone. If two
        // refreshes run as generations 1 and 2, the answer to the first finds 1 != 2 and stops,
        // whichever arrives first.
        if (!self || g != generation_)
            co_return;
        types_.clear();
        JsonMap all;
        all.insert(u"ID"_s, QString());
        all.insert(u"NAME"_s, allTypesName());
        types_.append(GoodsTypeModel(all));
        types_.append(loaded);
        selectedId_ = QString();
        // The made-up entry is not counted: 20 loaded types make 21 entries in types_ but a count
        // of 20.
        loadedCount_ = int(loaded.size());
        rebuild();
        refresh_->finishRefresh(true);
        // The footer may still tell how the last loadMore() of the old list ended.
        refresh_->resetFooter();
    } catch (...) {
        if (!self || g != generation_)
            co_return;
        refresh_->finishRefresh(false);
        // Keeps the exception alive for both receivers; onFailed gets it whether or not report()
        // shows a message.
        const std::exception_ptr error = std::current_exception();
        report(error);
        if (options_.onFailed)
            options_.onFailed(error);
        co_return;
    }
    // Outside the try, so an exception thrown by the callback is not taken for a failed load.
    if (options_.onChanged)
        options_.onChanged(QString());
}

QCoro::Task<void> GoodsTypeSidebar::loadMore()
{
    // One turn of the wheel can send many events at the end of the list. Without this flag the
    // same page would be requested and appended several times.
    if (loadingMore_)
        co_return;
    QPointer<GoodsTypeSidebar> self = this;
    loadingMore_ = true;
    const int next = page_ + 1;
    // Only read here, not advanced: loading more does not outdate a running refresh, but a new
    // refresh outdates this request.
    const int g = generation_;
    refresh_->startLoad();
    try {
        const QList<GoodsTypeModel> loaded = co_await GoodsRequests::goodsTypes(next);
        if (!self)
            co_return;
        // Cleared before the generation test; otherwise an answer dropped as outdated would block
        // loadMore() from then on.
        loadingMore_ = false;
        if (g != generation_)
            co_return;
        // An empty page is past the end: the same page is asked for again next time, so types
        // added meanwhile are not skipped.
        if (!loaded.isEmpty()) {
            // page_ moves only when the page's types have arrived. If page 3 fails, page_ stays at
            // 2 and the next attempt asks for page 3 again.
            page_ = next;
            types_.append(loaded);
            loadedCount_ += int(loaded.size());
            rebuild();
        }
        ++loadMoreCount_;
        refresh_->finishLoad(loaded.isEmpty() ? RefreshIndicator::noMore : RefreshIndicator::processed);
        // Passes on the total so far, not the size of the new page: 20 types and 5 more give 25.
        Announcer::announce(this, PagedListView::loadedAnnouncement(loadedCount_));
    } catch (...) {
        if (!self)
            co_return;
        loadingMore_ = false;
        // A failure from before a newer refresh stays silent, as it concerns a list that is being
        // replaced.
        if (g != generation_)
            co_return;
        refresh_->finishLoad(RefreshIndicator::failed);
        report(std::current_exception());
    }
}

void GoodsTypeSidebar::select(const GoodsTypeModel& type)
{
    selectedId_ = type.ID();
    // This deletes the row that was clicked. type stays valid for the line below because it refers
    // to the copy held by the queued call, not to the row's.
    rebuild();
    if (options_.onChanged)
        options_.onChanged(type.ID());
}

void GoodsTypeSidebar::manage()
{
    PageRoutes::open(u"GoodsTypePage"_s, this);
}

void GoodsTypeSidebar::report(std::exception_ptr error)
{
    // With showErrors off, a failed loadMore() shows only in the footer.
    if (options_.showErrors)
        Hud::message(PagedListNotifier::errorText(error));
}

bool GoodsTypeSidebar::eventFilter(QObject* watched, QEvent* event)
{
    // Pulling on past the end of the list loads the next page.
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const bool horizontal = options_.axis == Axis::horizontal;
        const QScrollBar* bar = horizontal ? scroll_->horizontalScrollBar() : scroll_->verticalScrollBar();
        // An ordinary mouse wheel has only a vertical delta, so the horizontal bar falls back to
        // it when there is no sideways one.
        const int delta =
            horizontal && wheel->angleDelta().x() != 0 ? wheel->angleDelta().x() : wheel->angleDelta().y();
        // A list that fits the view has value and maximum both 0, so the wheel loads more there
        // too, although nothing scrolls. While types_ is empty page 1 has not arrived, and that is
        // refresh()'s work.
        if (delta < 0 && bar->value() >= bar->maximum() && !types_.isEmpty())
            launchDetached([this] { return loadMore(); });
    }
    // Wrapping titles make the scroll area size the list by its one-line width; the column is the
    // viewport's width and no more, so titles wrap inside it.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && options_.axis == Axis::vertical)
        scroll_->widget()->setFixedWidth(scroll_->viewport()->width());
    // The events are only watched, not consumed, so the viewport still scrolls and resizes as
    // usual.
    return QWidget::eventFilter(watched, event);
}

bool GoodsTypeSidebar::event(QEvent* event)
{
    if (isThemeChange(event))
        applyTheme();
    else if (event->type() == QEvent::LanguageChange)
        retranslate();
    return QWidget::event(event);
}

void GoodsTypeSidebar::retranslate()
{
    refreshButton_->setToolTip(refreshText());
    refreshButton_->setAccessibleName(refreshText());
    footer_->setText(RefreshTexts::footer(refresh_->footer(), false));
    // The translated titles and the manage text are set when their widgets are made, so a new
    // language needs new widgets.
    rebuild();
}

void GoodsTypeSidebar::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    refreshButton_->setIcon(UiGlyphs::icon(Glyph::refresh, t.scheme.onSurfaceVariant, 24));
    refreshButton_->setIconSize(QSize(24, 24));
    UiText::apply(footer_, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
    // The manage icon is drawn in the primary colour of the theme in force.
    rebuild();
}
