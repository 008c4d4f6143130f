#include "features/auth/shop_picker_view.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "core/ui/a11y/input_mode.h"
#include "core/ui/adaptive/adaptive_dialog.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

using PageLayout::Gap;
using PageLayout::Inset;

namespace {

QString selectStoreText()
{
    return L10n::text(u"请选择门店"_s, u"請選擇門市"_s, u"Select a store"_s);
}

// A row's margin box; it rings the row while the row's radio holds the keyboard focus, which the
// radio's own small mark does not show well enough.
class ShopRowFrame : public QWidget
{
public:
    ShopRowFrame(QWidget* row, QRadioButton* radio) : radio_(radio)
    {
        auto* margins = new QVBoxLayout(this);
        margins->setContentsMargins(PageLayout::inset(Gap::card, Gap::tight));
        margins->addWidget(row);
        radio->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        const BorderSide& ring = AppTheme::of(this).components.buttonFocusRing;
        if (!radio_ || !radio_->hasFocus() || ring.none || !ring.color.isValid())
            return;
        const double width = std::max(2.0, ring.width);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ring.color, width));
        p.drawRoundedRect(QRectF(rect())
                              .adjusted(12 - width, 4 - width, width - 12, width - 4)
                              .adjusted(width / 2, width / 2, -width / 2, -width / 2),
                          6, 6);
    }

private:
    QPointer<QRadioButton> radio_;
};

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

    // The picker takes the keyboard once it is shown, so Enter and the arrows act on it at once;
    // it is no Tab stop, nor is the list around the rows: a stop must show where it is.
    setFocusPolicy(Qt::ClickFocus);
    view_->setFocusPolicy(Qt::NoFocus);
    QPointer<ShopPickerView> self = this;
    QMetaObject::invokeMethod(
        this,
        [self] {
            QWidget* focused = QApplication::focusWidget();
            if (self && self->isVisible() && !(focused && self->isAncestorOf(focused)))
                self->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

void ShopPickerView::setupContent()
{
    // The list view takes the empty view into its rows when page 1 is empty.
    empty_ = new QLabel;
    empty_->hide();
    empty_->setObjectName(u"ShopPickerView.empty"_s);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setContentsMargins(PageLayout::marginsOf(Inset::dialog));
    empty_->setWordWrap(true);
    view_ = new PagedListView(
        list_, [this](int index) { return cell(index); }, empty_);
    view_->setObjectName(u"ShopPickerView.list"_s);

    refresh_ = new NavAction(
        {.icon = Glyph::refresh, .onPressed = [this] { launchDetached([this] { return list_->loadData(); }); }});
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
    // The rows are built again: the keyboard stays on the row it was on.
    const int focused = rowOf(QApplication::focusWidget());
    list_->notify();
    focusRow(focused);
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
    row->radio()->installEventFilter(this);
    if (radios_.size() <= index)
        radios_.resize(index + 1);
    radios_[index] = row->radio();
    // Once the row is placed in the window: the focus chain only joins widgets of one window.
    tabOrderLater_.ask(this, [this] { orderTabs(); });
    return new ShopRowFrame(row, row->radio());
}

void ShopPickerView::orderTabs()
{
    // Rows arrive after the bar's buttons were made, so they would come last; Tab reads the
    // title bar, the rows (one stop, whose arrows follow list order), then the confirm button.
    QList<QWidget*> chain = {close_};
    for (const QPointer<QRadioButton>& radio : radios_)
        if (radio && radio->window() == window())
            chain.append(radio);
    chain.append(confirm_->button(0));
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    // Once the first rows are there the picker stands on the chosen shop, so the Enter that
    // follows the sign-in's confirms it; the bar's close button only held the keys meanwhile.
    if (!openedOnChoice_ && !radios_.isEmpty()) {
        openedOnChoice_ = true;
        QWidget* focus = QApplication::focusWidget();
        if (focus == close_ || focus == this) {
            int chosen = 0;
            for (int i = 0; i < int(list_->items.size()) && i < int(radios_.size()); ++i)
                if (list_->items.at(i).ID() == model_.ShopID())
                    chosen = i;
            focusRow(chosen);
        }
    }
}

int ShopPickerView::rowOf(const QObject* radio) const
{
    for (int i = 0; i < radios_.size(); ++i)
        if (radios_[i] == radio)
            return i;
    return -1;
}

void ShopPickerView::focusRow(int index)
{
    if (index >= 0 && index < radios_.size() && radios_[index])
        radios_[index]->setFocus(Qt::TabFocusReason);
}

bool ShopPickerView::eventFilter(QObject* watched, QEvent* event)
{
    const int index = event->type() == QEvent::KeyPress ? rowOf(watched) : -1;
    if (index < 0)
        return QFrame::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The arrows walk the rows as in any single choice (the kit's); Enter takes the row and confirms.
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QFrame::eventFilter(watched, event);
    if (index < list_->items.size())
        select(list_->items.at(index));
    launchDetached([this] { return loginShop(); });
    return true;
}

void ShopPickerView::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    // A focused title-bar or bottom button is pressed by the route; Enter elsewhere confirms.
    if (enter && !(focused && isAncestorOf(focused))) {
        event->accept();
        launchDetached([this] { return loginShop(); });
        return;
    }
    if (event->key() == Qt::Key_Down && !(focused && rowOf(focused) >= 0)) {
        event->accept();
        // Into the list at the chosen row, else at the first.
        int chosen = 0;
        for (int i = 0; i < list_->items.size(); ++i)
            if (list_->items.at(i).ID() == model_.ShopID())
                chosen = i;
        focusRow(chosen);
        return;
    }
    QFrame::keyPressEvent(event);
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
