// Every number field of the stock line editors refuses a text it cannot take whole, says why, and
// the line handed back carries the value the field still shows.

#include "features/stock/purchase/pur_goods_editor.h"
#include "features/stock/stock_check_goods_page.h"
#include "features/stock/stock_transfer_goods_page.h"

#include "core/model/j.h"
#include "stock_line_editor_harness.h"
#include "support/hostile_numbers.h"
#include "support/qstring_printer.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Puts each hostile text through the listed number fields of the stock line editors. A fresh
// editor is presented as a dialog for each text, the text is pasted, the field and its refusal are
// read, and Confirm closes the dialog. The outcome lands in base class members that present()
// resets, so confirmed() speaks for the latest present().
class StockNumberFieldsTest : public StockLineEditorTest
{
protected:
    StockNumberFieldsTest() : StockLineEditorTest(u"StockBillEditor"_s) {}
};

// Quantity 7 and price 2 differ, so a field bound to the wrong key gives itself away in its
// starting text.
GoodsModel line(const QString& qtyKey, const QString& priceKey)
{
    return GoodsModel(JsonMap{{u"ID"_s, u"G1"_s}, {u"NAME"_s, u"雪碧"_s}, {qtyKey, 7.0}, {priceKey, 2.0}});
}

} // namespace

TEST_F(StockNumberFieldsTest, HostileNumbersAreRefusedWholeAndTheShownValueIsHandedBack)
{
    const struct
    {
        const char* editor;
        std::function<AppPage*(const GoodsModel&)> make;
        QString field, ok, qtyKey, priceKey, key;
        bool negative = true;
    } fields[] = {
        {"purchase quantity", [](const GoodsModel& g) { return new PurInGoodsPage(g); }, u"purGoods.qty"_s,
         u"purGoods.ok"_s, u"SALEQTY"_s, u"PURPRICE"_s, u"SALEQTY"_s},
        {"purchase price", [](const GoodsModel& g) { return new PurOutGoodsPage(g); }, u"purGoods.price"_s,
         u"purGoods.ok"_s, u"SALEQTY"_s, u"PURPRICE"_s, u"PURPRICE"_s, false},
        {"counted quantity", [](const GoodsModel& g) { return new CheckStockGoodsPage(g); }, u"stock_goods_qty"_s,
         u"stock_goods_ok"_s, u"NEWQTY"_s, u"NEWCOSTPRICE"_s, u"NEWQTY"_s},
        {"counted cost", [](const GoodsModel& g) { return new CheckStockGoodsPage(g); }, u"stock_goods_cost"_s,
         u"stock_goods_ok"_s, u"NEWQTY"_s, u"NEWCOSTPRICE"_s, u"NEWCOSTPRICE"_s},
        {"transfer quantity", [](const GoodsModel& g) { return new TransferGoodsPage(g); }, u"stock_goods_qty"_s,
         u"stock_goods_ok"_s, u"SALEQTY"_s, u"COSTPRICE"_s, u"SALEQTY"_s},
        {"transfer cost", [](const GoodsModel& g) { return new TransferGoodsPage(g); }, u"stock_goods_cost"_s,
         u"stock_goods_ok"_s, u"SALEQTY"_s, u"COSTPRICE"_s, u"COSTPRICE"_s},
    };
    for (const auto& f : fields) {
        // Two decimals and only as many digits as a 32-bit float gives back; signed except a
        // purchase or return price.
        const NumberRule rule{5, 2, f.negative};
        for (const HostileNumber& c : hostileNumbers()) {
            SCOPED_TRACE(std::string(f.editor) + ": " + c.name);
            AppPage* page = present(f.make(line(f.qtyKey, f.priceKey)));
            auto* field = page->findChild<AppTextField*>(f.field);
            ASSERT_NE(field, nullptr);
            const QString start = field->text();
            // key names the value this field edits: for the purchase price it is PURPRICE, not the
            // quantity key, so 2.0 must appear as 2.00.
            EXPECT_EQ(start, f.key == f.qtyKey ? u"7.00"_s : u"2.00"_s);
            pasteInto(field, c.text);
            const QString message = hostileMessage(rule, c);
            // An empty message means the text was accepted and stays as pasted; otherwise the
            // field goes back to its starting text.
            const QString shown = message.isEmpty() ? c.text : start;
            EXPECT_EQ(field->text(), shown);
            EXPECT_EQ(shownRefusal(field), message);
            click(page, f.ok);
            const auto copy = confirmed();
            // confirmed() is empty when the dialog closed without handing back a goods line, so
            // this must hold before copy is dereferenced.
            ASSERT_TRUE(copy);
            // After a refusal in a quantity field this expects 7.0, read from the restored 7.00.
            EXPECT_EQ(J::dbl(copy->raw(f.key)), shown.toDouble());
        }
    }
}
