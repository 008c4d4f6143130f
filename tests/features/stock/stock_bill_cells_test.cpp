// Texts of the stock bill lines and the watcher that reports one end per edit.

#include "features/stock/stock_bill_cells.h"

#include "support/language_scope.h"
#include "support/qstring_printer.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

// Whole doubles lose their decimal point, true reads as 1 and a missing value gives empty text.
TEST(StockBillText, ServerValuesAsShownOnALine)
{
    const struct
    {
        Json value;
        QString text;
    } cases[] = {
        {Json(), QString()},  {Json(5.0), u"5"_s},        {Json(5.25), u"5.25"_s},
        {Json(true), u"1"_s}, {Json(u"abc"_s), u"abc"_s}, {Json(12), u"12"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stockStr(c.value), c.text) << c.value.encodeText().toStdString();

    EXPECT_EQ(stockDateStr(std::nullopt), QString());
    // The first and the last second of a day must both show that same day.
    for (const QTime time : {QTime(0, 0), QTime(23, 59, 59)})
        EXPECT_EQ(stockDateStr(QDateTime(QDate(2024, 3, 3), time)), u"2024-03-03"_s);
}

// Translation looks up the whole label, and one it does not know comes back unchanged. Colons vary
// by case: Chinese turns the plain colon of 零售价 into a full-width one, while the Traditional form
// of 库存数量 keeps the plain one.
TEST(StockBillText, LabelsFollowTheLanguageAndUnknownOnesPassThrough)
{
    const struct
    {
        S::Kind kind;
        QString label;
        QString shown;
    } cases[] = {
        {S::Kind::En, u"删除商品"_s, u"Delete item"_s},        {S::Kind::En, u"Remove product"_s, u"Remove product"_s},
        {S::Kind::En, u"盘点成本金额:"_s, u"Counted cost:"_s}, {S::Kind::Zh, u"零售价:"_s, u"零售价："_s},
        {S::Kind::ZhHant, u"库存数量:"_s, u"庫存數量:"_s},     {S::Kind::ZhHant, u"进货价："_s, u"進貨價："_s},
    };
    for (const auto& c : cases) {
        LanguageScope language(c.kind);
        EXPECT_EQ(StockBillText::localizedPrefix(c.label), c.shown) << c.label.toStdString();
    }
}

// The width limit is exclusive and the text scale limit inclusive: 560 is already wide enough, and
// a scale of 1.5 forces the compact row even at 900.
TEST(StockBillText, CompactBelow560OrAtLargeText)
{
    EXPECT_TRUE(StockBillText::useCompactRow(559, 1.0));
    EXPECT_FALSE(StockBillText::useCompactRow(560, 1.0));
    EXPECT_FALSE(StockBillText::useCompactRow(900, 1.49));
    EXPECT_TRUE(StockBillText::useCompactRow(900, 1.5));
}

// An edit runs from gaining the focus to losing it or to commit(), whichever comes first, and ends
// once.
TEST(StockEndEditing, ReportsOneEndPerEdit)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    auto* other = new QLineEdit;
    layout->addWidget(field);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    // Focus reaches a field only in the active window, so without this wait the focus steps below
    // would time out.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // The window gives its first field the focus; the watch starts elsewhere.
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }, 5000));
    int ends = 0;
    StockEndEditing watcher(field, [&] { ++ends; });
    watcher.commit();
    EXPECT_EQ(ends, 0) << "no edit without focus";

    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }, 5000));
    EXPECT_EQ(ends, 1) << "leaving the field ends the edit";

    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
    // commit() reports the end at once and also takes the focus away. The focus loss it causes
    // must not count again, so the total is 2 and not 3.
    watcher.commit();
    EXPECT_EQ(ends, 2);
    EXPECT_FALSE(field->hasFocus());
    other->setFocus();
    // Delivers pending focus events before the count is read, so a late second report would show
    // up.
    QApplication::processEvents();
    EXPECT_EQ(ends, 2) << "the focus loss after a commit reports nothing more";

    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
    // Disposed while the field still has the focus; the loss that follows would otherwise have
    // been a third end.
    watcher.dispose();
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }, 5000));
    EXPECT_EQ(ends, 2) << "a disposed watcher stays silent";
}

// Quantities are cut toward zero: 2.7 gives 2, and -3.9 gives -3 rather than -4. Numeric text is
// accepted as well.
TEST(StockBillText, LineTextsTruncateQuantitiesAndRoundMoneyThroughSingles)
{
    LanguageScope language(S::Kind::Zh);
    const JsonMap count{{u"OLDQTY"_s, 2.7}, {u"NEWQTY"_s, u"-3.9"_s}, {u"UNITNAME"_s, u"瓶"_s}};
    EXPECT_EQ(StockBillText::checkStockLine(count), u"库存数量:2瓶"_s);
    EXPECT_EQ(StockBillText::checkCountedLine(count), u"盘点数量:-3瓶"_s);
    EXPECT_EQ(StockBillText::checkStockLine({}), u"库存数量:0"_s) << "a missing quantity and unit";
    EXPECT_EQ(StockBillText::transferQtyLine({{u"SALEQTY"_s, 5.5}}), u"x5"_s);

    const struct
    {
        Json value;
        QString text;
    } money[] = {
        {Json(0.1), u"成本价:¥0.10"_s},
        {Json(), u"成本价:¥0.00"_s},
        // 2.675 as a single is 2.67499995...: two decimals give 2.67.
        {Json(2.675), u"成本价:¥2.67"_s},
    };
    for (const auto& m : money)
        EXPECT_EQ(StockBillText::moneyText(u"成本价:"_s, m.value), m.text) << m.value.encodeText().toStdString();

    // Without a date there is no line at all, rather than a label with nothing behind it.
    EXPECT_FALSE(StockBillText::produceDateLine({{u"PRODUCEDATE"_s, Json()}}));
    // Half past eleven at night, local time: in a zone behind UTC the same moment is already the
    // next day in UTC, so the line has to use the local date.
    const qint64 ms = QDateTime(QDate(2024, 3, 3), QTime(23, 30)).toMSecsSinceEpoch();
    EXPECT_EQ(StockBillText::produceDateLine({{u"PRODUCEDATE"_s, ms}}),
              std::optional<QString>(u"生产日期:2024-03-03"_s));

    // Labels switch language, while the unit from the data and the currency sign stay as they are.
    LanguageScope english(S::Kind::En);
    EXPECT_EQ(StockBillText::checkStockLine(count), u"Stock qty:2瓶"_s);
    EXPECT_EQ(StockBillText::moneyText(u"金额:"_s, Json(3)), u"Amount:¥3.00"_s);
}
