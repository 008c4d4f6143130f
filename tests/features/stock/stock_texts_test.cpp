// The stock reports' number texts, label texts and stale-answer guard.

#include "features/stock/stock_fmt.h"
#include "features/stock/stock_list_generation.h"
#include "features/stock/stock_tone.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

// Feeds fixed inputs to the stock number formatters, the label translator and the generation
// guard, and compares the exact results. The table tests name the current row through
// SCOPED_TRACE, so a failure points at its input. The guard tests work on a StockOtherGen:
// begin(page) hands out a token when a page is asked for, and accept(page, token) either takes the
// answer or throws StockOtherStale. No state is shared between the tests except the current
// language, which a LanguageScope sets where it matters.
TEST(StockOtherFmt, TwoDecimalsAndSixDigitsOfThe32BitValue)
{
    // Values are narrowed to 32 bits before printing, and the rows are chosen where that shows.
    // 0.045 becomes about 0.0450000018 and gives 0.05, while 0.055 becomes about 0.0549999997 and
    // also gives 0.05. Exact ties go to the even digit: 0.125 gives 0.12 and 0.375 gives 0.38.
    // 1234567.89 becomes 1234567.875, hence .88. Null and text without a leading number count as
    // 0, and "7.5kg" counts as 7.5.
    const struct
    {
        Json value;
        const char* f2;
        const char* g;
    } cases[] = {
        {Json(3), "3.00", "3"},
        {Json(0.1), "0.10", "0.1"},
        {Json(12.35), "12.35", "12.35"},
        // Without the 32-bit step the double 0.045 would give 0.04.
        {Json(0.045), "0.05", "0.045"},
        {Json(0.055), "0.05", "0.055"},
        {Json(0.125), "0.12", "0.125"},
        {Json(0.375), "0.38", "0.375"},
        {Json(-2.5), "-2.50", "-2.5"},
        {Json(-0.004), "-0.00", "-0.004"},
        {Json(1234567), "1234567.00", "1.23457e+06"},
        {Json(1234567.89), "1234567.88", "1.23457e+06"},
        {Json(0.00001234), "0.00", "1.234e-05"},
        {Json(10000.15), "10000.15", "10000.2"},
        {Json(12.50), "12.50", "12.5"},
        {Json(), "0.00", "0"},
        {Json(u"abc"_s), "0.00", "0"},
        {Json(u"7.5kg"_s), "7.50", "7.5"},
        {Json(true), "1.00", "1"},
        // Beyond 32 bits, and beyond any figure: the no-figure dash, not "Infinity" or "inf".
        {Json(1e39), "\u2014", "\u2014"},
        {Json(-1e39), "\u2014", "\u2014"},
        {Json(u"Infinity"_s), "\u2014", "\u2014"},
        {Json(std::numeric_limits<qint64>::max()), "\u2014", "\u2014"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.encodeText().toStdString());
        // The dash is stored as UTF-8 bytes in a char literal, so the expected text has to be
        // decoded before the comparison.
        EXPECT_EQ(StockOtherFmt::f2(c.value), QString::fromUtf8(c.f2));
        EXPECT_EQ(StockOtherFmt::g(c.value), QString::fromUtf8(c.g));
    }
}

TEST(StockOtherDisplayText, FixedLabelsFollowTheLanguage)
{
    // The input is the Simplified Chinese text and the other columns are what each language shows.
    // A lone stock cost turns ¥ into the full-width sign in both Chinese forms, but the combined
    // quantity and cost text keeps ¥. A count that is no number reads as 0, and English uses the
    // singular for 1 alone. Text after a known label, such as the contact's name, is not
    // converted, and unknown text comes back unchanged.
    const struct
    {
        const char* in;
        const char* zh;
        const char* hant;
        const char* en;
    } cases[] = {
        {"行号12", "行号 12", "行號 12", "Row 12"},
        {"行号 7", "行号 7", "行號 7", "Row 7"},
        {"行号", "行号", "行號", "Row"},
        {"库存成本¥8.5", "库存成本￥8.5", "庫存成本￥8.5", "Stock cost ¥8.5"},
        {"库存成本￥8.5", "库存成本￥8.5", "庫存成本￥8.5", "Stock cost ¥8.5"},
        {"库存成本:3", "库存成本:3", "庫存成本:3", "Stock cost:3"},
        {"合计数量:5 库存成本¥20", "合计数量:5 库存成本¥20", "合計數量:5 庫存成本¥20",
         "Total quantity:5 · Stock cost ¥20"},
        {"合计数量:5", "合计数量:5", "合計數量:5", "Total quantity:5"},
        {"共有1个商品零库存", "共有1个商品零库存", "共有1個商品零庫存", "1 zero-stock product"},
        {"共有3个商品零库存", "共有3个商品零库存", "共有3個商品零庫存", "3 zero-stock products"},
        {"共有x个商品零库存", "共有0个商品零库存", "共有0個商品零庫存", "0 zero-stock products"},
        {"共有1个商品库存预警", "共有1个商品库存预警", "共有1個商品庫存預警", "1 stock alert"},
        {"共有2个商品库存预警", "共有2个商品库存预警", "共有2個商品庫存預警", "2 stock alerts"},
        {"加载中...", "加载中...", "載入中...", "Loading..."},
        {"原有数量:3", "原有数量:3", "原有數量:3", "Previous quantity:3"},
        {"盈亏数量:-1", "盈亏数量:-1", "盈虧數量:-1", "Profit/loss quantity:-1"},
        {"盘点数量:9", "盘点数量:9", "盤點數量:9", "Counted quantity:9"},
        {"数量:2", "数量:2", "數量:2", "Quantity:2"},
        {"联系人:张三", "联系人:张三", "聯繫人:张三", "Contact:张三"},
        {"无", "无", "無", "None"},
        {"停用", "停用", "停用", "Disabled"},
        {"启用", "启用", "啟用", "Enabled"},
        {"Quantity: 3", "Quantity: 3", "Quantity: 3", "Quantity: 3"},
        {"其它文字", "其它文字", "其它文字", "其它文字"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const QString in = QString::fromUtf8(c.in);
        // The string set is passed in explicitly, so these three checks do not depend on the
        // current language.
        EXPECT_EQ(stockOtherDisplayText(*LanguageScope::setOf(S::Kind::Zh), in), QString::fromUtf8(c.zh));
        EXPECT_EQ(stockOtherDisplayText(*LanguageScope::setOf(S::Kind::ZhHant), in), QString::fromUtf8(c.hant));
        EXPECT_EQ(stockOtherDisplayText(*LanguageScope::setOf(S::Kind::En), in), QString::fromUtf8(c.en));
    }
    // Without a widget the current language decides.
    LanguageScope english(S::Kind::En);
    // The cast gives the null a widget type, which selects the overload that takes a widget.
    EXPECT_EQ(stockOtherDisplayText(static_cast<const QWidget*>(nullptr), u"行号12"_s), u"Row 12"_s);
}

TEST(StockOtherEnums, PrintAsTypeAndValue)
{
    EXPECT_EQ(toString(StockOtherTone::money), u"StockOtherTone.money"_s);
    EXPECT_EQ(toString(StockOtherBarTone::secondary), u"StockOtherBarTone.secondary"_s);
    // This enum prints with a leading underscore that its C++ name does not have, so the text
    // cannot be derived from the type name alone.
    EXPECT_EQ(toString(StockOtherLegacyPrefix::rowNumber), u"_StockOtherLegacyPrefix.rowNumber"_s);
    EXPECT_EQ(toString(StockOtherLegacyPrefix::noValue), u"_StockOtherLegacyPrefix.noValue"_s);
}

namespace {

// A scripted run of one paged list: each step asks for a page or takes an answer.
struct Step
{
    enum Kind { ask, answer } kind;
    // For an answer this is the page handed back to accept, so it has to match the page of the
    // request it answers.
    int page;
    int request; // which request (0-based, in the order asked) this step asks or answers
    // Read for answers only; the ask steps carry false as a filler.
    bool accepted;
};

struct GenCase
{
    const char* name;
    std::vector<Step> steps;
};

} // namespace

TEST(StockOtherGen, AnswersOfOlderRequestsAreDropped)
{
    using K = Step::Kind;
    // The rows pin two different rules. A first page is dropped once a newer generation has been
    // taken, so tokens 1 and 2 answered in order both pass, but 2 then 1 drops the 1. A later page
    // is dropped as soon as a newer refresh has been asked for: in the third row page 2 holds
    // token 1, the refresh raises the generation to 2, and page 2 is refused before the refresh is
    // answered.
    const GenCase cases[] = {
        {"two refreshes answered newest first: the older is dropped",
         {{K::ask, 1, 0, false}, {K::ask, 1, 1, false}, {K::answer, 1, 1, true}, {K::answer, 1, 0, false}}},
        {"two refreshes answered in order: both are taken",
         {{K::ask, 1, 0, false}, {K::ask, 1, 1, false}, {K::answer, 1, 0, true}, {K::answer, 1, 1, true}}},
        {"a load-more answered after a refresh was asked for is dropped",
         {{K::ask, 1, 0, false},
          {K::answer, 1, 0, true},
          {K::ask, 2, 1, false},
          {K::ask, 1, 2, false},
          {K::answer, 2, 1, false},
          {K::answer, 1, 2, true}}},
        {"two load-mores of one generation are both taken",
         {{K::ask, 1, 0, false},
          {K::answer, 1, 0, true},
          {K::ask, 2, 1, false},
          {K::ask, 3, 2, false},
          {K::answer, 3, 2, true},
          {K::answer, 2, 1, true}}},
        {"a first page equal to the highest taken is taken again",
         {{K::ask, 1, 0, false}, {K::answer, 1, 0, true}, {K::answer, 1, 0, true}}},
    };
    for (const GenCase& c : cases) {
        SCOPED_TRACE(c.name);
        StockOtherGen gen;
        // Tokens are kept in the order asked, so Step::request is an index into this list.
        std::vector<int> tokens;
        for (const Step& s : c.steps) {
            if (s.kind == K::ask) {
                tokens.push_back(gen.begin(s.page));
                continue;
            }
            // at() throws on a bad index, so a row that answers a request it never asked fails
            // instead of reading past the end.
            const int token = tokens.at(size_t(s.request));
            if (s.accepted)
                EXPECT_NO_THROW(gen.accept(s.page, token)) << "request " << s.request;
            else
                EXPECT_THROW(gen.accept(s.page, token), StockOtherStale) << "request " << s.request;
        }
    }
    EXPECT_STREQ(StockOtherStale().what(), "stale");
}

// Page 1 raises the generation before its token is returned, and later pages reuse the current
// one. Asking for pages 1, 2, 3 and 1 therefore gives 1, 1, 1 and 2.
TEST(StockOtherGen, OnlyFirstPagesStartAGeneration)
{
    StockOtherGen gen;
    EXPECT_EQ(gen.begin(1), 1);
    EXPECT_EQ(gen.begin(2), 1);
    EXPECT_EQ(gen.begin(3), 1);
    EXPECT_EQ(gen.begin(1), 2);
    EXPECT_EQ(gen.generation(), 2);
}
