#include "core/app/page_routes.h"

#include "core/app/app_navigator.h"
#include "core/ui/nav/app_page.h"

#include <QDebug>
#include <QHash>

namespace {

// A function-local table: features register from static initialisers of other files.
QHash<QString, PageRoutes::Builder>& builders()
{
    static QHash<QString, PageRoutes::Builder> table;
    return table;
}

} // namespace

bool PageRoutes::add(const QString& routeName, Builder builder)
{
    builders().insert(routeName, std::move(builder));
    return true;
}

AppPage* PageRoutes::make(const QString& routeName, const JsonMap& argument)
{
    const auto it = builders().constFind(routeName);
    return it == builders().constEnd() || !*it ? nullptr : (*it)(argument);
}

QCoro::Task<PageResultValue> PageRoutes::open(QString routeName, QWidget* context, JsonMap argument, bool fromContext)
{
    AppPage* page = make(routeName, argument);
    if (!page) {
        // A caller names a page no feature registered: a slip to catch in tests, not a crash.
        qWarning().noquote() << "PageRoutes: no page named" << routeName;
        co_return PageResultValue();
    }
    QCoro::Task<PageResultValue> shown =
        fromContext ? AppNavigator::pushFrom(page, context) : AppNavigator::push(page, context);
    co_return co_await std::move(shown);
}
