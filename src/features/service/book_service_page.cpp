/*
 * Manages the services customers can book: a list that opens an item for change or deletion, a
 * form that publishes a new one, and a picker that hands the chosen item back to its caller.
 * Window width decides whether a page opens beside the list, as a dialog or in full. The form
 * pages share a pattern: the view edits the page's form object, saving checks it, and the
 * parameters are built from its fields before sending. Publishing goes through RecordWrite, while
 * change and deletion share one send-and-close step. Both lists load again when their page
 * appears.
 */
#include "features/service/book_service_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/ui/adaptive/adaptive_page_pane.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/record_write.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_text.h"
#include "features/goods/goods_list_parts.h"
#include "features/service/service_requests.h"

#include <QPointer>
#include <QResizeEvent>

using namespace Qt::StringLiterals;
using namespace PageLayout;

namespace {

// The least room, in Qt's device-independent pixels, at which the publish button carries its text.
constexpr int kFabTextWidth = 320;

QString publishText()
{
    return L10n::text(u"发布预约项目"_s, u"發布預約項目"_s, u"Publish bookable service"_s);
}

// Shared by the list page and the picker. The owner frees the controller as its QObject parent,
// and both pages also dispose of it in their destructors.
PagedListController<BookServiceModel>* newList(QObject* owner)
{
    auto* list = new PagedListController<BookServiceModel>(
        [](int page) { return ServiceRequests::bookServices(page); },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list->setParent(owner);
    return list;
}

// The publish button: its text beside the icon where there is room, else the icon alone.
class PublishButton : public PaintedButton
{
public:
    explicit PublishButton(std::function<void()> onPress)
        : PaintedButton(publishText(),
                        PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }))
    {
        setObjectName(u"book-service-publish"_s);
        setToolTip(publishText());
        // Set apart from the visible text, because fit can empty that text and the icon alone
        // would leave the button without a name.
        setAccessibleName(publishText());
        connect(this, &QPushButton::clicked, this, [onPress] { onPress(); });
        setIcon(UiGlyphs::icon(Glyph::add, AppTheme::of(this).scheme.onPrimary, 20));
    }
    void fit(int room)
    {
        // Both conditions must hold: 400 of room at text scale 1 shows the text, while 300 of
        // room, or a scale of exactly 1.5, leaves the icon alone.
        const bool extended = room >= kFabTextWidth && UiText::scale() < 1.5;
        setText(extended ? publishText() : QString());
    }
    bool extended() const { return !text().isEmpty(); }
};

// Any other failure than the server's refusal is told by its text; the page stays usable.
void tellFailure(std::exception_ptr error)
{
    Hud::message(errorText(error, L10n::text(u"操作失败"_s, u"操作失敗"_s, u"The operation failed"_s)));
}

void orderFocus(const QList<QWidget*>& chain)
{
    // Links neighbours in pairs, so A, B, C gives A to B and then B to C. A chain of one widget or
    // none sets nothing.
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

// Both the new and the changed item refuse a price of zero: the price row shows why, in view.
bool bookServiceRefusesZeroPrice(ServiceBookServiceForm& form, ServiceBookServiceFormView* view)
{
    // Returns true when the caller must stop. A price that is not zero passes without touching the
    // form or the view.
    if (!form.priceIsZero())
        return false;
    const QString text =
        L10n::text(u"预约价格不能为零"_s, u"預約價格不能為零"_s, u"The appointment price cannot be zero."_s);
    // The order matters: the error is stored in the form, refresh lets the view take it up, and
    // only then is the row brought into view in its final shape.
    form.priceError = text;
    view->refresh();
    PageBody::reveal(view->priceRow());
    Hud::toast(text);
    return true;
}

} // namespace

// ---- the list -------------------------------------------------------------------------------------

BookServicePage::BookServicePage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"BookServicePage"_s);
    // Must exist before setupContent, whose list builder hands it to the view and to the refresh
    // binding.
    list_ = newList(this);
    setupContent();
}

BookServicePage::~BookServicePage()
{
    list_->dispose();
}

void BookServicePage::setupContent()
{
    ListDetailLayout::Options o;
    o.paneMode = true;
    // Items are matched by identifier, so a fresh copy from a reload still counts as the one that
    // is open.
    o.itemIdentity = [](const QVariant& item) { return QVariant(item.value<BookServiceModel>().BILLID()); };
    o.detailPageBuilder = [](const QVariant& item) -> AppPage* {
        return new EditBookServicePage(item.value<BookServiceModel>());
    };
    // Holds the page weakly, since the close callback may come when the page itself is going away.
    o.onDetailClosed = [self = QPointer<BookServicePage>(this)](const PageResultValue&) {
        if (self)
            self->detailOpen_ = false;
    };
    o.listBuilder = [this](ListDetailLayout*) -> QWidget* {
        auto* view = new PagedListView(
            list_, [this](int index) { return cell(index); },
            new EmptyView(QString(), L10n::text(u"暂无数据"_s, u"暫無資料"_s, u"No data available"_s)));
        view->setObjectName(u"book-service-list"_s);
        bindPagedListRefresh(this, list_);
        auto* fab = new PublishButton([this] { add(); });
        fab_ = fab;
        NavScaffoldOptions s;
        s.title = L10n::text(u"预约服务项目"_s, u"預約服務項目"_s, u"Bookable services"_s);
        s.body = view;
        s.floatingButton = fab;
        return new NavScaffold(s);
    };
    layout_ = new ListDetailLayout(o);
    // The rows redraw when the selection moves, so the opened item is marked.
    bindListDetailItems(layout_, list_);
    column({part(layout_, 1)}, Gap::none, Inset::none, this);
}

QWidget* BookServicePage::cell(int index)
{
    const BookServiceModel item = list_->items.at(index);
    // The member gets its value only after the ListDetailLayout constructor has returned; a row
    // built before that sees no layout and counts as not selected.
    const QVariant chosen = layout_ ? layout_->selectedItem() : QVariant();
    const bool wide = WindowClass::of(this) >= WindowClass::expanded;
    // The mark needs a wide window, because only there is the opened item shown beside the list.
    // Identifiers are compared, not whole models.
    const bool selected = wide && chosen.isValid() && chosen.value<BookServiceModel>().BILLID() == item.BILLID();
    QPointer<BookServicePage> self = this;
    auto* row = new ServiceBookServiceCell(
        item,
        [self, item] {
            // Opening is queued until the click has been handled: it can rebuild the rows, and
            // deleting this row inside its own handler would leave the handler running on a
            // destroyed widget. The page is checked again when the queued call runs.
            if (self)
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, item] {
                        if (self)
                            self->open(item);
                    },
                    Qt::QueuedConnection);
        },
        selected);
    // The rows stand apart by a card gap; the last leaves room under it for the publish button.
    auto* box = column({row}, Gap::none);
    box->layout()->setContentsMargins(inset(Gap::section, Gap::tight, this));
    return box;
}

// Three cases by width: from expanded up the item is selected in the detail pane, a compact window
// gets a full page, and the sizes between get a dialog.
void BookServicePage::open(const BookServiceModel& item)
{
    const WindowClass wc = WindowClass::of(this);
    if (wc >= WindowClass::expanded) {
        detailOpen_ = true;
        layout_->select(QVariant::fromValue(item));
        return;
    }
    [[maybe_unused]] auto shown =
        AppNavigator::pushAdaptive(new EditBookServicePage(item),
                                   wc == WindowClass::compact ? PresentKind::full : PresentKind::dialog, true, this);
}

void BookServicePage::add()
{
    const WindowClass wc = WindowClass::of(this);
    if (wc < WindowClass::expanded) {
        [[maybe_unused]] auto shown = AppNavigator::pushAdaptive(
            new AddBookServicePage, wc == WindowClass::compact ? PresentKind::full : PresentKind::dialog, true, this);
        return;
    }
    // Beside an open detail the list does not reappear when the publish pane closes: reload it then.
    const bool reloadOnClose = detailOpen_;
    // The flag above is read before this push, so it tells whether a detail was open at the press,
    // whatever happens to that detail while the pane is shown.
    std::shared_ptr<AdaptivePagePaneHandle> pane = AppNavigator::pushAdaptivePane(new AddBookServicePage);
    launchDetached([self = QPointer<BookServicePage>(this), pane, reloadOnClose]() -> QCoro::Task<void> {
        co_await pane->closed();
        if (self && reloadOnClose)
            co_await self->list_->loadData();
    });
}

void BookServicePage::resizeEvent(QResizeEvent* event)
{
    // The base class handles the resize first; the button is fitted afterwards.
    AppPage::resizeEvent(event);
    // The room is that of the list column when two columns show, not of the page: a page of 1200
    // with a list of 300 gets the icon alone. The cast holds because setupContent stores a
    // PublishButton here.
    if (fab_)
        static_cast<PublishButton*>(fab_)->fit(layout_->isWide() ? int(layout_->listWidth()) : width());
}

void BookServicePage::viewWillAppear()
{
    // The constructor starts no load itself; reloading on appearance also picks up what was
    // changed on a page shown above this one.
    list_->reload();
}

// ---- publish --------------------------------------------------------------------------------------

AddBookServicePage::AddBookServicePage(QWidget* parent) : AppPage(parent), form_(ServiceBookServiceForm::add())
{
    setObjectName(u"AddBookServicePage"_s);
    // The view works on form_ through this pointer, so save reads the entered values from the form
    // and must call refresh after setting an error there.
    view_ = new ServiceBookServiceFormView(&form_, [] {});
    view_->setObjectName(u"service-book-service-form"_s);
    bar_ = BottomButtonBar::single(
        L10n::text(u"确认发布"_s, u"確認發布"_s, u"Confirm and publish"_s), [this] { return save(); },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"book-service-publish-bar"_s);
    auto* body = PageBody::scrolling(view_, AppTheme::of(this).components.wideBodyWidth);
    body->setObjectName(u"service-book-service-form-list"_s);
    NavScaffoldOptions s;
    s.title = publishText();
    s.body = body;
    s.bottomBar = bar_;
    NavScaffold::mount(this, s);
    // Done after mounting, because Qt links the tab order only between widgets of the same window,
    // and mounting is what brings the form under this page.
    orderFocus(view_->focusChain());
}

QCoro::Task<void> AddBookServicePage::save()
{
    // Guards calls that do not come through the bar's button, such as a second direct call while a
    // save is running.
    if (saving_)
        co_return;
    // An identifier of blanks only counts as none. This check comes before the price, so a form
    // failing both shows the missing service first.
    if (form_.goodsId.trimmed().isEmpty()) {
        const QString text =
            L10n::text(u"请选择预约商品"_s, u"請選擇預約商品"_s, u"Please select a service to book."_s);
        form_.goodsError = text;
        view_->refresh();
        PageBody::reveal(view_->goodsRow());
        Hud::toast(text);
        co_return;
    }
    if (bookServiceRefusesZeroPrice(form_, view_))
        co_return;
    const JsonMap params = ServiceRequests::publishBookServiceParams(form_.fields(), ServiceRequests::shopId());
    QPointer<AddBookServicePage> self = this;
    // busyOn is given both the flag and the bar, so the check at the top of save and the button
    // follow the same write.
    RecordWrite::Request write{
        .code = ServiceRequests::kPublishBookServiceCode,
        .params = params,
        .busy = RecordWrite::busyOn(saving_, bar_),
        .doneText = L10n::text(u"发布成功"_s, u"發布成功"_s, u"Service published."_s),
    };
    try {
        co_await RecordWrite::submit(this, std::move(write));
    } catch (...) {
        // The failure ends here as a message; the form is not reset, so the entered values are
        // still there for another try.
        tellFailure(std::current_exception());
    }
}

// ---- change or delete -----------------------------------------------------------------------------

EditBookServicePage::EditBookServicePage(BookServiceModel item, QWidget* parent)
    : AppPage(parent), item_(std::move(item)), form_(ServiceBookServiceForm::edit(item_))
{
    // form_ is built from item_, not from the parameter, which has been moved from by then. This
    // relies on item_ being declared before form_ in the class.
    setObjectName(u"EditBookServicePage"_s);
    view_ = new ServiceBookServiceFormView(&form_, [] {});
    view_->setObjectName(u"service-book-service-form"_s);
    auto* body = PageBody::scrolling(view_, AppTheme::of(this).components.wideBodyWidth);
    body->setObjectName(u"service-book-service-form-list"_s);
    NavScaffoldOptions s;
    s.title = L10n::text(u"预约项目详情"_s, u"預約項目詳情"_s, u"Bookable service details"_s);
    s.body = body;
    // Without its identifier the item can be neither changed nor deleted.
    if (!item_.BILLID().isEmpty()) {
        bar_ = BottomButtonBar::pair([this] { return remove(); }, [this] { return save(); });
        bar_->setObjectName(u"book-service-edit-bar"_s);
        s.bottomBar = bar_;
    }
    NavScaffold::mount(this, s);
    orderFocus(view_->focusChain());
}

void EditBookServicePage::setBusy(bool busy)
{
    busy_ = busy;
    // There is no bar for an item without an identifier. The flag is kept as well, since save and
    // remove check it and not the buttons.
    if (bar_) {
        bar_->setButtonEnabled(0, !busy);
        bar_->setButtonEnabled(1, !busy);
    }
}

QCoro::Task<void> EditBookServicePage::save()
{
    if (busy_ || item_.BILLID().isEmpty())
        co_return;
    if (bookServiceRefusesZeroPrice(form_, view_))
        co_return;
    const JsonMap params = ServiceRequests::changeBookServiceParams(form_.fields(), item_.BILLID());
    // Set only after the checks, so a refused price leaves the buttons usable. From here
    // sendAndClose is responsible for releasing them.
    setBusy(true);
    co_await sendAndClose(ServiceRequests::kChangeBookServiceCode, params,
                          L10n::text(u"修改成功"_s, u"修改成功"_s, u"Changes saved."_s));
}

QCoro::Task<void> EditBookServicePage::remove()
{
    if (busy_ || item_.BILLID().isEmpty())
        co_return;
    QPointer<EditBookServicePage> self = this;
    // Asking holds the bar too: a second press meanwhile would ask again.
    setBusy(true);
    const bool confirmed = co_await Dialogs::ask(L10n::text(
        u"您是否要删除这个预约项目?"_s, u"您是否要刪除這個預約項目？"_s, u"Delete this bookable service?"_s));
    // The page may have been closed while the question was open; then nothing is deleted.
    if (!self)
        co_return;
    if (!confirmed) {
        setBusy(false);
        co_return;
    }
    // The busy state is still held from the question, so no moment opens between the answer and
    // the sending in which another action could start.
    const JsonMap params = ServiceRequests::deleteBookServiceParams(item_.BILLID());
    co_await sendAndClose(ServiceRequests::kDeleteBookServiceCode, params,
                          L10n::text(u"已经删除"_s, u"已經刪除"_s, u"Service deleted."_s));
}

// The last step of both change and deletion. Callers set the busy state first; a failure releases
// it and keeps the page open, while success keeps it until the page is popped, so nothing can be
// sent twice. The arguments are taken by value because they must outlast the caller's expressions
// across the wait.
QCoro::Task<void> EditBookServicePage::sendAndClose(QString code, JsonMap params, QString doneText)
{
    QPointer<EditBookServicePage> self = this;
    try {
        co_await ServiceRequests::send(std::move(code), std::move(params));
    } catch (const ApiException& e) {
        // A refusal is told in the words the exception carries, and even when the page is gone;
        // only releasing the buttons needs the page. This handler must stand before the general
        // one, which would otherwise take it.
        Hud::message(e.message());
        if (self)
            self->setBusy(false);
        co_return;
    } catch (...) {
        tellFailure(std::current_exception());
        if (self)
            self->setBusy(false);
        co_return;
    }
    // With the page already gone there is nothing to pop, and the done text is left out too.
    if (!self)
        co_return;
    Hud::loading(doneText);
    AppNavigator::pop(self);
}

// ---- the picker -----------------------------------------------------------------------------------

ChooseBookServicePage::ChooseBookServicePage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"ChooseBookServicePage"_s);
    list_ = newList(this);
    QPointer<ChooseBookServicePage> self = this;
    auto* view = new PagedListView(list_, [this, self](int index) -> QWidget* {
        const BookServiceModel item = list_->items.at(index);
        auto* row = new ServiceBookServiceCell(
            item,
            [self, item] {
                // Queued as in the list page: popping may destroy the page and this row while the
                // row's click is still being handled. The chosen item travels back as the page's
                // result.
                if (self)
                    QMetaObject::invokeMethod(
                        self.data(), [self, item] { AppNavigator::pop(self, QVariant::fromValue(item)); },
                        Qt::QueuedConnection);
            },
            false);
        auto* box = column({row}, Gap::none);
        box->layout()->setContentsMargins(inset(Gap::none, Gap::tight, this));
        return box;
    });
    view->setObjectName(u"choose-book-service-list"_s);
    bindPagedListRefresh(this, list_);
    auto* bar = BottomButtonBar::single(
        publishText(),
        [self]() -> QCoro::Task<void> {
            if (self) [[maybe_unused]]
                auto shown = AppNavigator::pushAdaptive(new AddBookServicePage, PresentKind::dialog, true, self);
            // Ends without waiting for the publish page, so the button's task is finished while
            // that page is still open.
            co_return;
        },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar->setObjectName(u"choose-book-service-publish"_s);
    NavScaffoldOptions s;
    s.title = L10n::text(u"选择预约服务项目"_s, u"選擇預約服務項目"_s, u"Select a bookable service"_s);
    s.body = new PageBody(view, 960);
    s.bottomBar = bar;
    NavScaffold::mount(this, s);
}

ChooseBookServicePage::~ChooseBookServicePage()
{
    list_->dispose();
}

void ChooseBookServicePage::viewWillAppear()
{
    // Loads on every appearance, so a service published from the bar can be chosen once the picker
    // appears again.
    list_->reload();
}
