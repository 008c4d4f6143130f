/*
 * Exercises the pages that add, edit, list and pick goods categories, from typed text and button
 * presses to the requests that reach an in-process server. The fixture answers list, save and
 * delete requests and replaces the photo picker and the image uploader, so a picture can be
 * followed from the pick to its upload name without a platform dialog. Tests steer the answers
 * through fixture fields that the handlers read at each request, so these must be set before the
 * action that sends it. Results are read from the request log, the toast history and the widgets
 * still in the window.
 */
#include "features/goods/goods_category_views.h"
#include "features/goods/goods_requests.h"
#include "features/goods/goods_type_page.h"

#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/platform/server_image.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/route_view.h"
#include "goods_page_harness.h"
#include "support/language_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace R = GoodsCatalogRequests;

namespace {

constexpr int kBound = 5000;

// Builds a small but real JPEG, so code that decodes the picked picture gets a valid image.
QByteArray jpeg()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    // The buffer writes straight into bytes, so the array holds the encoded picture once save()
    // returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// Wraps rows in the envelope of a list answer, as page one; the list, picker and sub-category
// handlers share it.
JsonMap page(const JsonList& rows)
{
    JsonMap data;
    data.insert(u"PageData"_s, JsonMap{{u"PN"_s, qint64(1)}, {u"PageNumber"_s, qint64(1)}, {u"DataArr"_s, rows}});
    return data;
}

// What the stubbed uploader was asked to store: the target folder and file name. The picture's
// bytes are not kept.
struct Upload
{
    QString folder;
    QString name;
};

// The category pages over a loopback server: two top-level categories (one with sub-categories),
// a save that answers with `saveAnswer`, and uploads kept instead of sent.
class CategoryPagesTest : public GoodsPageHarness
{
protected:
    void SetUp() override
    {
        GoodsPageHarness::SetUp();
        // The handler reads types at each request, so a test may append a record before it opens a
        // page, as the picker test does.
        const auto list = [this](const LoopbackRequest&) { return LoopbackReply::ok(Json(page(types))); };
        server.on(R::kTypeListCode, list);
        server.on(R::kTypePickerCode, list);
        // Answers the same two children whatever PID is asked for, so a test has to check the PID
        // in the request itself.
        server.on(R::kSubTypesCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(
                Json(page({JsonMap{{u"ID"_s, u"T11"_s}, {u"PID"_s, u"T1"_s}, {u"NAME"_s, u"果汁"_s}},
                           JsonMap{{u"ID"_s, u"T12"_s}, {u"PID"_s, u"T1"_s}, {u"NAME"_s, u"茶"_s}}})));
        });
        server.on(R::kTypeSaveCode, [this](const LoopbackRequest&) {
            // A failure comes a moment later, so the page is seen while it saves.
            if (!failure.isEmpty())
                return LoopbackReply::fail(failure).after(300);
            // The parse result is dereferenced unchecked: a test that sets saveAnswer must give
            // valid JSON.
            return LoopbackReply::ok(*Json::parse(QByteArrayView(saveAnswer)));
        });
        server.on(R::kTypeDeleteCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
        // The stub outlives this call and points into the fixture, so TearDown must reset the
        // image service before the fixture goes.
        ServerImage::setUploader([this](QByteArray, JsonMap f, QString) -> QCoro::Task<Json> {
            uploads.push_back({J::str(f.value(u"filePath"_s)), J::str(f.value(u"name"_s))});
            co_return Json(JsonMap{{u"success"_s, true}});
        });
        goodsPhotoPicker = [](QWidget*, bool) -> QCoro::Task<std::optional<QByteArray>> { co_return jpeg(); };
    }
    void TearDown() override
    {
        // The pages go before the image service they use is reset.
        nav.reset();
        // The real picker again: a later test picks through the platform's dialog.
        goodsPhotoPicker = savedPicker;
        ServerImage::resetForTests();
        GoodsPageHarness::TearDown();
    }
    // As typed: the field reports the edit (key clicks carry no Chinese).
    void type(const QString& field, const QString& text)
    {
        // insert() adds at the cursor, so old text has to go first; on an edit page the field
        // starts with the stored name.
        line(field)->clear();
        line(field)->insert(text);
    }
    // Serves both pages: the add page has a bar whose first button saves, and without that bar the
    // edit page's own save button is looked up.
    QPushButton* saveButton() const
    {
        if (auto* bar = find<BottomButtonBar>(u"goodsType.saveBar"_s))
            return bar->button(0);
        return find<QPushButton>(u"GoodsBDeleteSaveBar.save"_s);
    }
    // Null once the page has closed, which is how the delete test sees that it went.
    QWidget* editPage() const { return find<EditGoodsTypePage>(u"EditGoodsTypePage"_s); }
    QList<LoopbackRequest> saves() const { return server.requestsFor(R::kTypeSaveCode); }

    // Both records are top level: T1 has no PID and T2 has a null one. Only T1 has a REMARK, which
    // the list test uses to compare rows with and without a second line.
    JsonList types = {JsonMap{{u"ID"_s, u"T1"_s}, {u"NAME"_s, u"饮料"_s}, {u"REMARK"_s, u"冷饮"_s}},
                      JsonMap{{u"ID"_s, u"T2"_s}, {u"NAME"_s, u"零食"_s}, {u"PID"_s, Json()}}};
    // Initialised while the fixture is constructed, before SetUp installs the stub, so it holds
    // the picker that was there before.
    decltype(goodsPhotoPicker) savedPicker = goodsPhotoPicker;
    QByteArray saveAnswer = R"({"ID":"T9"})";
    // Empty means that saves succeed; any other text makes each save fail with it as the message.
    QString failure;
    std::vector<Upload> uploads;
};

} // namespace

TEST_F(CategoryPagesTest, ANewCategoryGoesOutWithEmptyIdsAndItsImageOnlyUnderTheAnswersId)
{
    const struct
    {
        const char* name;
        QByteArray answer;
        bool picked;
        // The number of uploads expected. Only a picked picture together with a non-empty answer
        // ID gives one: T9 leads to T9.png, while an empty or absent ID leads to none.
        int uploads;
    } cases[] = {
        {"an answer ID and a picture", R"({"ID":"T9"})", true, 1},
        {"an empty answer ID: the picture stays home", R"({"ID":""})", true, 0},
        {"no ID in the answer", R"({})", true, 0},
        {"nothing picked", R"({"ID":"T9"})", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        uploads.clear();
        saveAnswer = c.answer;
        open(new AddGoodsTypePage());
        if (c.picked) {
            find<GoodsBImageBar>({})->button()->click();
            NavHarness::settle();
        }
        type(u"goodsType.name"_s, u" 果汁 "_s);
        saveButton()->click();
        // The page closes only after the save has been answered, so from here the request log
        // holds the save.
        ASSERT_TRUE(QTest::qWaitFor([&] { return find<AddGoodsTypePage>(u"AddGoodsTypePage"_s) == nullptr; }, kBound))
            << "a saved page closes";
        ASSERT_EQ(saves().size(), 1);
        const LoopbackRequest sent = saves().at(0);
        // The parameter must be present and empty; checking its presence as well keeps a missing
        // one from passing.
        EXPECT_TRUE(sent.hasParam(u"ID"_s) && sent.param(u"ID"_s).isEmpty());
        EXPECT_TRUE(sent.hasParam(u"PID"_s) && sent.param(u"PID"_s).isEmpty());
        EXPECT_EQ(sent.param(u"Name"_s), u" 果汁 "_s) << "the name goes as typed";
        EXPECT_EQ(sent.param(u"OrderNo"_s), u""_s);
        NavHarness::settle(); // a picture would be on its way by now
        // Only an expected upload can be waited for. Where none is expected, the settle above
        // gives a wrong one its chance to show.
        if (c.uploads) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !uploads.empty(); }, kBound));
        }
        ASSERT_EQ(int(uploads.size()), c.uploads);
        if (c.uploads) {
            EXPECT_EQ(uploads.at(0).folder, u"typeimage"_s);
            EXPECT_EQ(uploads.at(0).name, u"T9.png"_s) << "named by the answer's ID";
        }
    }
}

TEST_F(CategoryPagesTest, ASubCategoryTakesItsParentsIdAndTitle)
{
    const GoodsTypeModel parent(JsonMap{{u"ID"_s, u"T1"_s}, {u"NAME"_s, u"饮料"_s}});
    const struct
    {
        S::Kind kind;
        QString title;
    } titles[] = {{S::Kind::Zh, u"新增【饮料】子类"_s},
                  {S::Kind::ZhHant, u"新增【饮料】子類"_s},
                  {S::Kind::En, u"Add a subcategory to “饮料”"_s}};
    // The parent's name goes into each title as stored; only the words around it change with the
    // language.
    for (const auto& t : titles) {
        LanguageScope language(t.kind);
        open(new AddGoodsTypePage(parent));
        EXPECT_EQ(find<NavScaffold>({})->bar()->titleLabel()->text(), t.title);
    }
    // The page from the last round is still open, and the single save is made from it.
    type(u"goodsType.name"_s, u"果汁"_s);
    saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return saves().size() == 1; }, kBound));
    EXPECT_EQ(saves().at(0).param(u"PID"_s), u"T1"_s);
}

TEST_F(CategoryPagesTest, ABlankNameIsRefusedOnBothPagesBeforeAnythingIsSent)
{
    const GoodsTypeModel stored(JsonMap{{u"ID"_s, u"T1"_s}, {u"NAME"_s, u"饮料"_s}});
    for (const QString& name : {u""_s, u"   "_s}) {
        for (bool edit : {false, true}) {
            SCOPED_TRACE((edit ? "edit, name '" : "add, name '") + name.toStdString() + "'");
            // The two pages are different types, so one branch is cast to their shared base to
            // give the conditional a common type.
            open(edit ? static_cast<AppPage*>(new EditGoodsTypePage(stored)) : new AddGoodsTypePage());
            type(u"goodsType.name"_s, name);
            // The toast history runs on from round to round, so the test compares with the count
            // before the press: exactly one more is expected.
            const qsizetype told = Hud::history().count(u"分类名称不能为空"_s);
            saveButton()->click();
            NavHarness::settle();
            EXPECT_EQ(Hud::history().count(u"分类名称不能为空"_s), told + 1) << "toasted";
            EXPECT_EQ(find<AppTextField>(u"goodsType.name"_s)->errorLabel()->text(), u"分类名称不能为空"_s)
                << "and shown under the field";
            EXPECT_TRUE(saves().isEmpty());
            // The add page clears the error on any edit, the edit page only once the name has text.
            QTest::keyClicks(line(u"goodsType.name"_s), u" "_s);
            // After one more space the name is still blank. With edit false the error must be
            // gone, with edit true it must remain.
            EXPECT_EQ(find<AppTextField>(u"goodsType.name"_s)->errorLabel()->text().isEmpty(), !edit);
            // Now the name has a visible character, so the edit page has to drop its error as
            // well.
            QTest::keyClicks(line(u"goodsType.name"_s), u"x"_s);
            EXPECT_TRUE(find<AppTextField>(u"goodsType.name"_s)->errorLabel()->text().isEmpty());
        }
    }
}

TEST_F(CategoryPagesTest, ARecordWithoutIdIsNeitherSavedNorDeleted)
{
    // The record has a name but no ID, so the refusal can only come from the missing ID and not
    // from the blank-name check.
    const GoodsTypeModel noId(JsonMap{{u"NAME"_s, u"饮料"_s}});
    const QString refusal = u"该记录缺少编号，无法保存或删除。"_s;
    for (const char* button : {"GoodsBDeleteSaveBar.save", "GoodsBDeleteSaveBar.delete"}) {
        SCOPED_TRACE(button);
        open(new EditGoodsTypePage(noId));
        const qsizetype told = Hud::history().count(refusal);
        find<QPushButton>(QString::fromLatin1(button))->click();
        NavHarness::settle();
        EXPECT_EQ(Hud::history().count(refusal), told + 1);
        EXPECT_EQ(find<QWidget>(u"dialogMessage"_s), nullptr) << "no question before a refusal";
        EXPECT_TRUE(saves().isEmpty());
        EXPECT_TRUE(server.requestsFor(R::kTypeDeleteCode).isEmpty());
        EXPECT_NE(find<EditGoodsTypePage>(u"EditGoodsTypePage"_s), nullptr) << "the page stays";
    }
}

TEST_F(CategoryPagesTest, AFailedSaveKeepsTheTypingAndEnablesSaveAgain)
{
    // Set before the press, so the server refuses the save after 300 ms; that delay is the time in
    // which the disabled button can be seen.
    failure = u"分类名称已存在"_s;
    open(new AddGoodsTypePage());
    type(u"goodsType.name"_s, u"饮料"_s);
    type(u"goodsType.remark"_s, u"备注"_s);
    const qsizetype told = Hud::history().count(failure);
    saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !saveButton()->isEnabled(); }, kBound)) << "off while saving";
    // The second press falls between the first request and its answer, the moment in which a
    // double click would otherwise save twice.
    saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().count(failure) > told; }, kBound));
    // Lets the page finish handling the failure, and lets a wrongly sent second save arrive,
    // before the counts are read.
    NavHarness::settle();
    EXPECT_EQ(saves().size(), 1) << "a press while saving sends nothing";
    EXPECT_TRUE(saveButton()->isEnabled());
    EXPECT_EQ(line(u"goodsType.name"_s)->text(), u"饮料"_s);
    EXPECT_EQ(line(u"goodsType.remark"_s)->text(), u"备注"_s);
    EXPECT_TRUE(uploads.empty());
}

TEST_F(CategoryPagesTest, OnlyATopLevelEditPageLoadsAndListsItsSubCategories)
{
    const struct
    {
        const char* name;
        JsonMap record;
        // Expected requests for sub-categories, followed by the rows they give. A top-level record
        // makes one request and shows T11 and T12; a record whose PID is T1 makes none.
        int loads;
        int rows;
    } cases[] = {
        {"top level", JsonMap{{u"ID"_s, u"T1"_s}, {u"NAME"_s, u"饮料"_s}, {u"ORDERNO"_s, qint64(3)}}, 1, 2},
        {"a null PID is top level too", JsonMap{{u"ID"_s, u"T1"_s}, {u"NAME"_s, u"饮料"_s}, {u"PID"_s, Json()}}, 1, 2},
        {"a sub-category", JsonMap{{u"ID"_s, u"T11"_s}, {u"NAME"_s, u"果汁"_s}, {u"PID"_s, u"T1"_s}}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        open(new EditGoodsTypePage(GoodsTypeModel(c.record)));
        // With no load expected there is nothing to wait for; the settle below then leaves time
        // for an unwanted request to appear.
        if (c.loads) {
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return editPage()->findChildren<GoodsBTypeRow*>().size() == c.rows; }, kBound));
        }
        NavHarness::settle();
        const QList<LoopbackRequest> loads = server.requestsFor(R::kSubTypesCode);
        ASSERT_EQ(loads.size(), c.loads);
        if (c.loads) {
            EXPECT_EQ(loads.at(0).param(u"PID"_s), u"T1"_s);
            EXPECT_EQ(loads.at(0).param(u"PN"_s), u"1"_s);
        }
        // The section itself must be missing on a sub-category's page, not merely empty.
        EXPECT_EQ(editPage()->findChild<QWidget*>(u"goodsType.subTypes"_s) != nullptr, c.loads > 0);
        EXPECT_EQ(line(u"goodsType.orderNo"_s)->text(), c.record.contains(u"ORDERNO"_s) ? u"3"_s : u"0"_s)
            << "an absent sort position shows as 0";
    }
}

TEST_F(CategoryPagesTest, DeletingAsksOnceAndSendsOnlyOnConfirmation)
{
    const struct
    {
        const char* name;
        QString answer;
        int requests;
    } cases[] = {{"confirmed", u"dialogConfirm"_s, 1}, {"declined", u"dialogCancel"_s, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // The record has a parent, so the page loads no sub-categories and the delete is the only
        // exchange with the server.
        open(new EditGoodsTypePage(
            GoodsTypeModel(JsonMap{{u"ID"_s, u"T2"_s}, {u"NAME"_s, u"零食"_s}, {u"PID"_s, u"T1"_s}})));
        find<QPushButton>(u"GoodsBDeleteSaveBar.delete"_s)->click();
        NavHarness::settle();
        // click() acts on the button directly, even with the question on top, so the page's own
        // guard against a second question is tested.
        find<QPushButton>(u"GoodsBDeleteSaveBar.delete"_s)->click(); // while asking
        NavHarness::settle();
        EXPECT_EQ(nav->window->findChildren<QPushButton*>(u"dialogConfirm"_s).size(), 1);
        find<QPushButton>(c.answer)->click();
        if (c.requests) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return editPage() == nullptr; }, kBound));
        }
        // Gives a declined delete time to send something by mistake before the requests are
        // counted.
        NavHarness::settle();
        const QList<LoopbackRequest> sent = server.requestsFor(R::kTypeDeleteCode);
        ASSERT_EQ(sent.size(), c.requests);
        if (c.requests) {
            EXPECT_EQ(sent.at(0).param(u"ID"_s), u"T2"_s);
        } else {
            EXPECT_TRUE(find<QPushButton>(u"GoodsBDeleteSaveBar.delete"_s)->isEnabled())
                << "a declined delete can ask again";
        }
    }
}

TEST_F(CategoryPagesTest, ThePickerReturnsTheTappedRecordAndNothingWhenClosedOtherwise)
{
    // Added before the picker opens, so the list holds a sub-category next to its parent T1 and
    // the two indents can be compared.
    types.append(JsonMap{{u"ID"_s, u"T11"_s}, {u"PID"_s, u"T1"_s}, {u"NAME"_s, u"果汁"_s}});
    enum class Way { tap, keyboard, outside };
    for (Way way : {Way::tap, Way::keyboard, Way::outside}) {
        const bool tapRow = way != Way::outside;
        SCOPED_TRACE(way == Way::tap ? "a row" : way == Way::keyboard ? "Tab and Enter" : "outside");
        // Each way of closing gets a fresh window, so no dialog or focus from the round before is
        // left; the old one goes first, as only one root navigator may exist at a time.
        nav.reset();
        nav = std::make_unique<NavHarness>(QSize(1000, 760));
        nav->setRoot(u"HomePage"_s);
        // The task is held while the dialog is open, since the picked record comes out of it;
        // awaitTask() takes it over at the end of the round.
        QCoro::Task<PageResultValue> task = AppNavigator::pushAdaptive(new ChooseGoodsTypePage(), PresentKind::dialog);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return find<GoodsBTypeRow>(u"chooseGoodsType.row.T11"_s) != nullptr; }, kBound));
        EXPECT_EQ(find<GoodsBTypeRow>(u"chooseGoodsType.row.T11"_s)->layout()->contentsMargins().left(), 70)
            << "a sub-category stands further in";
        EXPECT_EQ(find<GoodsBTypeRow>(u"chooseGoodsType.row.T1"_s)->layout()->contentsMargins().left(), 10);
        if (way == Way::keyboard) {
            auto* row = find<GoodsBTypeRow>(u"chooseGoodsType.row.T11"_s);
            ASSERT_TRUE(tabTo(row)) << "Tab never reached the row";
            QTest::keyClick(row, Qt::Key_Return);
        } else if (tapRow) {
            // A user taps the row in view: the click lands where the row is drawn.
            GoodsBTypeRow* row = nullptr;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    // The row is found again on each try, because a rebuilt list would leave an
                    // earlier pointer dangling.
                    row = find<GoodsBTypeRow>(u"chooseGoodsType.row.T11"_s);
                    return row && row->visibleRegion().contains(row->rect().center());
                },
                kBound));
            QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        } else {
            auto* view = qobject_cast<RouteView*>(nav->navigator->top()->view());
            ASSERT_NE(view, nullptr);
            QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(3, 3));
        }
        const PageResultValue result = awaitTask(std::move(task));
        if (tapRow) {
            ASSERT_TRUE(result.canConvert<GoodsTypeModel>());
            GoodsTypeModel picked = result.value<GoodsTypeModel>();
            EXPECT_EQ(picked.ID(), u"T11"_s);
        } else {
            // Closing from outside still completes the task, but with an invalid value, so a
            // caller can tell it from a chosen category.
            EXPECT_FALSE(result.isValid());
        }
    }
}

TEST_F(CategoryPagesTest, TheListOpensTheChosenCategoryBesideItAndMarksIt)
{
    // The window is wide enough for the list and the edit page to stand side by side, so the rows
    // can still be checked after one is opened.
    open(new GoodsTypePage(), QSize(1280, 800));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<GoodsBTypeRow>(u"goodsType.row.T2"_s) != nullptr; }, kBound));
    const QList<LoopbackRequest> lists = server.requestsFor(R::kTypeListCode);
    ASSERT_FALSE(lists.isEmpty());
    EXPECT_EQ(lists.at(0).param(u"PN"_s), u"1"_s);
    EXPECT_EQ(find<GoodsBTypeRow>(u"goodsType.row.T1"_s)->subtitleView()->text(), u"冷饮"_s);
    EXPECT_EQ(find<GoodsBTypeRow>(u"goodsType.row.T2"_s)->subtitleView(), nullptr) << "no notes, one line";
    QTest::mouseClick(find<GoodsBTypeRow>(u"goodsType.row.T2"_s), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<EditGoodsTypePage>(u"EditGoodsTypePage"_s) != nullptr; }, kBound));
    // The mark may come later than the edit page, and the row may be rebuilt to show it, so the
    // row is looked up on each try.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto* row = find<GoodsBTypeRow>(u"goodsType.row.T2"_s);
            return row && row->property("selected").toBool();
        },
        kBound));
    // T1 is checked as well, so marking every row would not pass.
    EXPECT_FALSE(find<GoodsBTypeRow>(u"goodsType.row.T1"_s)->property("selected").toBool());
    saveShot(nav->window->grab(), u"goods-type-list-1280"_s);
}
