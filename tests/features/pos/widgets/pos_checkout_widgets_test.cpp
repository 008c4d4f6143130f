// The checkout's member tile in its two kinds: what it names, which figures, what its trailing
// button does, and a locked tile that takes no choice.

#include "features/pos/widgets/pos_checkout_widgets.h"

#include "support/language_scope.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The member most tiles below are built with. MONEY is the whole number 80 yet is expected as
// 80.00, so the cases also pin the two decimals of the balance, while INTEGRAL is expected bare as
// 12.
VipInfoModel member()
{
    return VipInfoModel(JsonMap{{u"ID"_s, u"V1"_s}, {u"NAME"_s, u"张晓明"_s}, {u"MONEY"_s, 80}, {u"INTEGRAL"_s, 12}});
}

// Gathers the text of the labels at any depth below the tile, in child order, and skips empty
// ones. The order counts where two results are compared as whole lists; the figure checks use
// contains and don't depend on it.
QStringList labelTexts(const QWidget* tile)
{
    QStringList texts;
    for (const QLabel* l : tile->findChildren<QLabel*>())
        if (!l->text().isEmpty())
            texts << l->text();
    return texts;
}

TEST(PosMemberTileTest, EachKindNamesItsMemberAndFiguresAndItsButtonChoosesOrClears)
{
    // The expected names and figures are Chinese literals, so the language has to be set before a
    // tile is built.
    LanguageScope language(S::Kind::Zh);
    const struct
    {
        PosMemberTileKind kind;
        bool withMember;
        QString nameObject;
        QString name;
        QStringList figures;
        bool clears; // the trailing button clears rather than chooses
    } cases[] = {
        {PosMemberTileKind::goodsSale,
         true,
         u"goodsSale.memberName"_s,
         u"张晓明"_s,
         {u"积分 12"_s, u"余额 80.00"_s},
         true},
        {PosMemberTileKind::goodsSale, false, u"goodsSale.memberName"_s, u"选择会员"_s, {}, false},
        {PosMemberTileKind::quickSale,
         true,
         u"posRetail.memberName"_s,
         u"张晓明"_s,
         {u"当前积分 12"_s, u"当前余额 80.00"_s},
         true},
        {PosMemberTileKind::quickSale, false, u"posRetail.memberName"_s, u"选择会员"_s, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nameObject.toStdString() + (c.withMember ? " with member" : " without"));
        // The callbacks capture both counters by reference, so these are declared ahead of the
        // tile and outlive it.
        int chosen = 0;
        int cleared = 0;
        QWidget host;
        // The tile has both a parent and a unique_ptr. Being declared after host, it is destroyed
        // first and takes itself off the host's children; in the reverse order host would delete
        // it and the pointer would delete it again.
        std::unique_ptr<QWidget> tile(posMemberTile({.member = c.withMember ? std::optional(member()) : std::nullopt,
                                                     .onChoose = [&] { ++chosen; },
                                                     .onClear = [&] { ++cleared; },
                                                     .kind = c.kind},
                                                    &host));
        auto* name = tile->findChild<QLabel*>(c.nameObject);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), c.name);
        const QStringList texts = labelTexts(tile.get());
        // The rows without a member list no figures, so the loop does nothing for them.
        for (const QString& figure : c.figures)
            EXPECT_TRUE(texts.contains(figure)) << figure.toStdString() << " in " << texts.join(u'|').toStdString();
        auto* button = tile->findChild<QAbstractButton*>(u"posRetail.vipIcon"_s);
        ASSERT_NE(button, nullptr);
        button->click();
        // The wait ends as soon as either callback has run, so one that arrives after click()
        // returns still counts. The two checks that follow then demand a single call, of the
        // expected kind.
        ASSERT_TRUE(QTest::qWaitFor([&] { return chosen + cleared > 0; }, 5000));
        EXPECT_EQ(cleared, c.clears ? 1 : 0);
        EXPECT_EQ(chosen, c.clears ? 0 : 1);
    }
}

TEST(PosMemberTileTest, ALockedTileOffersNoButtonAndIgnoresTaps)
{
    for (PosMemberTileKind kind : {PosMemberTileKind::goodsSale, PosMemberTileKind::quickSale}) {
        int chosen = 0;
        QWidget host;
        std::unique_ptr<QWidget> tile(
            posMemberTile({.member = member(), .locked = true, .onChoose = [&] { ++chosen; }, .kind = kind}, &host));
        EXPECT_EQ(tile->findChild<QAbstractButton*>(u"posRetail.vipIcon"_s), nullptr);
        // The tile is never shown, so it is given a size by hand; (150, 40) is then the middle of
        // 300 × 80.
        tile->resize(300, 80);
        QTest::mouseClick(tile.get(), Qt::LeftButton, {}, QPoint(150, 40));
        // Lets posted events run before the count is read, so that a choice delivered late would
        // still be seen.
        QCoreApplication::processEvents();
        EXPECT_EQ(chosen, 0);
    }
}

// Another member takes a tile that shows one in place: the same labels read as a tile built for
// that member would, with their accessible names. A tile that shows the prompt is left to be
// replaced.
TEST(PosMemberTileTest, AnotherMemberTakesATileThatShowsOneInPlace)
{
    LanguageScope language(S::Kind::Zh);
    const VipInfoModel other(
        JsonMap{{u"ID"_s, u"V2"_s}, {u"NAME"_s, u"李华"_s}, {u"MONEY"_s, 1234.5}, {u"INTEGRAL"_s, 7}});
    const struct
    {
        PosMemberTileKind kind;
        bool shownWithMember;
        bool inPlace;
    } cases[] = {
        {PosMemberTileKind::goodsSale, true, true},
        {PosMemberTileKind::quickSale, true, true},
        {PosMemberTileKind::goodsSale, false, false},
        {PosMemberTileKind::quickSale, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind == PosMemberTileKind::goodsSale ? "goods sale" : "quick sale")
                     + (c.shownWithMember ? " with a member" : " with the prompt"));
        QWidget host;
        std::unique_ptr<QWidget> tile(posMemberTile(
            {.member = c.shownWithMember ? std::optional(member()) : std::nullopt, .kind = c.kind}, &host));
        // Pointers taken before the update: finding the same list afterwards shows that no label
        // was added, removed or recreated, whether or not the tile took the member.
        const QList<QLabel*> labels = tile->findChildren<QLabel*>();
        const QStringList before = labelTexts(tile.get());
        EXPECT_EQ(updatePosMemberTile(tile.get(), {.member = other, .kind = c.kind}), c.inPlace);
        EXPECT_EQ(tile->findChildren<QLabel*>(), labels);
        if (!c.inPlace) {
            EXPECT_EQ(labelTexts(tile.get()), before);
            continue;
        }
        // A fresh tile for the same member serves as the expected result, which spares spelling
        // out formatted figures such as the one for 1234.5.
        std::unique_ptr<QWidget> built(posMemberTile({.member = other, .kind = c.kind}, &host));
        EXPECT_EQ(labelTexts(tile.get()), labelTexts(built.get()));
        for (const QString& key : {u"posRetail.memberPoints"_s, u"posRetail.memberBalance"_s}) {
            auto* label = tile->findChild<QLabel*>(key);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->accessibleName(), built->findChild<QLabel*>(key)->accessibleName());
        }
    }
    // Without a member there is nothing to show in place.
    QWidget host;
    std::unique_ptr<QWidget> tile(posMemberTile({.member = member(), .kind = PosMemberTileKind::goodsSale}, &host));
    EXPECT_FALSE(updatePosMemberTile(tile.get(), {.kind = PosMemberTileKind::goodsSale}));
}

} // namespace
