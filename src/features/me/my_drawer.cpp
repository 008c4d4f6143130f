#include "features/me/my_drawer.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/ui/page_layout.h"
#include "core/ui/painted_button.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/theme_palette.h"
#include "core/ui/ui_text.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The standard width of a navigation drawer, never more than most of the window.
constexpr int kDrawerWidth = 304;

MyDrawerHost::MenuSource& menuSource()
{
    static MyDrawerHost::MenuSource source;
    return source;
}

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
        e->accept();
        if (onPress_)
            onPress_();
    }

private:
    std::function<void()> onPress_;
};

} // namespace

MyDrawerHostState::MyDrawerHostState(MyDrawerHost* host) : QObject(host), host_(host) {}

void MyDrawerHostState::open()
{
    if (open_ || !host_->drawerEnabled())
        return;
    open_ = true;
    host_->showDrawer();
    emit openChanged(true);
}

void MyDrawerHostState::close()
{
    if (!open_)
        return;
    open_ = false;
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

MyDrawerHost* MyDrawerHost::maybeOf(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* host = qobject_cast<MyDrawerHost*>(const_cast<QWidget*>(w)))
            return host;
    }
    return nullptr;
}

void MyDrawerHost::setMenuSource(MenuSource source)
{
    menuSource() = std::move(source);
}

QList<NavEntry> MyDrawerHost::menuEntries(const S& set)
{
    QList<NavEntry> out;
    if (menuSource()) {
        for (const NavEntry& e : menuSource()(set))
            if (e.visible())
                out.append(e);
    }
    return out;
}

void MyDrawerHost::setDrawerEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    if (!enabled)
        state_->close();
}

void MyDrawerHost::showDrawer()
{
    returnFocus_ = focusWidget();
    const S& s = S::of(this);
    const AppTheme& t = AppTheme::of(this);
    scrim_ = new DrawerScrim(this, [this] { state_->close(); });
    panel_ = new QFrame(this);
    panel_->setObjectName(u"my-drawer-panel"_s);
    panel_->setAutoFillBackground(true);
    QPalette p = panel_->palette();
    p.setColor(QPalette::Window, ColorOps::orElse(t.scheme.surfaceContainerLow, t.scheme.surface));
    panel_->setPalette(p);
    panel_->installEventFilter(this);

    auto* title = new QLabel(s.pick(u"我的"_s, u"我的"_s, u"Me"_s));
    title->setObjectName(u"my-drawer-title"_s);
    UiText::apply(title, t, UiText::withWeight(t.textTheme.titleMedium, 600), t.scheme.onSurface);
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(QMargins());
    column->setSpacing(PageLayout::spacingOf(PageLayout::Gap::hair, this));
    QWidget* first = nullptr;
    for (const NavEntry& e : menuEntries(s)) {
        auto* row = new PaintedButton(
            e.title(s), PaintedButton::rowLook([](const QWidget* w) { return AppTheme::of(w).scheme.onSurface; }));
        row->setObjectName(u"my-drawer-entry-"_s + e.id);
        row->setFocusPolicy(Qt::StrongFocus);
        row->installEventFilter(this);
        connect(row, &QAbstractButton::clicked, this, [this, e] { openEntry(e); });
        column->addWidget(row);
        if (!first)
            first = row;
    }
    column->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(list);
    PageLayout::column({title, PageLayout::part(scroll, 1)}, PageLayout::Gap::item, PageLayout::Inset::card, panel_);
    placeDrawer();
    scrim_->show();
    panel_->show();
    scrim_->raise();
    panel_->raise();
    if (first)
        first->setFocus(Qt::PopupFocusReason);
    else
        panel_->setFocus(Qt::PopupFocusReason);
}

void MyDrawerHost::hideDrawer()
{
    if (scrim_)
        scrim_->deleteLater();
    if (panel_) {
        panel_->hide();
        panel_->deleteLater();
    }
    scrim_ = nullptr;
    panel_ = nullptr;
    if (returnFocus_)
        returnFocus_->setFocus(Qt::PopupFocusReason);
}

void MyDrawerHost::placeDrawer()
{
    if (scrim_)
        scrim_->setGeometry(rect());
    if (panel_) {
        const int w = std::min(kDrawerWidth, std::max(0, width() - 56));
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        panel_->setGeometry(rtl ? width() - w : 0, 0, w, height());
    }
}

void MyDrawerHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeDrawer();
}

bool MyDrawerHost::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && state_->isOpen()) {
        state_->close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MyDrawerHost::openEntry(const NavEntry& entry)
{
    // The drawer closes first; the entry opens from the page in a later turn, as the sidebar's do.
    QPointer<QWidget> context = child_;
    state_->close();
    QTimer::singleShot(0, this, [context, entry] {
        if (context)
            openNavEntry(context, entry);
    });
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
    for (int i = -1; i <= 1; ++i)
        p.drawLine(QPointF(cx - 8, cy + i * 6), QPointF(cx + 8, cy + i * 6));
}
