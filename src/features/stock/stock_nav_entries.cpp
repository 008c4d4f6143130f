/*
 * Keeps the stock menu in three fixed tables and turns them into titled sections.
 */
#include "features/stock/stock_nav_entries.h"

using namespace Qt::StringLiterals;

QList<NavSection> stockNavSections()
{
    // A row holds the id, the permission code, the title in simplified Chinese, traditional
    // Chinese and English, and the page name. The id also needs an icon key in
    // StockMenuItem::fromEntry(), which throws for an unknown one. Order matters too: the first
    // row's code names the hub's card, here "stock-menu-section-21004050101", so another row in
    // front renames it.
    static const NavRow warehouse[] = {
        {u"stock.purchase_in", u"21004050101", u"采购入库", u"採購入庫", u"Purchase receipt", u"PurInStockPage"},
        {u"stock.purchase_return", u"21004050102", u"采购退货", u"採購退貨", u"Purchase returns", u"PurOutStockPage"},
        {u"stock.transfer", u"21004050103", u"库存调拨", u"庫存調撥", u"Stock transfer", u"StockTransferPage"},
        {u"stock.check", u"21004050104", u"库存盘点", u"庫存盤點", u"Stock check", u"StockCheckPage"},
    };
    static const NavRow supplier[] = {
        {u"stock.supplier_manage", u"21004050201", u"供应商管理", u"供應商管理", u"Supplier management",
         u"SupplierPage"},
        {u"stock.supplier_check_money", u"21004050202", u"供应商对账", u"供應商對帳", u"Supplier reconciliation",
         u"SupplierCheckMoneyPage"},
    };
    static const NavRow analysis[] = {
        {u"stock.purchase_stat", u"21004050301", u"采购统计", u"採購統計", u"Purchase statistics", u"CGTJReportPage"},
        {u"stock.transfer_stat", u"21004050302", u"调拨统计", u"調撥統計", u"Transfer statistics", u"DBTJReportPage"},
        {u"stock.check_stat", u"21004050303", u"盘点统计", u"盤點統計", u"Stock check statistics", u"PDTJReportPage"},
        {u"stock.goods_stock", u"21004050304", u"当前库存", u"當前庫存", u"Current stock", u"GoodsStockPage"},
        {u"stock.no_stock", u"21004050305", u"零库存商品", u"零庫存商品", u"Zero-stock products", u"NoStockGoodsPage"},
        {u"stock.tips", u"21004050306", u"库存预警", u"庫存預警", u"Stock alerts", u"StockTipsPage"},
    };
    // The tables are static but the sections are assembled anew, so a caller that wants one
    // lasting list keeps it itself, as StockPage::sections() does.
    return {
        NavSection{navEntriesOf(warehouse), u"stock.warehouse"_s,
                   navTitle(u"仓储管理"_s, u"倉儲管理"_s, u"Warehouse management"_s)},
        NavSection{navEntriesOf(supplier), u"stock.supplier"_s,
                   navTitle(u"供应商管理"_s, u"供應商管理"_s, u"Supplier management"_s)},
        NavSection{navEntriesOf(analysis), u"stock.analysis"_s,
                   navTitle(u"库存分析"_s, u"庫存分析"_s, u"Stock analysis"_s)},
    };
}
