// The member-tag picker: the shop's tags as radio rows, one tap chooses and closes.

#include "features/vip/vip_flag_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/utils/detached_task.h"
#include "features/vip/vip_requests.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The controller gets two callbacks, one that fetches and one that shows a failed fetch as a
// message. Nothing is loaded here: the first request comes from viewWillAppear.
VipFlagPage::VipFlagPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"VipFlagPage"_s);
    list_ = new PagedListController<VipFlagModel>(
        [](int page) -> QCoro::Task<PageResult<VipFlagModel>> {
            QCoro::Task<PageResult<VipFlagModel>> fetching = VipRequests::vipFlags(page);
            PageResult<VipFlagModel> result = co_await std::move(fetching);
            // One answer holds every tag: the list must not offer a next page.
            result.pageData = PageData(JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}});
            co_return result;
        },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    setupContent();
}

VipFlagPage::~VipFlagPage()
{
    // The controller is a child of the page and is deleted only by the base destructor, so it is
    // shut down here while it and the view are both still whole.
    list_->dispose();
}

void VipFlagPage::setupContent()
{
    auto* empty = new EmptyView;
    // The view asks cell for a row by index and shows the empty view when needed; that one is
    // hidden first, so it does not appear as a window of its own while it has no parent.
    view_ = new PagedListView(
        list_, [this](int index) { return cell(index); }, empty);
    empty->hide();
    empty->setParent(view_);
    view_->setObjectName(u"vip-flag-list"_s);
    bindPagedListRefresh(this, list_);

    auto* refresh = new NavAction({.icon = Glyph::refresh,
                                   .tooltip = L10n::text(u"刷新"_s, u"重新整理"_s, u"Refresh"_s),
                                   .onPressed = [this] { reload(); }});
    refresh->setObjectName(u"vip-flag-refresh"_s);

    NavScaffoldOptions o;
    o.title = L10n::text(u"选择会员标识"_s, u"選擇會員標識"_s, u"Select member tag"_s);
    o.body = view_;
    o.actions = {refresh};
    NavScaffold::mount(this, o);
}

// Loads afresh each time the page is about to appear, so tags changed elsewhere show up.
void VipFlagPage::viewWillAppear()
{
    reload();
}

void VipFlagPage::reload()
{
    list_->reload();
}

QWidget* VipFlagPage::cell(int index)
{
    // A copy, because the row's callback may run after a reload has replaced the items. The index
    // must lie within the current items.
    const VipFlagModel flag = list_->items.at(index);
    QPointer<VipFlagPage> self = this;
    // The row picks in a later turn already, so the pop may take the row with it.
    auto* row = new FormChoiceRow(flag.VIPFLAG(), {.selected = false, .onPick = [self, flag] {
                                                       if (self)
                                                           AppNavigator::pop(self, QVariant::fromValue(flag));
                                                   }});
    row->setObjectName(u"vip-flag-row-"_s + QString::number(index));
    row->titleView()->setWordWrap(true);
    return row;
}

void VipFlagPage::keyPressEvent(QKeyEvent* event)
{
    // The four arrows walk the rows in reading order; a text field keeps its own arrows.
    QWidget* focused = focusWidget();
    // With no focused widget both casts give null, so the arrows move the focus.
    const bool inText = qobject_cast<QLineEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused);
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Right:
        // When the focus cannot move, the key goes on to AppPage, as do other keys and arrows
        // typed in a text field.
        if (!inText && focusNextPrevChild(true))
            return;
        break;
    case Qt::Key_Up:
    case Qt::Key_Left:
        if (!inText && focusNextPrevChild(false))
            return;
        break;
    default:
        break;
    }
    AppPage::keyPressEvent(event);
}
