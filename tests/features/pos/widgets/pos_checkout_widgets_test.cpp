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

VipInfoModel member()
{
    return VipInfoModel(JsonMap{{u"ID"_s, u"V1"_s}, {u"NAME"_s, u"张晓明"_s}, {u"MONEY"_s, 80}, {u"INTEGRAL"_s, 12}});
}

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
        int chosen = 0;
        int cleared = 0;
        QWidget host;
        std::unique_ptr<QWidget> tile(posMemberTile({.member = c.withMember ? std::optional(member()) : std::nullopt,
                                                     .onChoose = [&] { ++chosen; },
                                                     .onClear = [&] { ++cleared; },
                                                     .kind = c.kind},
                                                    &host));
        auto* name = tile->findChild<QLabel*>(c.nameObject);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), c.name);
        const QStringList texts = labelTexts(tile.get());
        for (const QString& figure : c.figures)
            EXPECT_TRUE(texts.contains(figure)) << figure.toStdString() << " in " << texts.join(u'|').toStdString();
        auto* button = tile->findChild<QAbstractButton*>(u"posRetail.vipIcon"_s);
        ASSERT_NE(button, nullptr);
        button->click();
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
        tile->resize(300, 80);
        QTest::mouseClick(tile.get(), Qt::LeftButton, {}, QPoint(150, 40));
        QCoreApplication::processEvents();
        EXPECT_EQ(chosen, 0);
    }
}

} // namespace
