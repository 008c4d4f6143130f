#include "features/shell/unwired_pages.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/s.h"
#include "features/shell/unavailable_page.h"

#include <QDebug>

using namespace Qt::StringLiterals;

const QList<UnwiredPage>& unwiredPages()
{
    // Empty while every page a built page opens exists; a page that opens one not built yet adds it here.
    static const QList<UnwiredPage> pages = {};
    return pages;
}

const UnwiredPage* findUnwiredPage(const QString& name)
{
    for (const UnwiredPage& page : unwiredPages())
        if (page.name == name)
            return &page;
    return nullptr;
}

namespace {

AppPage* noticeFor(const UnwiredPage& page)
{
    // The notice reads its title again on a language change, so it keeps the three texts.
    UnavailablePage::Title title = [page](const S& s) { return s.pick(page.zh, page.zhHant, page.en); };
    return new UnavailablePage(u"UnavailablePage"_s, std::move(title), true);
}

// Every page of the table opens by its own name, so the pages that open it need not know it is a
// notice: the real page, once built, registers in its place.
[[maybe_unused]] const bool kRoutes = [] {
    for (const UnwiredPage& page : unwiredPages())
        PageRoutes::add(page.name, [page](const JsonMap&) { return noticeFor(page); });
    return true;
}();

} // namespace

QCoro::Task<PageResultValue> openUnwiredPage(const QString& name, QWidget* context)
{
    const UnwiredPage* page = findUnwiredPage(name);
    if (!page) {
        // A caller names a page missing from the table: a slip to catch in tests, not a crash.
        qWarning().noquote() << "openUnwiredPage: no such page" << name;
        co_return PageResultValue();
    }
    co_return co_await AppNavigator::push(noticeFor(*page), context);
}
