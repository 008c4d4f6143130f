/*
 * Turns the stock navigation entries into the icon tiles of a menu hub. sections() pairs the
 * entries with their icon keys through fromEntry() and keeps the result; hubSections() converts
 * that into the hub's own types and adds object names made from the permission codes.
 */
#include "features/stock/stock_page.h"

#include "features/stock/stock_nav_entries.h"

#include <QHash>
#include <stdexcept>

using namespace Qt::StringLiterals;

StockMenuItem StockMenuItem::fromEntry(const NavEntry& entry)
{
    // Looked up by id, since the shown title changes with the language while the icon's name does
    // not. An entry missing here makes sections() throw, so a new navigation row needs a key as
    // well.
    static const QHash<QString, QString> keys = {
        {u"stock.purchase_in"_s, u"采购入库"_s},       {u"stock.purchase_return"_s, u"采购退货"_s},
        {u"stock.transfer"_s, u"库存调拨"_s},          {u"stock.check"_s, u"库存盘点"_s},
        {u"stock.supplier_manage"_s, u"供应商管理"_s}, {u"stock.supplier_check_money"_s, u"供应商对账"_s},
        {u"stock.purchase_stat"_s, u"采购统计"_s},     {u"stock.transfer_stat"_s, u"调拨统计"_s},
        {u"stock.check_stat"_s, u"盘点统计"_s},        {u"stock.goods_stock"_s, u"当前库存"_s},
        {u"stock.no_stock"_s, u"零库存商品"_s},        {u"stock.tips"_s, u"库存预警"_s},
    };
    const auto it = keys.constFind(entry.id);
    if (it == keys.constEnd())
        throw std::logic_error("stock menu entry without an icon key");
    return StockMenuItem{*it, entry};
}

const QList<StockMenuSection>& StockPage::sections()
{
    // Built on the first call and shared afterwards. If building throws, the static stays
    // uninitialised and the next call tries again.
    static const QList<StockMenuSection> list = [] {
        QList<StockMenuSection> out;
        for (const NavSection& section : stockNavSections()) {
            StockMenuSection s;
            s.title = section.title;
            for (const NavEntry& e : section.entries)
                s.items << StockMenuItem::fromEntry(e);
            // Empty when the section has no entries or its first entry has no code.
            s.firstCode = section.entries.isEmpty() ? QString() : section.entries.first().code.value_or(QString());
            out << s;
        }
        return out;
    }();
    return list;
}

namespace {

QList<MenuHubSection> hubSections()
{
    QList<MenuHubSection> out;
    for (const StockMenuSection& s : StockPage::sections()) {
        MenuHubSection hub{u"stock-menu-section-"_s + s.firstCode, s.title, {}};
        for (const StockMenuItem& item : s.items)
            hub.items << MenuHubItem{item.image(), u"stock-menu-entry-"_s + item.entry.code.value_or(QString()),
                                     item.entry};
        out << hub;
    }
    return out;
}

} // namespace

StockPage::StockPage(QWidget* parent)
    : MenuHubPage(navTitle(u"库存管理"_s, u"庫存管理"_s, u"Stock management"_s), hubSections, MenuHubLook{}, parent)
{
    setObjectName(u"StockPage"_s);
}
