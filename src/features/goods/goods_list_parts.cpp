/*
 * Builds the shared pieces of the goods list pages and ties them to one paged controller. A
 * search, a scanned code or a type choice is stored first and then starts a reload, so that the
 * page's fetch function can read the stored values back through the accessors. The layout helpers
 * only put widgets together.
 */
#include "features/goods/goods_list_parts.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "shared/widgets/goods_type_sidebar.h"

#include <QBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

GoodsPagedList::GoodsPagedList(QWidget* page, Fetch fetch) : page_(page)
{
    QPointer<QWidget> self = page;
    list_ = new PagedListController<GoodsModel>(std::move(fetch), [self](std::exception_ptr error) {
        if (self)
            Hud::message(PagedListNotifier::errorText(error));
    });
    list_->setParent(page);
}

// The page destroys its members before QObject deletes the page's children, so list_, a child of
// the page, still exists here.
GoodsPagedList::~GoodsPagedList()
{
    list_->dispose();
}

void GoodsPagedList::setFilter(const QString& text)
{
    filter_ = text;
    reload();
}

void GoodsPagedList::setTypeId(const QString& typeId)
{
    typeId_ = typeId;
    reload();
}

void GoodsPagedList::reload()
{
    list_->reload();
}

LegacySearchBar* GoodsPagedList::searchBar(const QString& objectName, GoodsCodeScan scan)
{
    auto* bar = new LegacySearchBar(
        {.hint = L10n::text(u"请输入商品编码或名称"_s, u"請輸入商品編碼或名稱"_s, u"Enter product code or name"_s),
         .onSearch = [this](const QString& text) { setFilter(text); },
         .onScan =
             [this, scan] {
                 // The coroutine reads its captures again after the scan, so the closure has to
                 // live until it ends. The captured QPointer turns null with the page, and this is
                 // used only after that test.
                 launchDetached([this, scan, page = page_]() -> QCoro::Task<void> {
                     const std::optional<QString> code = co_await scan(page);
                     // The list lives as long as its page.
                     if (!page || !code)
                         co_return;
                     setFilter(*code);
                 });
             }});
    bar->setObjectName(objectName);
    return bar;
}

QWidget* goodsSidebarBody(GoodsTypeSidebar* sidebar, QWidget* list, bool across)
{
    auto* body = new QWidget;
    auto* row = new QBoxLayout(across ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(sidebar);
    row->addWidget(list, 1);
    return body;
}

GoodsEmptyView goodsEmptyView(const QString& title, const QString& message, const QString& name,
                              std::function<void()> onAdd)
{
    GoodsEmptyView out;
    out.view = new EmptyView(title, message);
    out.view->setObjectName(name);
    out.message = out.view->findChild<QLabel*>(u"emptyMessage"_s);
    // The cast holds only while EmptyView lays itself out with a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(out.view->layout());
    column->insertWidget(1, AppImages::image(u"g商品"_s, ImageOptions{.width = 120, .height = 120}), 0,
                         Qt::AlignHCenter);
    out.add = new PaintedButton(
        L10n::text(u"点击添加"_s, u"點擊新增"_s, u"Tap to add"_s),
        PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.secondaryContainer; }),
        out.view);
    out.add->setObjectName(name + u"-add"_s);
    out.add->setMinimumSize(64, 48);
    QObject::connect(out.add, &QPushButton::clicked, out.view, [onAdd] { onAdd(); });
    // Both inserts go before the last item. With 4 items the gap goes in at 3, making 5, and the
    // button then at 4, which leaves the old last item at the end.
    column->insertSpacing(column->count() - 1, PageLayout::spacingOf(Gap::section, out.view));
    column->insertWidget(column->count() - 1, out.add, 0, Qt::AlignHCenter);
    return out;
}
