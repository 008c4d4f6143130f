/*
 * Drives the unit pages through their widgets: list, add, edit and picker. Each test opens a page
 * in the harness window, acts by button, key or mouse, and checks the recorded requests, the
 * messages shown or the value returned to the opener. The loopback handlers give the same three
 * units to the list and the picker and accept every save and delete. Because requests and messages
 * accumulate, the tests either clear them or compare with a count taken beforehand.
 */
#include "features/goods/goods_category_views.h"
#include "features/goods/goods_requests.h"
#include "features/goods/goods_unit_page.h"

#include "core/session/session.h"
#include "core/ui/adaptive/adaptive_dialog.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/route_view.h"
#include "goods_page_harness.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace R = GoodsCatalogRequests;

namespace {

constexpr int kBound = 5000;

// The unit pages over a loopback server with three units, one without notes.
class UnitPagesTest : public GoodsPageHarness
{
protected:
    void SetUp() override
    {
        GoodsPageHarness::SetUp();
        // One answer serves both the list and the picker, and it reports one page in total. U1 has
        // an empty REMARK and U3 has none at all, the two ways a unit can be without notes.
        const auto list = [](const LoopbackRequest&) {
            JsonList rows = {JsonMap{{u"ID"_s, u"U1"_s}, {u"NAME"_s, u"瓶"_s}, {u"REMARK"_s, u""_s}},
                             JsonMap{{u"ID"_s, u"U2"_s}, {u"NAME"_s, u"箱"_s}, {u"REMARK"_s, u"12 瓶"_s}},
                             JsonMap{{u"ID"_s, u"U3"_s}, {u"NAME"_s, u"个"_s}}};
            JsonMap data;
            data.insert(u"PageData"_s,
                        JsonMap{{u"PN"_s, qint64(1)}, {u"PageNumber"_s, qint64(1)}, {u"DataArr"_s, rows}});
            return LoopbackReply::ok(Json(data));
        };
        server.on(R::kUnitListCode, list);
        server.on(R::kUnitPickerCode, list);
        server.on(R::kUnitSaveCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
        server.on(R::kUnitDeleteCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    }
    void TearDown() override { GoodsPageHarness::TearDown(); }
    // Holds the saves since the last clearRequests(), so a test that expects exactly one has to
    // clear between its cases.
    QList<LoopbackRequest> saves() const { return server.requestsFor(R::kUnitSaveCode); }
};

} // namespace

TEST_F(UnitPagesTest, AddingSendsAnEmptyIdAndParentEditingNoParent)
{
    const struct
    {
        const char* name;
        bool edit;
        QStringList keys;
        QString id;
    } cases[] = {
        {"add", false, {u"ID"_s, u"PID"_s, u"Name"_s, u"Remark"_s}, u""_s},
        {"edit", true, {u"ID"_s, u"Name"_s, u"Remark"_s}, u"U2"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second case would find the first case's save, pass the wait at once and
        // examine the wrong request.
        server.clearRequests();
        if (c.edit)
            open(new EditGoodsUnitPage(
                GoodsUnitModel(JsonMap{{u"ID"_s, u"U2"_s}, {u"PID"_s, u"X"_s}, {u"NAME"_s, u"箱"_s}})));
        else
            open(new AddGoodsUnitPage());
        line(u"goodsUnit.name"_s)->clear();
        line(u"goodsUnit.name"_s)->insert(u"盒 "_s);
        // The two pages carry different bars: the edit page has one with delete and save buttons,
        // the add page a plain bar whose first button saves.
        QPushButton* save = c.edit ? find<QPushButton>(u"GoodsBDeleteSaveBar.save"_s)
                                   : find<BottomButtonBar>(u"goodsUnit.saveBar"_s)->button(0);
        save->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return saves().size() == 1; }, kBound));
        const LoopbackRequest sent = saves().at(0);
        // Checks all four keys in both directions, so an unexpected PID in an edit fails just like
        // a missing one in an add. The edited record does hold a PID, "X", which must stay behind.
        for (const QString& key : {u"ID"_s, u"PID"_s, u"Name"_s, u"Remark"_s})
            EXPECT_EQ(sent.hasParam(key), c.keys.contains(key)) << key.toStdString();
        // For the add case an empty value proves little by itself; the loop above has already
        // shown that the key was sent.
        EXPECT_EQ(sent.param(u"ID"_s), c.id);
        EXPECT_EQ(sent.param(u"Name"_s), u"盒 "_s) << "sent untrimmed";
        if (!c.edit) {
            EXPECT_EQ(sent.param(u"PID"_s), u""_s);
        }
        // Also keeps the cases apart: widgets are looked up by name, so the first page has to be
        // gone before the next one is opened.
        ASSERT_TRUE(QTest::qWaitFor([&] { return nav->names() == QStringList{u"HomePage"_s}; }, kBound))
            << "a saved page closes";
    }
}

TEST_F(UnitPagesTest, ABlankNameIsToastedShownAndNothingIsSent)
{
    // Two pages times two names give four cases. A name of two spaces counts as blank, although a
    // name with other text is sent with its spaces untouched.
    for (bool edit : {false, true}) {
        for (const QString& name : {u""_s, u"  "_s}) {
            SCOPED_TRACE(std::string(edit ? "edit '" : "add '") + name.toStdString() + "'");
            if (edit)
                open(new EditGoodsUnitPage(GoodsUnitModel(JsonMap{{u"ID"_s, u"U2"_s}, {u"NAME"_s, u"箱"_s}})));
            else
                open(new AddGoodsUnitPage());
            line(u"goodsUnit.name"_s)->clear();
            line(u"goodsUnit.name"_s)->insert(name);
            const qsizetype told = Hud::history().count(u"单位名称不能为空"_s);
            (edit ? find<QPushButton>(u"GoodsBDeleteSaveBar.save"_s)
                  : find<BottomButtonBar>(u"goodsUnit.saveBar"_s)->button(0))
                ->click();
            NavHarness::settle();
            EXPECT_EQ(Hud::history().count(u"单位名称不能为空"_s), told + 1);
            // The refusal shows up twice, once as a toast and once at the field. The toast count
            // is relative because earlier cases have raised the same message.
            EXPECT_EQ(find<AppTextField>(u"goodsUnit.name"_s)->errorLabel()->text(), u"单位名称不能为空"_s);
            EXPECT_TRUE(saves().isEmpty());
            // Any change clears it here, a blank one too.
            QTest::keyClicks(line(u"goodsUnit.name"_s), u" "_s);
            // The added space leaves the name blank, so the error goes away because the text
            // changed, not because it became valid. The next check comes with the next save.
            EXPECT_TRUE(find<AppTextField>(u"goodsUnit.name"_s)->errorLabel()->text().isEmpty());
        }
    }
}

// Without an ID neither request could say which unit it means, so both buttons stop at the same
// message. The name is filled in, which rules out the blank-name refusal as the cause.
TEST_F(UnitPagesTest, AUnitWithoutIdIsRefusedForSaveAndDelete)
{
    const QString refusal = u"该记录缺少编号，无法保存或删除。"_s;
    for (const char* button : {"GoodsBDeleteSaveBar.save", "GoodsBDeleteSaveBar.delete"}) {
        SCOPED_TRACE(button);
        open(new EditGoodsUnitPage(GoodsUnitModel(JsonMap{{u"NAME"_s, u"箱"_s}})));
        const qsizetype told = Hud::history().count(refusal);
        find<QPushButton>(QString::fromLatin1(button))->click();
        NavHarness::settle();
        EXPECT_EQ(Hud::history().count(refusal), told + 1);
        EXPECT_TRUE(saves().isEmpty());
        EXPECT_TRUE(server.requestsFor(R::kUnitDeleteCode).isEmpty());
    }
}

TEST_F(UnitPagesTest, CtrlNTwiceOpensOneAddDialogAndItsCloseReloadsOnce)
{
    open(new GoodsUnitPage());
    // U3 is the last row of the answer, so once it is there the first load is complete and the
    // count taken below is a steady baseline.
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<QWidget>(u"goodsUnit.row.U3"_s) != nullptr; }, kBound));
    auto* page = find<GoodsUnitPage>(u"GoodsUnitPage"_s);
    find<QWidget>(u"goodsUnit.list"_s)->setFocus();
    const int before = int(server.requestsFor(R::kUnitListCode).size());
    QTest::keyClick(page, Qt::Key_N, Qt::ControlModifier);
    NavHarness::settle();
    // The second press comes while the add dialog is already open and must not open another. The
    // single AddGoodsUnitPage found afterwards proves it.
    QTest::keyClick(page, Qt::Key_N, Qt::ControlModifier);
    NavHarness::settle();
    EXPECT_EQ(nav->window->findChildren<AddGoodsUnitPage*>().size(), 1);
    ASSERT_TRUE(AppNavigator::pop(find<AddGoodsUnitPage>(u"AddGoodsUnitPage"_s)));
    // The wait ends at the first reload. Settling after it gives a second, unwanted reload time to
    // show up before the exact count is compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return int(server.requestsFor(R::kUnitListCode).size()) > before; }, kBound));
    NavHarness::settle();
    EXPECT_EQ(int(server.requestsFor(R::kUnitListCode).size()), before + 1) << "one reload, not two";
}

TEST_F(UnitPagesTest, RowsShowNotesOnlyWhenThereAreAny)
{
    open(new GoodsUnitPage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<QWidget>(u"goodsUnit.row.U3"_s) != nullptr; }, kBound));
    const struct
    {
        const char* id;
        bool notes;
    } rows[] = {{"U1", false}, {"U2", true}, {"U3", false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        auto* row = find<QWidget>(u"goodsUnit.row."_s + QString::fromLatin1(r.id));
        // A row without notes must not create the label at all; an empty label would be found here
        // and fail the check.
        EXPECT_EQ(row->findChild<QLabel*>(u"goodsUnit.rowRemark"_s) != nullptr, r.notes);
    }
    saveShot(nav->window->grab(), u"goods-unit-list"_s);
}

TEST_F(UnitPagesTest, ThePickerReturnsTheTappedUnit)
{
    nav = std::make_unique<NavHarness>(QSize(1000, 760));
    nav->setRoot(u"HomePage"_s);
    // The task ends only when the picker closes, so it is kept and awaited after the click.
    // Awaiting it here would block the test before it could choose a row.
    QCoro::Task<PageResultValue> task = AppNavigator::pushAdaptive(new ChooseGoodsUnitPage(), PresentKind::dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<QWidget>(u"chooseGoodsUnit.row.U2"_s) != nullptr; }, kBound));
    EXPECT_EQ(server.requestsFor(R::kUnitPickerCode).at(0).param(u"PN"_s), u"1"_s);
    QWidget* row = nullptr;
    // The row is looked up afresh on every poll, and its centre must be visible before the click,
    // because the mouse event is aimed at that point. The last poll leaves row pointing at the
    // widget to click.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            row = find<QWidget>(u"chooseGoodsUnit.row.U2"_s);
            return row && row->visibleRegion().contains(row->rect().center());
        },
        kBound));
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    const PageResultValue result = awaitTask(std::move(task));
    // Checked before value(), which would quietly return a default model if the picker had closed
    // with something else.
    ASSERT_TRUE(result.canConvert<GoodsUnitModel>());
    EXPECT_EQ(result.value<GoodsUnitModel>().NAME(), u"箱"_s);
}

// The keyboard picks too: Tab reaches each row and Space takes it.
TEST_F(UnitPagesTest, ThePickerRowsAreReachedByTabAndTakenBySpace)
{
    nav = std::make_unique<NavHarness>(QSize(1000, 760));
    nav->setRoot(u"HomePage"_s);
    QCoro::Task<PageResultValue> task = AppNavigator::pushAdaptive(new ChooseGoodsUnitPage(), PresentKind::dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<QWidget>(u"chooseGoodsUnit.row.U2"_s) != nullptr; }, kBound));
    // No wait for visibility as in the mouse test: the row is reached by focus, not by a position
    // on the screen.
    QWidget* row = find<QWidget>(u"chooseGoodsUnit.row.U2"_s);
    ASSERT_TRUE(tabTo(row)) << "Tab never reached the row";
    // Space goes to the row that Tab has just focused and must close the picker with the same
    // result as a click, the unit U2.
    QTest::keyClick(row, Qt::Key_Space);
    const PageResultValue result = awaitTask(std::move(task));
    ASSERT_TRUE(result.canConvert<GoodsUnitModel>());
    EXPECT_EQ(result.value<GoodsUnitModel>().NAME(), u"箱"_s);
}
