// The goods line bodies choose their layout from the width they are given and show the line's texts.

#include "features/stock/stock_bill_rows.h"

#include "features/reports/widgets/hi_text.h"
#include "support/language_scope.h"
#include "support/qstring_printer.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString textOf(QWidget* row, const QString& name)
{
    if (auto* hi = row->findChild<SpanText*>(name))
        return hi->text();
    if (auto* l = row->findChild<QLabel*>(name))
        return l->text();
    return u"<none>"_s;
}

// OLDQTY 2.7 must show as 2, so the stock is cut to a whole number and not rounded to 3.
// OLDCOSTPRICE 0.1 must show with two decimals, as 0.10.
const JsonMap kCount{{u"ID"_s, 1},       {u"NAME"_s, u"可乐"_s}, {u"CODE"_s, u"690"_s},    {u"UNITNAME"_s, u"瓶"_s},
                     {u"OLDQTY"_s, 2.7}, {u"NEWQTY"_s, 4},       {u"OLDCOSTPRICE"_s, 0.1}, {u"NEWCOSTPRICE"_s, 3}};

} // namespace

TEST(StockGoodsRows, LayoutFollowsTheWidthGivenToTheBody)
{
    LanguageScope language(S::Kind::Zh);
    // 559 and 560 sit on either side of the switch: 560 is the first width with the wide layout.
    for (const auto& [width, compact] : {std::pair{559, true}, std::pair{560, false}, std::pair{900, false}}) {
        StockCheckGoodsRow row(kCount);
        row.resize(width, 200);
        row.show();
        // Lets the pending resize and layout events run before the row is examined.
        QApplication::processEvents();
        EXPECT_EQ(row.isCompact(), compact) << width;
        EXPECT_EQ(textOf(&row, u"row_stock"_s), u"库存数量:2瓶"_s) << width;
        EXPECT_EQ(textOf(&row, u"row_oldcost"_s), u"库存成本:¥0.10"_s) << width;
    }
}

TEST(StockGoodsRows, TransferRowShowsTheDateOnlyWhenSet)
{
    LanguageScope language(S::Kind::En);
    JsonMap line{{u"ID"_s, 1}, {u"NAME"_s, u"Cola"_s}, {u"SALEQTY"_s, 3}, {u"COSTPRICE"_s, 2.5}};
    {
        StockTransferGoodsRow row(line, u"成本价:"_s);
        row.resize(700, 200);
        row.show();
        QApplication::processEvents();
        EXPECT_EQ(textOf(&row, u"row_qty"_s), u"x3"_s);
        // The label goes in as Chinese text and comes out translated, because the row looks it up
        // in the language table.
        EXPECT_EQ(textOf(&row, u"row_price"_s), u"Cost price:¥2.50"_s);
        EXPECT_EQ(textOf(&row, u"row_date"_s), u"<none>"_s);
    }
    // The date is given as milliseconds since the epoch, made from eight in the morning local
    // time. The row shows the day alone.
    line.insert(u"PRODUCEDATE"_s, QDateTime(QDate(2024, 3, 3), QTime(8, 0)).toMSecsSinceEpoch());
    StockTransferGoodsRow row(line, u"Amount each:"_s);
    // 400 is below the 560 limit, so this row also covers the compact layout.
    row.resize(400, 200);
    row.show();
    QApplication::processEvents();
    EXPECT_TRUE(row.isCompact());
    EXPECT_EQ(textOf(&row, u"row_price"_s), u"Amount each:¥2.50"_s) << "labels unknown to the table pass through";
    EXPECT_EQ(textOf(&row, u"row_date"_s), u"Production date:2024-03-03"_s);
}

TEST(StockBillCell, OnlyACellWithAnActionReactsToTaps)
{
    int taps = 0;
    StockBillCell tappable(new StockCheckGoodsRow(kCount), [&] { ++taps; });
    tappable.resize(600, 120);
    tappable.show();
    // The click lands in the middle of the 600 by 120 cell, on the row inside it, and must still
    // reach the cell's action.
    QTest::mouseClick(&tappable, Qt::LeftButton, {}, QPoint(300, 60));
    EXPECT_EQ(taps, 1);
    // Without an action the same click must leave the counter at 1.
    StockBillCell still(new StockCheckGoodsRow(kCount), nullptr);
    still.resize(600, 120);
    still.show();
    QTest::mouseClick(&still, Qt::LeftButton, {}, QPoint(300, 60));
    EXPECT_EQ(taps, 1);
}
