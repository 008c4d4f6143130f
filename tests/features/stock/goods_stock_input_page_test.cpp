// The stock journal of one goods item: the request of each tab, the lines of each kind of
// movement, the date text, and the shops the preset tabs keep after a custom filter.

#include "features/stock/goods_stock_input_page.h"

#include "core/app/app_navigator.h"
#include "core/report/report_query.h"
#include "core/report/report_tab.h"
#include "core/session/session.h"
#include "core/utils/completion.h"
#include "features/common/filter_date_shop_page.h"
#include "shared/models/login_model.h"
#include "shared/models/shop_model.h"
#include "support/language_scope.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Records every report request and answers it at once with the rows the test set.
struct AnsweredReports
{
    struct Call
    {
        QString code;
        JsonMap params;
    };
    // Calls are kept in the order they were sent, so last() is the newest request. The list only
    // grows until a test clears it, which matters because open() waits for it to be non-empty.
    QList<Call> calls;
    // Read at the moment a request arrives, so a test must fill it before it opens the page. Left
    // empty, it makes the answer a page of no rows with a total of 0.
    QList<JsonMap> rows;

    // The sender is process-wide and the lambda keeps this object's address. The destructor
    // therefore sets an empty sender, or the next report request would call into a destroyed
    // object.
    AnsweredReports()
    {
        setReportSender([this](const QString& code, const JsonMap& params) -> QCoro::Task<Json> {
            // A deep copy freezes the parameters as they were when sent; without it a later change
            // to the sender's map would rewrite the record that the tests compare.
            calls.append({code, params.deepCopy()});
            JsonList list;
            for (const JsonMap& r : rows)
                list.append(Json(r.deepCopy()));
            // The same page comes back whatever PN was asked for: page 1 of size 20, with the
            // total taken from the rows. Three rows thus count as the complete list, and no second
            // page is announced.
            JsonMap page{{u"PN"_s, qint64(1)},
                         {u"PageNumber"_s, qint64(1)},
                         {u"PageSize"_s, qint64(20)},
                         {u"TotalNumber"_s, qint64(rows.size())},
                         {u"DataArr"_s, Json(list)}};
            co_return Json(JsonMap{{u"PageData"_s, Json(page)}});
        });
    }
    ~AnsweredReports() { setReportSender({}); }
};

GoodsModel cola()
{
    return GoodsModel(JsonMap{{u"ID"_s, u"9001G001"_s}, {u"NAME"_s, u"可乐"_s}});
}

// Builds a journal row that passes for any kind of movement. A null type leaves the BILLTYPE key
// out altogether instead of storing null, which is how the tests make a row without a type.
JsonMap movement(const Json& billType, std::initializer_list<JsonMap::Entry> extra = {})
{
    JsonMap m{{u"RN"_s, qint64(1)},
              {u"BILLNO"_s, u"CG001"_s},
              {u"BILLTYPENAME"_s, u"采购入库"_s},
              {u"USERNAME"_s, u"admin"_s},
              {u"BILLDATE"_s, qint64(1700000000000)}};
    if (!billType.isNull())
        m.insert(u"BILLTYPE"_s, billType);
    for (const auto& e : extra)
        m.insert(e.first, e.second);
    return m;
}

// Keeps only the texts of a line and drops each item's role and highlight, so an expected line can
// be written as a plain string list. The amounts' highlights are checked separately.
QStringList lineTexts(const GoodsStockInputText::Line& line)
{
    QStringList out;
    for (const auto& item : line)
        out << item.text;
    return out;
}

class GoodsStockInputPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixed clock keeps the ranges of the preset tabs independent of the day the test
        // runs. Its value is a thousand times the millisecond stamp used as BILLDATE, so both name
        // the same instant.
        ReportQuery::setClock([] { return 1'700'000'000'000'000LL; });
        // The login has a shop of its own, 900101. A page opened with an empty shop list must
        // still send an empty list and not fall back on this shop.
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}}), u"sid"_s);
        nav.setRoot(u"GoodsStockInfoPage"_s);
    }
    void TearDown() override { ReportQuery::setClock({}); }

    // Returns once the first request has been recorded. It has a return value, so it can use only
    // EXPECT, not ASSERT: after a timeout the test goes on, and a caller that reads calls.last()
    // has to assert first that there is one. Calls left from an earlier page would end the wait at
    // once.
    GoodsStockInputPage* open(const QString& shops)
    {
        auto* page = new GoodsStockInputPage(cola(), shops);
        AppNavigator::push(page);
        NavHarness::settle();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !held.calls.isEmpty(); }, 5000)) << "the page asked for nothing";
        return page;
    }

    // Members are built from here down and destroyed in reverse: the language is set before the
    // window exists, and the report sender is removed before the window goes.
    LanguageScope zh{S::Kind::Zh};
    NavHarness nav{QSize(500, 900)};
    AnsweredReports held;
};

} // namespace

TEST_F(GoodsStockInputPageTest, TheRequestCarriesRangeGoodsAndShopsInOrder)
{
    // The query is built by hand and no page is opened. The end lies 86400000 ms, one day, after
    // the start, and the shop list is already quoted and joined, so it must come through
    // unchanged.
    const ReportQuery q(1, QDateTime::fromMSecsSinceEpoch(1700000000000), QDateTime::fromMSecsSinceEpoch(1700086400000),
                        u"'900101','900102'"_s, 0, {});
    const ReportRequest r = GoodsStockInputPage::request(q, cola());
    EXPECT_EQ(r.code, u"21002030292"_s);
    // Comparing the key list checks the order of the keys as well as their presence.
    EXPECT_EQ(r.params.keys(), (QStringList{u"BeginDate"_s, u"EndDate"_s, u"GoodsID"_s, u"Shops"_s}));
    EXPECT_EQ(r.params.value(u"BeginDate"_s).intValue(), 1700000000000);
    EXPECT_EQ(r.params.value(u"EndDate"_s).intValue(), 1700086400000);
    EXPECT_EQ(r.params.value(u"GoodsID"_s).stringValue(), u"9001G001"_s);
    EXPECT_EQ(r.params.value(u"Shops"_s).stringValue(), u"'900101','900102'"_s);
    // Without an ID the key goes; empty shops stay as they are.
    const ReportQuery none(1, q.begin(), q.end(), QString(), 0, {});
    const ReportRequest bare = GoodsStockInputPage::request(none, GoodsModel(JsonMap{}));
    EXPECT_EQ(bare.params.keys(), (QStringList{u"BeginDate"_s, u"EndDate"_s, u"Shops"_s}));
    // The text value alone could not tell an empty string from a JSON null, so the type is checked
    // too.
    EXPECT_TRUE(bare.params.value(u"Shops"_s).isString());
}

TEST_F(GoodsStockInputPageTest, EachKindOfMovementHasItsOwnLines)
{
    const auto s = LanguageScope::setOf(S::Kind::Zh);
    const struct
    {
        const char* name;
        Json billType;
        // One inner list for each line of the row, its items from left to right. An empty outer
        // list means that the kind shows no detail lines.
        QList<QStringList> lines;
    } cases[] = {
        {"sale", Json(qint64(0)), {{u"门店:一店"_s}, {u"数量:2.00"_s, u"库存成本:¥15.5"_s}}},
        {"no type reads as 0", Json(), {{u"门店:一店"_s}, {u"数量:2.00"_s, u"库存成本:¥15.5"_s}}},
        {"return", Json(qint64(5)), {{u"门店:一店"_s}, {u"数量:2.00"_s, u"库存成本:¥15.5"_s}}},
        {"transfer", Json(qint64(3)), {{u"调出:一店"_s, u"调入:二店"_s}, {u"数量:2.00"_s, u"库存成本:¥15.5"_s}}},
        {"count",
         Json(qint64(4)),
         {{u"门店:一店"_s}, {u"库存数量:8.00"_s, u"库存成本:¥12"_s}, {u"盘点数量:6.50"_s, u"盘点成本:¥9.75"_s}}},
        {"count sent as text",
         Json(u"4"_s),
         {{u"门店:一店"_s}, {u"库存数量:8.00"_s, u"库存成本:¥12"_s}, {u"盘点数量:6.50"_s, u"盘点成本:¥9.75"_s}}},
        {"unknown", Json(qint64(7)), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row carries the fields of all kinds at once, with different values: 15.5 is the
        // plain cost, 12 the old and 9.75 the new one. A kind that reads the wrong field therefore
        // shows a wrong text instead of an empty one.
        const GoodsStockInputModel row(movement(c.billType,
                                                {{u"SHOPNAME"_s, u"一店"_s},
                                                 {u"OUTSHOPNAME"_s, u"一店"_s},
                                                 {u"INSHOPNAME"_s, u"二店"_s},
                                                 {u"QTY"_s, qint64(2)},
                                                 {u"PRICETEXT"_s, u"15.5"_s},
                                                 {u"OLDQTY"_s, qint64(8)},
                                                 {u"NEWQTY"_s, 6.5},
                                                 {u"OLDCOSTPRICETEXT"_s, u"12"_s},
                                                 {u"NEWCOSTPRICETEXT"_s, u"9.75"_s}}));
        const QList<GoodsStockInputText::Line> lines = GoodsStockInputText::detailLines(row, *s);
        QList<QStringList> texts;
        for (const auto& line : lines)
            texts << lineTexts(line);
        EXPECT_EQ(texts, c.lines);
        // Every amount highlights its part from the currency sign on.
        for (const auto& line : lines)
            for (const auto& item : line)
                if (item.role == GoodsStockInputText::Role::amount) {
                    // Both checks together pin the highlight: for 库存成本:¥15.5 it has to be ¥15.5,
                    // without the label.
                    EXPECT_TRUE(item.text.endsWith(item.highlight)) << item.text.toStdString();
                    EXPECT_TRUE(item.highlight.startsWith(u"¥"_s));
                }
    }
    // Absent amounts and names are empty after their labels; absent quantities read 0.00.
    const auto en = LanguageScope::setOf(S::Kind::En);
    const auto bare = GoodsStockInputText::detailLines(GoodsStockInputModel(movement(Json(qint64(1)))), *en);
    ASSERT_EQ(bare.size(), 2);
    EXPECT_EQ(lineTexts(bare.at(0)), QStringList{u"Store: "_s});
    EXPECT_EQ(lineTexts(bare.at(1)), (QStringList{u"Quantity: 0.00"_s, u"Stock cost: ¥"_s}));
}

TEST_F(GoodsStockInputPageTest, TheDateIsEmptyWithoutOneAndLocalOtherwise)
{
    const auto s = LanguageScope::setOf(S::Kind::Zh);
    EXPECT_EQ(GoodsStockInputText::dateTime(Json(), *s), QString());
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0);
    // Zero is a real time, not a missing one. The expected text is formatted from the same local
    // time, so the test holds in whatever time zone it runs.
    EXPECT_EQ(GoodsStockInputText::dateTime(Json(qint64(0)), *s),
              epoch.toString(u"yyyy-MM-dd"_s) + u" "_s + epoch.toString(u"HH:mm:ss"_s));
}

TEST_F(GoodsStockInputPageTest, PresetTabsSendTheGivenShopsUntilAFilterChoosesOthers)
{
    held.rows = {movement(Json(qint64(3)), {{u"OUTSHOPNAME"_s, u"一店"_s}, {u"INSHOPNAME"_s, u"二店"_s}}),
                 movement(Json(qint64(4))), movement(Json(qint64(7)))};
    GoodsStockInputPage* page = open(QString());
    // open() only records a failed wait, so this assertion has to stop the test before last()
    // reads an empty list.
    ASSERT_FALSE(held.calls.isEmpty());
    EXPECT_EQ(held.calls.last().code, u"21002030292"_s);
    EXPECT_EQ(held.calls.last().params.value(u"Shops"_s).stringValue(), QString()) << "opened from the goods detail";
    EXPECT_EQ(held.calls.last().params.value(u"GoodsID"_s).stringValue(), u"9001G001"_s);
    // The page number is added on the way out; the keys that request() builds itself do not
    // include PN.
    EXPECT_TRUE(held.calls.last().params.contains(u"PN"_s));
    page->selectTab(2);
    NavHarness::settle();
    EXPECT_EQ(held.calls.last().params.value(u"Shops"_s).stringValue(), QString());
    // The transfer row shows its two shops, the count row its three detail lines, the unknown none.
    QStringList shown;
    // Labels are searched through the whole page, hidden ones too, so only those visible within
    // the page may count as shown.
    for (QLabel* l : page->findChildren<QLabel*>())
        if (l->isVisibleTo(page))
            shown << l->text();
    EXPECT_TRUE(shown.contains(u"调出:一店"_s)) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(u"调入:二店"_s));
    saveShot(nav.window->grab(), u"goods-stock-input-compact"_s);

    ShopModel a, b;
    a.setID(u"3"_s);
    b.setID(u"7"_s);
    // The filter page takes its shops from the session, so they have to be chosen before the
    // filter opens. IDs 3 and 7 then arrive in the request as '3','7', each quoted and joined by a
    // comma.
    Session::instance().setChosenShops({a, b});
    // This tab opens the filter page first; the request with the new shops is expected only after
    // the filter is confirmed.
    page->selectTab(4);
    NavHarness::settle();
    FilterDateShopPage* filter = nav.window->findChild<FilterDateShopPage*>();
    ASSERT_NE(filter, nullptr);
    filter->confirm();
    NavHarness::settle();
    EXPECT_EQ(held.calls.last().params.value(u"Shops"_s).stringValue(), u"'3','7'"_s);

    page->selectTab(2);
    NavHarness::settle();
    EXPECT_EQ(held.calls.last().params.value(u"Shops"_s).stringValue(), u"'3','7'"_s)
        << "the seven-day tab keeps the filter's shops";
}

TEST_F(GoodsStockInputPageTest, AnEmptyTabSaysSoInBothLayouts)
{
    for (const QSize size : {QSize(500, 900), QSize(1000, 900)}) {
        SCOPED_TRACE(size.width());
        nav.resize(size);
        // Without this the second pass would find the first pass's calls: open() would return
        // before its own page had asked, and first() would read the older request.
        held.calls.clear();
        GoodsStockInputPage* page = open(u"'900101'"_s);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Several labels may carry this name, so the wait ends as soon as one of them is
                // visible in the page.
                for (QLabel* l : page->findChildren<QLabel*>(u"stock-input-no-data"_s))
                    if (l->isVisibleTo(page))
                        return true;
                return false;
            },
            5000));
        EXPECT_EQ(held.calls.first().params.value(u"Shops"_s).stringValue(), u"'900101'"_s);
        // Popping the page lets the second width start from the root again rather than from a
        // stack of two journals.
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}
