/*
 * Lays the Me page as a sliding-panel style drawer over a root page's chrome and manages its
 * focus, width and lifetime. A menu button finds the nearest host and calls open() on its state
 * object; the state checks whether opening is allowed, has the host show its widgets and then
 * emits openChanged. Closing takes the same path from the scrim, Escape or the page's own close
 * button. Open and close the drawer through the state object, since calling the host's show or
 * hide methods directly would leave the open flag wrong.
 */
#include "features/me/my_drawer.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/nav/page_lifecycle.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/theme_palette.h"
#include "features/me/my_page.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The room the drawer leaves of the screen beside it.
constexpr int kScreenMargin = 48;

// The dimmed page beside the open drawer; a press closes the drawer.
class DrawerScrim : public QWidget
{
public:
    DrawerScrim(QWidget* parent, std::function<void()> onPress) : QWidget(parent), onPress_(std::move(onPress))
    {
        setObjectName(u"my-drawer-scrim"_s);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), withAlpha(AppTheme::of(this).scheme.scrim, 0.32));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // Accepting the press keeps it from travelling on to the host behind the scrim.
        e->accept();
        if (onPress_)
            onPress_();
    }

private:
    std::function<void()> onPress_;
};

QScrollArea* scrollOf(QWidget* page)
{
    return page ? page->findChild<QScrollArea*>(u"my-page-scroll"_s) : nullptr;
}

} // namespace

// The host is the parent, so the state object lives as long as the host and host_ needs no null
// check.
MyDrawerHostState::MyDrawerHostState(MyDrawerHost* host) : QObject(host), host_(host) {}

// The flags are set before the widgets are shown, and the signal comes last, so a listener finds
// the drawer already in place. built_ stays true after a close and is reset by dropDrawer().
void MyDrawerHostState::open()
{
    if (opened_ || !host_->drawerEnabled())
        return;
    opened_ = true;
    built_ = true;
    host_->showDrawer();
    emit openChanged(true);
}

void MyDrawerHostState::close()
{
    if (!opened_)
        return;
    opened_ = false;
    host_->hideDrawer();
    emit openChanged(false);
}

MyDrawerHost::MyDrawerHost(bool enabled, QWidget* child, QWidget* parent)
    : QWidget(parent), enabled_(enabled), child_(child), state_(new MyDrawerHostState(this))
{
    setObjectName(u"MyDrawerHost"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(QMargins());
    layout->setSpacing(0);
    layout->addWidget(child_);
}

// The search starts at the widget itself and walks up through its parents, so with nested hosts
// the innermost one wins. A null context gives null.
MyDrawerHost* MyDrawerHost::maybeOf(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* host = qobject_cast<MyDrawerHost*>(const_cast<QWidget*>(w)))
            return host;
    }
    return nullptr;
}

// The cast holds because showDrawer() stores nothing but a MyPage in page_. The result is null
// before the first opening and after the drawer is dropped.
MyPage* MyDrawerHost::myPage() const
{
    return static_cast<MyPage*>(page_.data());
}

// The cap grows with the text scale, and the screen less its margin limits it. A 360 wide screen
// at scale 1.0 gives min(312, 320) = 312; an 800 wide one at scale 1.5 gives min(752, 352) = 352.
// A screen narrower than the margin gives 0, not a negative width.
int MyDrawerHost::drawerWidth(int screenWidth, double textScale)
{
    const int available = std::max(0, screenWidth - kScreenMargin);
    const int cap = textScale > 1.7 ? 384 : textScale > 1.3 ? 352 : 320;
    return std::min(available, cap);
}

void MyDrawerHost::setDrawerEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    // The flag changes before close(), so a listener of openChanged cannot open the drawer again
    // while it is being taken down. close() must come before dropDrawer(), because it hides the
    // widgets and hands back the focus while they still exist.
    enabled_ = enabled;
    if (!enabled) {
        state_->close();
        dropDrawer();
    }
}

void MyDrawerHost::showDrawer()
{
    // Remembered before the drawer takes the focus, so hideDrawer() can give it back.
    returnFocus_ = focusWidget();
    if (!panel_) {
        const AppTheme& t = AppTheme::of(this);
        scrim_ = new DrawerScrim(this, [this] { state_->close(); });
        panel_ = new QFrame(this);
        panel_->setObjectName(u"my-drawer-panel"_s);
        panel_->setAutoFillBackground(true);
        QPalette p = panel_->palette();
        p.setColor(QPalette::Window, ColorOps::orElse(t.scheme.surfaceContainerLow, t.scheme.surface));
        panel_->setPalette(p);
        auto* box = new QVBoxLayout(panel_);
        box->setContentsMargins(QMargins());
        box->setSpacing(0);
        visibility_ = new LifecycleVisibility(false, panel_);
        box->addWidget(visibility_);
        // Placed once before the page exists, so that the narrowed width is already set on the
        // panel when the page's constructor builds its content.
        placeDrawer();
        // The page is built inside the panel, so it sees the drawer's width, and stands in the
        // scope before the marker takes it, so the marker connects it and it appears with the drawer.
        auto* scope = new MyPageDrawerScope(panel_);
        auto* page = new MyPage(scope);
        page->setProperty("pageStorageKey", u"shop-my-drawer"_s);
        scope->layout()->addWidget(page);
        page_ = page;
        visibility_->setChild(scope);
        // Keys pressed anywhere inside reach the host's Escape.
        panel_->installEventFilter(this);
        // The filter goes on every widget built so far; eventFilter() adds it to those that are
        // added later.
        for (QWidget* w : panel_->findChildren<QWidget*>())
            w->installEventFilter(this);
        if (QScrollArea* scroll = scrollOf(page_))
            scroll->verticalScrollBar()->setValue(scrollOffset_);
    }
    // Runs at each opening, so a text scale changed since the last one is taken up, and the
    // widgets just built are covered by the narrowing too.
    placeDrawer();
    scrim_->show();
    panel_->show();
    scrim_->raise();
    panel_->raise();
    visibility_->setLifecycleVisible(true);
    // The first tile takes the focus, so the keyboard starts in the drawer.
    if (auto* first = page_ ? page_->findChild<QAbstractButton*>(u"my-page-account"_s) : nullptr)
        first->setFocus(Qt::PopupFocusReason);
    else
        panel_->setFocus(Qt::PopupFocusReason);
}

void MyDrawerHost::hideDrawer()
{
    if (QScrollArea* scroll = scrollOf(page_))
        scrollOffset_ = scroll->verticalScrollBar()->value();
    if (visibility_)
        visibility_->setLifecycleVisible(false);
    if (scrim_)
        scrim_->hide();
    if (panel_)
        panel_->hide();
    // returnFocus_ is a guarded pointer, since the widget that had the focus may have been
    // destroyed while the drawer was open.
    if (returnFocus_)
        returnFocus_->setFocus(Qt::PopupFocusReason);
}

// Deletion is deferred, so the old widgets outlive this call, for example when a listener disables
// the drawer during the scrim's press. The pointers are cleared at once all the same: otherwise an
// open() before the event loop runs would find the dying panel and show it instead of building a
// new one. The visibility marker and the page are inside the panel and go with it.
void MyDrawerHost::dropDrawer()
{
    if (QScrollArea* scroll = scrollOf(page_))
        scrollOffset_ = scroll->verticalScrollBar()->value();
    state_->built_ = false;
    if (scrim_)
        scrim_->deleteLater();
    if (panel_) {
        panel_->hide();
        panel_->deleteLater();
    }
    scrim_ = nullptr;
    panel_ = nullptr;
    visibility_ = nullptr;
    page_ = nullptr;
}

void MyDrawerHost::placeDrawer()
{
    if (scrim_)
        scrim_->setGeometry(rect());
    if (panel_) {
        const int w = drawerWidth(width(), UiText::scale());
        // The drawer stands at the start edge: in a right-to-left layout, a host 800 wide with a
        // drawer of 320 puts the panel at x = 480.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        panel_->setGeometry(rtl ? width() - w : 0, 0, w, height());
        // Everything inside sees the drawer's width as its screen's.
        WindowClass::narrowSubtree(panel_, w);
    }
}

void MyDrawerHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeDrawer();
}

bool MyDrawerHost::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare Escape counts, and only while the drawer is open; returning true then stops
        // the key from reaching the focused widget as well.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && state_->isOpen()) {
            state_->close();
            return true;
        }
    }
    if (event->type() == QEvent::ChildAdded && watched->isWidgetType())
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            w->installEventFilter(this);
    return QWidget::eventFilter(watched, event);
}

MyDrawerMenuButton::MyDrawerMenuButton(QWidget* parent) : QToolButton(parent)
{
    setObjectName(u"my-drawer-menu-button"_s);
    setToolTip(tooltipText());
    setAccessibleName(tooltipText());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAutoRaise(true);
    setFixedSize(40, 40);
    // The host is looked up at the click rather than in the constructor, when the button may not
    // yet stand inside one. Without a host the click does nothing.
    connect(this, &QToolButton::clicked, this, [this] {
        if (MyDrawerHost* host = MyDrawerHost::maybeOf(this))
            host->state()->open();
    });
}

QString MyDrawerMenuButton::tooltipText()
{
    return L10n::text(u"打开导航菜单"_s, u"開啟導覽選單"_s, u"Open navigation menu"_s);
}

void MyDrawerMenuButton::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || hasFocus())
        p.fillRect(rect(), withAlpha(t.scheme.onSurface, 0.08));
    if (hasFocus()) {
        p.setPen(QPen(t.scheme.primary, 2));
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    // Three bars: the menu mark.
    const QColor ink = t.scheme.onSurface;
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    const double cx = width() / 2.0, cy = height() / 2.0;
    // In the fixed 40 by 40 button the centre is 20, so the bars run from x = 12 to 28 at y = 14,
    // 20 and 26.
    for (int i = -1; i <= 1; ++i)
        p.drawLine(QPointF(cx - 8, cy + i * 6), QPointF(cx + 8, cy + i * 6));
}
