// The dashboard's building blocks in both looks: card margins and headings, metric tiles, the
// share bar and the identity card; pictures of them in three languages when TESSARO_SHOTS is set.
#include "fake_dashboard_time.h"
#include "language_scope.h"
#include "look_scope.h"
#include "shots.h"

#include "core/net/api_exception.h"
#include "core/session/session.h"
#include "core/ui/adaptive/dashboard_card_scope.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/stat_tile.h"
#include "core/ui/text/ui_text.h"
#include "features/dashboard/dashboard_card.h"
#include "features/dashboard/dashboard_identity_card.h"
#include "features/dashboard/dashboard_load_failure.h"
#include "features/dashboard/dashboard_metric_tile.h"
#include "shared/models/login_model.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Replaces the session's login with one built from these four fields. An empty string stands for a
// field the user does not have, as the identity card test does with the company.
void signIn(const QString& company, const QString& shop, const QString& userName, const QString& userCode = u"007"_s)
{
    Session::instance().beginLogin(
        LoginModel(JsonMap{
            {u"CompanyName"_s, company}, {u"ShopName"_s, shop}, {u"UserName"_s, userName}, {u"UserCode"_s, userCode}}),
        u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
}

// The session and the text scale are global and no scope object restores them here, so they are
// reset after each test. A scale left at 1.5 would change the widths that later tests expect.
class DashboardBlocksTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        Session::instance().clear();
        UiText::setScale(1);
    }
};

QString styleTag(UiStyle style)
{
    return style == UiStyle::classic ? u"classic"_s : u"modern"_s;
}

} // namespace

TEST_F(DashboardBlocksTest, TheIdentityFallsBackToTheUserCodeAndKeepsWholeCharacters)
{
    const auto identity = [](const JsonMap& m) { return DashboardIdentityCard::identityOf(LoginModel(m)); };
    // The company loses the spaces around it. A user name of spaces alone counts as missing, so
    // the trimmed user code takes its place.
    const auto blanks =
        identity({{u"CompanyName"_s, u" 演示 "_s}, {u"UserName"_s, u"   "_s}, {u"UserCode"_s, u" 007 "_s}});
    EXPECT_EQ(blanks.merchant, u"演示"_s);
    EXPECT_EQ(blanks.user, u"007"_s);
    // A number in the login data is read as its text rather than dropped.
    EXPECT_EQ(identity({{u"UserName"_s, 42}}).user, u"42"_s);
    EXPECT_TRUE(identity({}).isEmpty());
    // "𠀋" lies outside the basic plane: two UTF-16 units, one character.
    EXPECT_EQ(DashboardIdentityCard::avatarText(u"𠀋記商行"_s), u"𠀋"_s);
    EXPECT_EQ(DashboardIdentityCard::avatarText(u"演示"_s), u"演"_s);
    EXPECT_EQ(DashboardIdentityCard::avatarText(QString()), QString());
}

TEST_F(DashboardBlocksTest, TheTextScaleMovesTheIdentityThresholds)
{
    using A = DashboardIdentityCard::Arrangement;
    // The base widths are 560 and 240, multiplied by the text scale: 560 × 1.3 = 728 and 240 × 1.3
    // = 312. A scale below 1 does not shrink them, so 0.8 still gives 560 and 240.
    EXPECT_DOUBLE_EQ(DashboardIdentityCard::rowMinWidth(1.3), 728);
    EXPECT_DOUBLE_EQ(DashboardIdentityCard::sideBySideMinWidth(1.3), 312);
    EXPECT_DOUBLE_EQ(DashboardIdentityCard::rowMinWidth(0.8), 560);
    EXPECT_DOUBLE_EQ(DashboardIdentityCard::sideBySideMinWidth(0.8), 240);
    // Each threshold belongs to the wider arrangement: 728 is already a row while 727 is not, and
    // 311 falls just short of 312 and is stacked. The last line passes 1 instead of 2 as its final
    // argument and gets the single arrangement, although 300 is above 240.
    EXPECT_EQ(DashboardIdentityCard::arrangementFor(727, 1.3, 2), A::sideBySide);
    EXPECT_EQ(DashboardIdentityCard::arrangementFor(728, 1.3, 2), A::row);
    EXPECT_EQ(DashboardIdentityCard::arrangementFor(311, 1.3, 2), A::stacked);
    EXPECT_EQ(DashboardIdentityCard::arrangementFor(300, 1, 1), A::single);
}

TEST_F(DashboardBlocksTest, TheIdentityCardFollowsTheSessionAndTakesNoSpaceWithNobody)
{
    LookScope modern(UiStyle::modern);
    QWidget host;
    host.resize(1000, 400);
    auto* card = new DashboardIdentityCard(&host);
    host.show();
    // With nobody signed in the card limits its own maximum size to nothing, so a layout gives it
    // no room.
    EXPECT_EQ(card->maximumSize(), QSize(0, 0));

    // Only a shop and a user, wide: the row opens with the shop, one separator before the user.
    signIn(QString(), u"中山路店"_s, u"王小明"_s);
    // Qt clamps resize() to the maximum size, so this takes effect only because signing in has
    // lifted the limit of zero.
    card->resize(900, 120);
    EXPECT_EQ(card->arrangement(), DashboardIdentityCard::Arrangement::row);
    EXPECT_EQ(card->findChildren<QFrame*>(u"dashboard-identity-separator"_s).size(), 1);
    EXPECT_EQ(card->findChild<QWidget*>(u"dashboard-identity-merchant"_s), nullptr);
    ASSERT_NE(card->findChild<QWidget*>(u"dashboard-identity-user"_s), nullptr);
    EXPECT_EQ(card->findChild<QWidget*>(u"dashboard-identity-user"_s)->accessibleDescription(), u"王小明"_s);

    // The card stays alive across the second login and rebuilds itself. With the merchant added
    // there are three parts and so two separators.
    signIn(u"演示便利店"_s, u"中山路店"_s, u"王小明"_s);
    card->resize(900, 120);
    EXPECT_EQ(card->findChildren<QFrame*>(u"dashboard-identity-separator"_s).size(), 2);
    // At scale 1 a width of 400 lies between 240 and 560, which gives the side by side
    // arrangement.
    card->resize(400, 200);
    EXPECT_EQ(card->arrangement(), DashboardIdentityCard::Arrangement::sideBySide);
    // A horizontal divider between the header and the details.
    EXPECT_EQ(card->findChildren<QFrame*>(u"dashboard-identity-separator"_s).size(), 1);
    Session::instance().clear();
    EXPECT_EQ(card->maximumSize(), QSize(0, 0));
}

TEST_F(DashboardBlocksTest, AMoneyTileIsSpokenAsAnAmount)
{
    LanguageScope zh(S::Kind::Zh);
    // The spoken amount drops the currency sign, the thousands comma and the trailing zero, and
    // ends in the unit: ¥1,234.50 becomes 1234.5 元. A line break parts it from the label.
    const DashboardMetricTile::Options money{.label = u"销售额"_s, .value = u"¥1,234.50"_s, .isMoney = true};
    EXPECT_EQ(DashboardMetricTile::spokenText(money, L10n::current()), u"销售额\n1234.5 元"_s);
    // A hidden amount is heard as hidden, not as "0 元", and shows no currency sign.
    const DashboardMetricTile::Options hidden{.label = u"支出"_s, .value = u"***"_s, .isMoney = true};
    EXPECT_EQ(DashboardMetricTile::spokenText(hidden, L10n::current()), u"支出\n***"_s);
    {
        // The inner StatTile exists only in the modern look, so the look has to be set before the
        // tile is built and its options are read.
        LookScope modern(UiStyle::modern);
        DashboardMetricTile tile(hidden);
        EXPECT_FALSE(StatTile::showsCurrencyPrefix(tile.statTile()->options()));
    }
    for (const UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        DashboardMetricTile tile(money);
        EXPECT_EQ(tile.accessibleName(), u"销售额\n1234.5 元"_s);
        EXPECT_EQ(tile.statTile() != nullptr, style == UiStyle::modern);
    }
}

TEST_F(DashboardBlocksTest, ModernTilesTakeTheirToneAndNestedOnesNoAccent)
{
    LookScope modern(UiStyle::modern);
    QWidget host;
    DashboardMetricTile toned({.label = u"A"_s, .value = u"12"_s, .tone = 1}, &host);
    // The same theme derivation for tone 1 gives the expected colour, so the test follows the
    // palette instead of fixing a value.
    const AppTheme statistic = brandStatisticTheme(AppTheme::of(&host), 1);
    ASSERT_NE(toned.statTile(), nullptr);
    EXPECT_EQ(toned.statTile()->options().valueColor, statistic.scheme.primary);
    EXPECT_TRUE(toned.statTile()->options().gradient);
    // Carries the same tone as the tile above, so the missing gradient and the unset value colour
    // come from nesting alone.
    DashboardMetricTile nested({.label = u"A"_s, .value = u"12"_s, .nested = true, .tone = 1}, &host);
    EXPECT_FALSE(nested.statTile()->options().gradient);
    EXPECT_FALSE(nested.statTile()->options().valueColor);
    EXPECT_TRUE(nested.statTile()->options().transparent);
    EXPECT_DOUBLE_EQ(metricColumnWidth(&host, false), 140);
    UiText::setScale(1.5);
    // Both the flag and the text scale differ from the call above, so 222 is not simply 140 × 1.5,
    // which would be 210.
    EXPECT_DOUBLE_EQ(metricColumnWidth(&host, true), 222);
}

TEST_F(DashboardBlocksTest, CardsTakeTheScopesMarginInTheModernLookOnly)
{
    {
        LookScope modern(UiStyle::modern);
        QWidget list;
        auto* column = new QVBoxLayout(&list);
        auto* free = new DashboardCard({.title = u"概览"_s}, new QLabel(u"x"_s), &list);
        column->addWidget(free);
        EXPECT_EQ(free->outerMargin(), QMargins(4, 4, 4, 4));
        // wrap() sets the margin for the cards built under the returned widget. The card inside
        // takes 0, while the one outside any scope keeps 4 on each side.
        QWidget* scoped = DashboardCardScope::wrap(new QWidget, 0);
        auto* inside = new DashboardCard({.title = u"会员"_s}, new QLabel(u"y"_s), scoped);
        EXPECT_EQ(inside->outerMargin(), QMargins(0, 0, 0, 0));
        auto* nested = new DashboardCard({.title = u"内"_s, .nested = true}, new QLabel(u"z"_s), &list);
        ASSERT_NE(nested->titleLabel(), nullptr);
        EXPECT_NE(nested->titleLabel()->palette().color(QPalette::WindowText), AppTheme::of(&list).scheme.onSurface);
        // The wrapper has no parent, so the test deletes it, and the card built inside goes with
        // it as its child.
        delete scoped;
    }
    LookScope classic(UiStyle::classic);
    // The scope asks for 8, yet the classic card reports zero margins: the scope's value counts in
    // the modern look only.
    QWidget* scoped = DashboardCardScope::wrap(new QWidget, 8);
    auto* card = new DashboardCard({.title = u"概览"_s}, new QLabel(u"x"_s), scoped);
    EXPECT_EQ(card->outerMargin(), QMargins());
    EXPECT_EQ(card->findChildren<QWidget*>(u"DashboardCard.band"_s).size(), 1);
    delete scoped;
}

// Pictures of the failure card (general, counting down, over), the four kinds of metric tile and
// the identity card, in three languages and both looks.
TEST_F(DashboardBlocksTest, Pictures)
{
    // Created before the failure cards, so that their countdowns run on this clock and the test
    // can move it forward without waiting.
    FakeDashboardTime time;
    signIn(u"演示便利店"_s, u"演示便利店 · 中山路店"_s, u"王小明"_s);
    for (const UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (const S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            LanguageScope language(kind);
            const QString suffix = styleTag(style) + u'-' + QString::number(int(kind));
            // The page lives on the stack and becomes the parent of the widgets in its layouts, so
            // each round's cards are destroyed with it before the next look or language is set.
            QWidget page;
            page.resize(1000, 900);
            auto* column = new QVBoxLayout(&page);
            column->addWidget(new DashboardIdentityCard);
            auto* tiles = new QHBoxLayout;
            tiles->addWidget(new DashboardMetricTile({.label = L10n::text(u"销售额"_s, u"銷售額"_s, u"Sales"_s),
                                                      .value = u"1234.50"_s,
                                                      .isMoney = true,
                                                      .tone = 0}));
            tiles->addWidget(new DashboardMetricTile(
                {.label = L10n::text(u"新增会员"_s, u"新增會員"_s, u"New members"_s), .value = u"3"_s, .tone = 1}));
            tiles->addWidget(new DashboardMetricTile({.label = L10n::text(u"支出"_s, u"支出"_s, u"Expenses"_s),
                                                      .value = u"***"_s,
                                                      .isMoney = true,
                                                      .tone = 2}));
            tiles->addWidget(new DashboardMetricTile(
                {.label = L10n::text(u"平均消费"_s, u"平均消費"_s, u"Average"_s), .value = u"—"_s, .tone = 3}));
            column->addLayout(tiles);
            auto* bars = new QHBoxLayout;
            bars->addWidget(new DashboardShareBar(0.62, false));
            bars->addWidget(new DashboardShareBar(0.3, true));
            column->addLayout(bars);
            // The identity card as a narrow pane shows it: header over the two details.
            auto* narrow = new DashboardIdentityCard;
            narrow->setFixedWidth(420);
            column->addWidget(narrow);
            const auto general = std::make_exception_ptr(ApiException(u"服务器异常"_s));
            column->addWidget(new DashboardLoadFailure({.failure = general, .onRetry = [] {}}));
            // The number after the colon is the countdown's starting value in seconds; normalizing
            // turns the plain exception into a failure the card can count down.
            const auto limit =
                normalizeDashboardFailure(std::make_exception_ptr(ApiException(u"DASHBOARD_RATE_LIMIT:20"_s)));
            auto* counting = new DashboardLoadFailure({.failure = limit, .onRetry = [] {}});
            column->addWidget(counting);
            // Starts at one second, so the single step below brings this card to its end while the
            // other is still counting.
            const auto shortLimit =
                normalizeDashboardFailure(std::make_exception_ptr(ApiException(u"DASHBOARD_RATE_LIMIT:1"_s)));
            auto* over = new DashboardLoadFailure({.failure = shortLimit, .onRetry = [] {}});
            column->addWidget(over);
            column->addStretch(1);
            // Both cards have to exist before the clock moves. One second takes the first from 20
            // to 19 and the second from 1 to 0, which enables its retry button again.
            time.advance(1s);
            page.show();
            // Lets the pending layout and paint events run, so the grab shows the finished page.
            QApplication::processEvents();
            EXPECT_TRUE(counting->message().contains(u"19"_s));
            EXPECT_TRUE(over->retryEnabled());
            saveShot(page.grab(), u"dashboard-blocks-"_s + suffix);
        }
    }
}

// The bar fills its share of the width, clamped to the whole, in the error colour for a negative amount.
TEST_F(DashboardBlocksTest, TheShareBarFillsItsClampedShare)
{
    LookScope classic(UiStyle::classic);
    // Paints a bar 200 wide at its own preferred height, outside any layout, so a share converts
    // directly into a position in the picture.
    const auto paint = [](double share, bool negative) {
        DashboardShareBar bar(share, negative);
        bar.resize(200, bar.sizeHint().height());
        return bar.grab().toImage();
    };
    // Serves only to look up the theme that a widget gets under the current look.
    QWidget probe;
    const ColorScheme& s = AppTheme::of(&probe).scheme;
    const QImage half = paint(0.5, false);
    const int y = half.height() / 2;
    // A share of 0.5 ends the fill at 100 of 200, so the samples at 50 and 150 lie well to either
    // side of the edge.
    EXPECT_EQ(half.pixelColor(half.width() / 4, y).rgb(), s.primary.rgb());
    EXPECT_NE(half.pixelColor(half.width() * 3 / 4, y).rgb(), s.primary.rgb());
    // 7 is clamped to 1: even two pixels from the right end the bar has the error colour, which
    // the negative flag selects.
    const QImage over = paint(7, true);
    EXPECT_EQ(over.pixelColor(over.width() - 2, y).rgb(), s.error.rgb());
    // -1 is clamped to 0, so nothing is filled even at the left end.
    const QImage none = paint(-1, false);
    EXPECT_NE(none.pixelColor(2, y).rgb(), s.primary.rgb());
}
