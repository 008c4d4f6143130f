#include "features/auth/shop_picker_view.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "core/ui/adaptive/adaptive_dialog.h"
#include "core/ui/bottom_button_bar.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/hud.h"
#include "core/ui/input_mode.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav_scaffold.h"
#include "core/utils/detached_task.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

QString selectStoreText()
{
    return L10n::text(u"请选择门店"_s, u"請選擇門市"_s, u"Select a store"_s);
}

} // namespace

ShopPickerView::ShopPickerView(LoginModel loginModel, bool rememberShop, QWidget* parent)
    : QFrame(parent), model_(std::move(loginModel)), rememberShop_(rememberShop)
{
    setObjectName(u"ShopPickerView"_s);
    list_ = new PagedListController<ShopModel>(
        [this](int page) { return fetch(page); },
        [](std::exception_ptr error) { Hud::loading(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    setupContent();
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
    retranslate();

    // The refresh button belongs to pointer use; touch has pull-to-refresh.
    try {
        refresh_->setVisible(InputMode::of(parent ? parent : this) == InputMode::pointer);
    } catch (const std::logic_error&) {
        refresh_->setVisible(true);
    }
    launchDetached([this] { return list_->loadData(); });
}

void ShopPickerView::setupContent()
{
    // The list view takes the empty view into its rows when page 1 is empty.
    empty_ = new QLabel;
    empty_->hide();
    empty_->setObjectName(u"ShopPickerView.empty"_s);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setContentsMargins(24, 24, 24, 24);
    empty_->setWordWrap(true);
    view_ = new PagedListView(
        list_, [this](int index) { return cell(index); }, empty_);
    view_->setObjectName(u"ShopPickerView.list"_s);

    refresh_ = new NavAction({.icon = Glyph::refresh,
                              .onPressed = [this] { launchDetached([this] { return list_->loadData(); }); }});
    refresh_->setObjectName(u"ShopPickerView.refresh"_s);
    close_ = new NavAction({.icon = Glyph::close, .onPressed = [this] { AppNavigator::pop(this, false); }});
    close_->setObjectName(u"ShopPickerView.close"_s);
    confirm_ = BottomButtonBar::single(
        QString(), [this] { return loginShop(); }, QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    confirm_->button(0)->setObjectName(u"ShopPickerView.confirm"_s);

    NavScaffoldOptions o;
    o.body = view_;
    o.bottomBar = confirm_;
    o.actions = {refresh_, close_};
    o.showBack = false; // the close button answers false, not a plain dismissal
    scaffold_ = new NavScaffold(o);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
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
    QPointer<ShopPickerView> self = this;
    auto pick = [self, id = shop.ID()] {
        if (!self)
            return;
        // The first loaded shop with that identifier is the one chosen.
        for (const ShopModel& s : self->list_->items) {
            if (s.ID() == id) {
                self->select(s);
                return;
            }
        }
    };
    auto* row = new FormChoiceRow(shop.NAME(), {.selected = shop.ID() == model_.ShopID(), .onPick = pick});
    row->setObjectName(u"ShopPickerView.row."_s + shop.ID());
    row->radio()->setObjectName(u"shopRadio"_s);
    auto* holder = new QWidget;
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(12, 4, 12, 4);
    margins->addWidget(row);
    return holder;
}

void ShopPickerView::retranslate()
{
    scaffold_->setTitle(L10n::text(u"选择门店"_s, u"選擇門市"_s, u"Select a store"_s));
    refresh_->setToolTip(L10n::text(u"刷新"_s, u"重新整理"_s, u"Refresh"_s));
    refresh_->setAccessibleName(refresh_->toolTip());
    close_->setToolTip(L10n::text(u"关闭"_s, u"關閉"_s, u"Close"_s));
    close_->setAccessibleName(close_->toolTip());
    empty_->setText(L10n::text(u"暂无数据"_s, u"暫無資料"_s, u"No data available"_s));
    confirm_->button(0)->setText(L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s));
}

void ShopPickerView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}
