/*
 * Checks how the goods banner turns an item identifier and a number of extra pictures into
 * addresses, virtual pages, dots and a timer. The tests call advance() and swipe() themselves, so
 * none of them waits for a tick. Two helpers reduce addresses to picture names, which lets a run
 * of ticks be compared as a plain list.
 */
#include "features/marketing/widgets/goods_image_banner.h"
#include "features/marketing/widgets/marketing_a_logic.h"
#include "features/service/widgets/service_book_service_form.h"

#include "core/platform/server_image.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Takes the last path segment up to its first dot, so an address ending in /57D0.jpg gives 57D0.
QString nameOf(const QString& url)
{
    return url.section(u'/', -1).section(u'.', 0, 0);
}

// The picture names a banner shows tick by tick, starting with the one in view.
QStringList shownOver(GoodsImageBanner& b, int ticks)
{
    QStringList names{nameOf(b.urls().at(b.currentIndex()))};
    for (int i = 0; i < ticks; ++i) {
        b.advance();
        names << nameOf(b.urls().at(b.currentIndex()));
    }
    return names;
}

} // namespace

TEST(GoodsImageBanner, FewerThanTwoPicturesStandStill)
{
    // A negative count behaves like zero: the main picture alone remains.
    for (int count : {0, -3}) {
        SCOPED_TRACE(count);
        MarketingAGoodsBanner b(u"57"_s, count);
        EXPECT_EQ(b.urls().size(), 1);
        EXPECT_EQ(b.pageCount(), 1);
        EXPECT_FALSE(b.showsDots());
        EXPECT_FALSE(b.hasTimer());
        b.advance();
        EXPECT_EQ(b.page(), 0);
    }
}

TEST(GoodsImageBanner, TwoExtraPicturesGoRoundEveryTwoSeconds)
{
    MarketingAGoodsBanner b(u"57"_s, 2);
    EXPECT_TRUE(b.hasTimer());
    EXPECT_TRUE(b.showsDots());
    EXPECT_EQ(b.pageCount(), 300);
    EXPECT_EQ(b.page(), 150) << "the middle of the virtual pages, on the main picture";
    // Three pictures share 300 pages. Page 150 shows picture 150 % 3 = 0, and the four ticks give
    // 1, 2, 0, 1.
    EXPECT_EQ(shownOver(b, 4), (QStringList{u"57"_s, u"57D0"_s, u"57D1"_s, u"57"_s, u"57D0"_s}));
    EXPECT_EQ(GoodsImageBanner::kTickMs, 2000);
}

TEST(GoodsImageBanner, TheLastVirtualPageWrapsInsteadOfStandingStill)
{
    MarketingAGoodsBanner b(u"57"_s, 2);
    // The swipe is held to the last page, 299, which shows picture 2; the next tick must therefore
    // show picture 0.
    b.swipe(1000); // to the last virtual page
    ASSERT_EQ(b.page(), b.pageCount() - 1);
    const int before = b.currentIndex();
    b.advance();
    EXPECT_LT(b.page(), b.pageCount() - 1) << "back in the middle";
    EXPECT_EQ(b.currentIndex(), (before + 1) % 3) << "and still one picture on";
}

TEST(GoodsImageBanner, TheSameItemCarriesOnAndAnotherStartsAgain)
{
    MarketingAGoodsBanner b(u"57"_s, 2);
    b.advance();
    b.setGoods(u"57"_s, 2);
    EXPECT_EQ(b.currentIndex(), 1) << "a rebuild with the same item keeps its place";
    b.setGoods(u"58"_s, 2);
    EXPECT_EQ(b.currentIndex(), 0);
    EXPECT_EQ(nameOf(b.urls().first()), u"58"_s);
    b.setGoods(u"58"_s, 0);
    EXPECT_FALSE(b.hasTimer()) << "only the count changed, and the timer goes with the extra pictures";
}

TEST(GoodsImageBanner, AnEmptyIdentifierIsAnEmptySquareOnlyInTheServiceLook)
{
    MarketingAGoodsBanner marketing(QString(), 2);
    EXPECT_EQ(marketing.urls().size(), 3) << "the marketing banner pages its unnamed addresses";
    EXPECT_TRUE(marketing.hasTimer());
    // The count makes no difference without an identifier.
    for (int count : {0, 2}) {
        ServiceGoodsBanner service(QString(), count);
        EXPECT_TRUE(service.urls().isEmpty());
        EXPECT_EQ(service.pageCount(), 0);
        EXPECT_FALSE(service.hasTimer());
        EXPECT_FALSE(service.showsDots());
    }
}
