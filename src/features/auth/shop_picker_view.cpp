#include "features/auth/shop_picker_view.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "core/ui/adaptive/adaptive_dialog.h"
#include "core/ui/hud.h"
#include "core/ui/input_mode.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/theme/app_style.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/ui_glyphs.h"
#include "core/ui/ui_text.h"
#include "core/utils/detached_task.h"
#include "packages/talvo_ui/primary_action_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString selectStoreText()
{
    return L10n::text(u"请选择门店"_s, u"請選擇門市"_s, u"Select a store"_s);
}

// One shop: a filled card with the name and a radio at the trailing side; a click anywhere picks it.
class ShopRow : public QFrame
{
public:
    ShopRow(const ShopModel& shop, bool selected, std::function<void()> onPick, QWidget* parent)
        : QFrame(parent), onPick_(std::move(onPick)), selected_(selected)
    {
        setObjectName(u"ShopPickerView.row."_s + shop.ID());
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 16, 8);
        auto* name = new QLabel(shop.NAME(), this);
        name->setObjectName(u"shopName"_s);
        name->setWordWrap(true);
        name->setMinimumHeight(40);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        radio_ = new QRadioButton(this);
        radio_->setObjectName(u"shopRadio"_s);
        radio_->setChecked(selected);
        radio_->setAccessibleName(shop.NAME());
        connect(radio_, &QRadioButton::clicked, this, [this] { pickLater(); });
        row->addWidget(name, 1);
        row->addWidget(radio_, 0, Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Read at paint time, so a theme change needs no rebuild.
        const AppTheme& t = AppTheme::of(this);
        const ColorScheme& s = t.scheme;
        const QColor fill = selected_ ? (s.secondaryContainer.isValid() ? s.secondaryContainer : s.secondary)
                                      : (s.surfaceContainerLow.isValid() ? s.surfaceContainerLow : s.surface);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        const double r = t.components.cardRadius;
        p.drawRoundedRect(QRectF(rect()), r, r);
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            pickLater();
    }

private:
    // Picking rebuilds the rows, this one included: never inside its own event.
    void pickLater()
    {
        QMetaObject::invokeMethod(
            this, [pick = onPick_] { pick(); }, Qt::QueuedConnection);
    }
    std::function<void()> onPick_;
    bool selected_;
    QRadioButton* radio_;
};

} // namespace

ShopPickerView::ShopPickerView(LoginModel loginModel, bool rememberShop, QWidget* parent)
    : QFrame(parent), model_(std::move(loginModel)), rememberShop_(rememberShop)
{
    setObjectName(u"ShopPickerView"_s);
    // Opaque from its first frame, before the list has rows to cover it.
    setAutoFillBackground(true);
    QPointer<ShopPickerView> self = this;
    list_ = new PagedListController<ShopModel>(
        [this](int page) { return fetch(page); },
        [](std::exception_ptr error) { Hud::loading(PagedListNotifier::errorText(error)); });
    list_->setParent(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 16, 16, 8);
    title_ = new QLabel(this);
    title_->setObjectName(u"ShopPickerView.title"_s);
    title_->setFont(UiText::font(AppTheme::of(this), AppTheme::of(this).textTheme.titleLarge));
    header->addWidget(title_, 1);
    refresh_ = new QToolButton(this);
    refresh_->setObjectName(u"ShopPickerView.refresh"_s);
    refresh_->setAutoRaise(true);
    refresh_->setMinimumSize(40, 40);
    connect(refresh_, &QToolButton::clicked, this, [this] { launchDetached([this] { return list_->loadData(); }); });
    header->addWidget(refresh_);
    close_ = new QToolButton(this);
    close_->setObjectName(u"ShopPickerView.close"_s);
    close_->setAutoRaise(true);
    close_->setMinimumSize(40, 40);
    connect(close_, &QToolButton::clicked, this, [this] { AppNavigator::pop(this, false); });
    header->addWidget(close_);
    column->addLayout(header);

    // The list view takes the empty view into its rows when page 1 is empty.
    empty_ = new QLabel(this);
    empty_->hide();
    empty_->setObjectName(u"ShopPickerView.empty"_s);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setContentsMargins(24, 24, 24, 24);
    empty_->setWordWrap(true);
    view_ = new PagedListView(
        list_, [this](int index) { return cell(index); }, empty_, this);
    view_->setObjectName(u"ShopPickerView.list"_s);
    column->addWidget(view_, 1);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(16, 8, 16, 16);
    if (isClassicUi(AppTheme::of(this))) {
        confirm_ = new QPushButton(this);
        confirm_->setProperty(kFilledProperty, true);
        confirm_->setMinimumHeight(48);
        connect(confirm_, &QPushButton::clicked, this, [this] { launchDetached([this] { return loginShop(); }); });
    } else {
        auto* primary = new PrimaryActionButton(QString(), this);
        primary->setOnPressed([this] { launchDetached([this] { return loginShop(); }); });
        confirm_ = primary;
    }
    confirm_->setObjectName(u"ShopPickerView.confirm"_s);
    actions->addWidget(confirm_);
    column->addLayout(actions);

    connect(list_, &PagedListNotifier::changed, this, [this] { refresh_->setEnabled(!list_->loading()); });

    // The keys reload from anywhere in the view; the list's own F5 and Ctrl+R would only make
    // them ambiguous while the focus is inside the list.
    for (QShortcut* own : view_->findChildren<QShortcut*>())
        own->setEnabled(false);
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::META | Qt::Key_R)}) {
        auto* reload = new QShortcut(key, this);
        reload->setObjectName(u"ShopPickerView.reloadKey"_s);
        reload->setContext(Qt::WidgetWithChildrenShortcut);
        connect(reload, &QShortcut::activated, this, [this] { launchDetached([this] { return list_->loadData(); }); });
    }
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &ShopPickerView::applyTheme);
    applyTheme();
    retranslate();

    // The refresh button belongs to pointer use; touch has pull-to-refresh.
    try {
        refresh_->setVisible(InputMode::of(parent ? parent : this) == InputMode::pointer);
    } catch (const std::logic_error&) {
        refresh_->setVisible(true);
    }
    launchDetached([this] { return list_->loadData(); });
}

ShopPickerView::~ShopPickerView()
{
    list_->dispose();
}

QCoro::Task<std::optional<bool>> ShopPickerView::show(QWidget* context, LoginModel loginModel, bool rememberShop)
{
    const std::function<QWidget*()> builder = [loginModel, rememberShop] {
        return new ShopPickerView(loginModel, rememberShop);
    };
    const PageResultValue result = co_await AdaptiveDialog::show(context, builder);
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toBool();
}

QCoro::Task<PageResult<ShopModel>> ShopPickerView::fetch(int page)
{
    QPointer<ShopPickerView> self = this;
    PageResult<ShopModel> result = co_await AuthRequests::shopPage(model_, page);
    if (!self)
        co_return result;
    const std::optional<QString> stored = rememberShop_ ? Prefs::getString(PrefKeys::shopId) : std::nullopt;
    for (const ShopModel& shop : result.items) {
        if (stored && shop.ID() == *stored) {
            model_.setShopID(*stored);
            model_.setShopName(shop.NAME());
        }
    }
    for (const ShopModel& shop : result.items) {
        if (shop.ID() == model_.ShopID())
            model_.setShopName(shop.NAME());
    }
    co_return result;
}

void ShopPickerView::select(const ShopModel& shop)
{
    model_.setShopID(shop.ID());
    model_.setShopName(shop.NAME());
    list_->notify();
}

QCoro::Task<void> ShopPickerView::loginShop()
{
    if (model_.ShopID().isEmpty()) {
        Hud::loading(selectStoreText());
        co_return;
    }
    QPointer<ShopPickerView> self = this;
    if (rememberShop_) {
        const std::optional<QString> shopId = model_.ShopID();
        try {
            co_await Prefs::setString(PrefKeys::shopId, shopId);
        } catch (const std::exception&) {
            // The choice still holds for this sign-in; only the next one will not preselect it.
            Hud::message(L10n::text(u"门店未能保存，下次登录需重新选择"_s, u"門市未能儲存，下次登入需重新選擇"_s,
                                    u"The store could not be saved; choose it again next time"_s));
        }
    }
    if (self)
        AppNavigator::pop(self, true);
}

QSize ShopPickerView::sizeHint() const
{
    // Room for a handful of shops, never more than 85 % of the window.
    const QWidget* win = window();
    const int cap = win && win != this ? int(win->height() * 0.85) - 48 : 560;
    return QSize(520, std::max(240, std::min(560, cap)));
}

QWidget* ShopPickerView::cell(int index)
{
    const ShopModel shop = list_->items.at(index);
    auto* holder = new QWidget;
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(12, 4, 12, 4);
    const bool selected = shop.ID() == model_.ShopID();
    QPointer<ShopPickerView> self = this;
    margins->addWidget(new ShopRow(
        shop, selected,
        [self, id = shop.ID()] {
            if (!self)
                return;
            // The first loaded shop with that identifier is the one chosen.
            for (const ShopModel& s : self->list_->items) {
                if (s.ID() == id) {
                    self->select(s);
                    return;
                }
            }
        },
        holder));
    return holder;
}

void ShopPickerView::retranslate()
{
    title_->setText(L10n::text(u"选择门店"_s, u"選擇門市"_s, u"Select a store"_s));
    refresh_->setToolTip(L10n::text(u"刷新"_s, u"重新整理"_s, u"Refresh"_s));
    close_->setToolTip(L10n::text(u"关闭"_s, u"關閉"_s, u"Close"_s));
    empty_->setText(L10n::text(u"暂无数据"_s, u"暫無資料"_s, u"No data available"_s));
    confirm_->setText(L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s));
}

void ShopPickerView::applyTheme()
{
    // The program's own line icons, redrawn in the bar colour of the theme in force.
    const QColor ink = AppTheme::of(this).scheme.onSurfaceVariant;
    refresh_->setIcon(UiGlyphs::icon(Glyph::refresh, ink, 24));
    close_->setIcon(UiGlyphs::icon(Glyph::close, ink, 24));
    refresh_->setIconSize(QSize(24, 24));
    close_->setIconSize(QSize(24, 24));
}

void ShopPickerView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}
