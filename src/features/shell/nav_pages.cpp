#include "features/shell/nav_pages.h"

#include "features/pos/pay_biz_order_list_page.h"

#include <QHash>

using namespace Qt::StringLiterals;

std::function<AppPage*()> builtNavPage(const QString& target)
{
    // One line per built page; its row in docs/unwired-navigation.md goes when it lands here.
    static const QHash<QString, std::function<AppPage*()>> pages = {
        {u"PayBizOrderListPage"_s, [] { return static_cast<AppPage*>(new PayBizOrderListPage); }},
    };
    return pages.value(target);
}
