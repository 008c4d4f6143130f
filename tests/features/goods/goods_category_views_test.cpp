/*
 * Builds goods type rows and delete/save bars directly, with no page or server around them, and
 * checks what they show and where their parts land. The row tests read the label accessors and,
 * once a row is shown, the label geometry. The bar tests pass in coroutine callbacks that finish
 * at once and never click a button, so a callback matters only by being there or not. Geometry is
 * read only after show() and a turn of the event loop, when the layouts have run.
 */
#include "features/goods/goods_category_views.h"

#include "support/look_scope.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(GoodsBTypeRow, TheNotesLineFollowsTheKeyNotItsText)
{
    const struct
    {
        const char* name;
        JsonMap record;
        bool line;
    } cases[] = {
        {"absent", JsonMap{{u"ID"_s, u"T1"_s}, {u"NAME"_s, u"饮料"_s}}, false},
        {"null", JsonMap{{u"ID"_s, u"T1"_s}, {u"NAME"_s, u"饮料"_s}, {u"REMARK"_s, Json()}}, false},
        {"an empty text still has its line", JsonMap{{u"ID"_s, u"T1"_s}, {u"NAME"_s, u"饮料"_s}, {u"REMARK"_s, u""_s}},
         true},
        {"a text", JsonMap{{u"ID"_s, u"T1"_s}, {u"NAME"_s, u"饮料"_s}, {u"REMARK"_s, u"冷饮"_s}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoodsBTypeRow row(GoodsTypeModel(c.record), {});
        EXPECT_EQ(row.titleView()->text(), u"饮料"_s);
        // subtitleView() is null when the row has no notes line, so the pointer tells a missing
        // line from one with an empty text.
        EXPECT_EQ(row.subtitleView() != nullptr, c.line);
    }
}

// In a row taller than its texts (the picture sets the height) the texts stand in the middle.
TEST(GoodsBTypeRow, TheTextsStandCentredBesideThePicture)
{
    for (const Json& remark : {Json(), Json(u"冷饮"_s)}) {
        SCOPED_TRACE(remark.isNull() ? "name only" : "name and notes");
        JsonMap record{{u"ID"_s, u"T1"_s}, {u"NAME"_s, u"饮料"_s}};
        if (!remark.isNull())
            record.insert(u"REMARK"_s, remark);
        GoodsBTypeRow row(GoodsTypeModel(record), {});
        row.resize(360, 120);
        row.show();
        QApplication::processEvents();
        const QLabel* last = row.subtitleView() ? row.subtitleView() : row.titleView();
        const int top = row.titleView()->geometry().top();
        const int bottom = last->geometry().bottom();
        // In the name-only pass a title stretched over the whole row would satisfy the check below
        // with no room on either side, so its height is held to its size hint first.
        EXPECT_LE(row.titleView()->height(), row.titleView()->sizeHint().height() + 2) << "not stretched to the row";
        // QRect::bottom() is the last pixel inside, hence the - 1: texts from 40 to 79 in a row of
        // 120 leave 40 above and 120 - 1 - 79 = 40 below.
        EXPECT_NEAR(top - 0, row.height() - 1 - bottom, 12) << "as much room above as below";
    }
}

TEST(GoodsBDeleteSaveBar, AMissingCallbackDisablesOnlyItsButton)
{
    LookScope look(UiStyle::modern);
    auto action = []() -> QCoro::Task<void> { co_return; };
    const struct
    {
        const char* name;
        bool withDelete, withSave;
    } cases[] = {{"both", true, true}, {"no save", true, false}, {"no delete", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoodsBDeleteSaveBar bar(c.withDelete ? std::function<QCoro::Task<void>()>(action) : nullptr,
                                c.withSave ? std::function<QCoro::Task<void>()>(action) : nullptr);
        EXPECT_EQ(bar.deleteButton()->isEnabled(), c.withDelete);
        EXPECT_EQ(bar.saveButton()->isEnabled(), c.withSave);
        EXPECT_EQ(bar.labelAt(0), u"删除"_s);
        EXPECT_EQ(bar.labelAt(1), u"保存"_s);
        EXPECT_TRUE(bar.isDestructive(0));
    }
}

TEST(GoodsBDeleteSaveBar, TheButtonsShareTheWidthBelow840AndMoveToTheEndFrom840)
{
    LookScope look(UiStyle::modern);
    auto action = []() -> QCoro::Task<void> { co_return; };
    for (int width : {839, 840}) {
        SCOPED_TRACE(width);
        // host is declared before bar so that bar is destroyed first; the other way round host
        // would delete a child that lives on the stack.
        QWidget host;
        GoodsBDeleteSaveBar bar(action, action, &host);
        bar.resize(width, 80);
        host.resize(width, 80);
        host.show();
        QCoreApplication::processEvents();
        const QRect del = bar.deleteButton()->geometry(), save = bar.saveButton()->geometry();
        if (width < 840) {
            EXPECT_NEAR(del.width(), save.width(), 1);
            EXPECT_GT(del.width() + save.width(), width - 60) << "together they fill the bar";
        } else {
            EXPECT_LT(del.right(), save.left());
            // right() is the last pixel inside, so at 840 a value of 823 leaves 16 pixels free
            // after the save button.
            EXPECT_GE(save.right(), width - 17) << "at the trailing end";
            EXPECT_LT(del.width() + save.width(), width / 2);
        }
    }
}
