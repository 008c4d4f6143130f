// Leaving the new-goods form: what was typed is not dropped without a question, an untouched form
// (or one whose only entry is the server's code) leaves at once.

#include "features/goods/add_goods_page.h"

#include "core/app/app_navigator.h"
#include "core/ui/nav/navigator.h"
#include "goods_page_harness.h"
#include "support/language_scope.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class AddGoodsLeaveTest : public GoodsPageHarness
{
protected:
    AddGoodsPage* openAdd()
    {
        page = new AddGoodsPage;
        open(page);
        return page;
    }
    // The back action of the window (the bar's arrow and Escape go this way).
    void back()
    {
        nav->navigator->maybePop();
        NavHarness::settle();
    }
    QString question() const
    {
        auto* l = nav->window->findChild<QLabel*>(u"dialogMessage"_s);
        return l ? l->text() : QString();
    }
    void answer(bool yes)
    {
        auto* b = nav->window->findChild<QAbstractButton*>(yes ? u"dialogConfirm"_s : u"dialogCancel"_s);
        ASSERT_NE(b, nullptr);
        b->click();
        NavHarness::settle();
    }

    LanguageScope zh{S::Kind::Zh};
    QPointer<AddGoodsPage> page;
};

TEST_F(AddGoodsLeaveTest, AnUntouchedFormLeavesWithoutAQuestion)
{
    openAdd();
    back();
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.isNull(); }, 5000));
    EXPECT_TRUE(question().isEmpty());
}

TEST_F(AddGoodsLeaveTest, ATypedFormAsksAndStaysUnlessTheUserLeaves)
{
    openAdd();
    QTest::keyClicks(line(u"goodsForm.name"_s), u"Oolong"_s);
    back();
    EXPECT_EQ(question(), u"填写的内容尚未保存，确定离开吗？"_s);
    answer(false);
    ASSERT_FALSE(page.isNull()) << "declining keeps the form";
    EXPECT_EQ(line(u"goodsForm.name"_s)->text(), u"Oolong"_s);

    back();
    EXPECT_EQ(question(), u"填写的内容尚未保存，确定离开吗？"_s) << "asked again on the next back";
    answer(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.isNull(); }, 5000));
}

} // namespace
