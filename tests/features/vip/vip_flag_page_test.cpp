/*
 * Drives the member tag picker and the WeChat join page against a loopback server, from the
 * scripted answer to what the window shows. For the picker, open() pushes the page as a dialog
 * over a root page and keeps its task; rows() reads the visible choices, and the task becomes
 * ready once the page closes, with the picked tag or with an invalid value. The server's answer is
 * scripted before a page opens, because opening is what sends the request. The last test saves
 * pictures and is skipped unless an environment variable is set.
 */
#include "features/vip/vip_flag_page.h"

#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/list/paged_list_view.h"
#include "features/vip/add_we_chat_vip_page.h"
#include "features/vip/vip_qr_code.h"
#include "features/vip/vip_requests.h"
#include "features/vip/vip_we_chat_qr_list.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds a wait may last at most; qWaitFor returns as soon as its condition holds, so a
// passing wait ends early.
constexpr int kBound = 5000;

class VipFlagPageTest : public LoopbackTest
{
protected:
    // The window and its pages go first, while the base fixture they talk to is still up.
    void TearDown() override
    {
        nav.reset();
        LoopbackTest::TearDown();
    }
    // Replaces any earlier window and task. The task from the push is kept rather than awaited, so
    // a test can act on the open dialog and read its result later.
    void open(AppPage* page, QSize size = QSize(900, 700))
    {
        // Assigning alone would build the new harness before the old one was destroyed, leaving
        // two alive at once.
        nav.reset();
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"EditVipPage"_s);
        task.emplace(AppNavigator::pushAdaptive(page, PresentKind::dialog));
        NavHarness::settle();
    }
    // Read afresh from the widget tree at each call, so a test can poll it while the answer is on
    // its way. Hidden choice rows and those with another name prefix are left out.
    QList<FormChoiceRow*> rows() const
    {
        QList<FormChoiceRow*> out;
        for (FormChoiceRow* r : nav->window->findChildren<FormChoiceRow*>())
            if (r->objectName().startsWith(u"vip-flag-row-"_s) && r->isVisibleTo(nav->window.get()))
                out << r;
        return out;
    }

    std::unique_ptr<NavHarness> nav;
    std::optional<QCoro::Task<PageResultValue>> task;
};

} // namespace

TEST_F(VipFlagPageTest, ListsTheTagsUnchosenAndATapClosesWithThatTag)
{
    server.on(VipRequests::kVipFlagsCode, [](const LoopbackRequest&) {
        JsonList list;
        for (const QString& t : {u"金卡会员"_s, u"银卡会员"_s, u"一个很长很长的标签，长到要换行才放得下的那一种"_s})
            list.append(Json(JsonMap{{u"VIPFLAG"_s, t}}));
        return LoopbackReply::ok(JsonMap{{u"List"_s, list}});
    });
    open(new VipFlagPage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows().size() == 3; }, kBound));
    QStringList titles;
    for (FormChoiceRow* r : rows()) {
        titles << r->titleView()->text();
        EXPECT_FALSE(r->radio()->isChecked()) << "no row starts chosen";
    }
    EXPECT_EQ(titles.mid(0, 2), (QStringList{u"金卡会员"_s, u"银卡会员"_s}));
    EXPECT_EQ(server.requestsFor(VipRequests::kVipFlagsCode).size(), 1) << "one answer holds the whole list";
    auto* footer = nav->window->findChild<QLabel*>(u"pagedListFooter"_s);
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->text(), u"已经全部加载完毕"_s) << "nothing more to load";
    QTest::mouseClick(rows().at(1), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->isReady(); }, kBound));
    // The task is already ready here, so waitFor hands back the value without waiting.
    const PageResultValue picked = QCoro::waitFor(*task);
    ASSERT_TRUE(picked.canConvert<VipFlagModel>());
    EXPECT_EQ(picked.value<VipFlagModel>().VIPFLAG(), u"银卡会员"_s);
}

// Two shapes are tried: an answer with no List key, and one whose List is an object instead of an
// array. Both must leave the page open and empty, and popping it without a choice must give an
// invalid value.
TEST_F(VipFlagPageTest, AnswersWithoutAListShowNoRowsAndClosingGivesNothing)
{
    for (const char* body : {R"({})", R"({"List":{"VIPFLAG":"x"}})"}) {
        SCOPED_TRACE(body);
        server.on(VipRequests::kVipFlagsCode,
                  [body](const LoopbackRequest&) { return LoopbackReply::ok(*Json::parse(QByteArrayView(body))); });
        // Without this, the second round's wait would be met at once by the first round's request.
        server.clearRequests();
        open(new VipFlagPage);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestsFor(VipRequests::kVipFlagsCode).isEmpty(); }, kBound));
        // The server has the request before the page has the answer, so rows that should not
        // appear are given time to do so before the check.
        NavHarness::settle();
        EXPECT_TRUE(rows().isEmpty());
        AppNavigator::pop(nav->window->findChild<VipFlagPage*>());
        ASSERT_TRUE(QTest::qWaitFor([&] { return task->isReady(); }, kBound));
        EXPECT_FALSE(QCoro::waitFor(*task).isValid());
    }
}

TEST_F(VipFlagPageTest, TheWeChatPageShowsTheShopsCodeOrTheServersRefusal)
{
    struct Case
    {
        const char* name;
        LoopbackReply reply;
        bool hasCode;
        QString message;
    };
    // A null BarCode means no code and expects no message; a refusal means no code either, but its
    // text must reach the Hud.
    const Case cases[] = {
        {"the shop's code", LoopbackReply::ok(JsonMap{{u"BarCode"_s, u"join-900101"_s}}), true, {}},
        {"no code for the shop", LoopbackReply::ok(JsonMap{{u"BarCode"_s, nullptr}}), false, {}},
        {"refused", LoopbackReply::fail(u"门店未开通"_s), false, u"门店未开通"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The request carries the session's ShopID, checked at the end of the round, so the login
        // comes before the page opens.
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}}), u"sid"_s);
        server.clearRequests();
        server.once(VipRequests::kShopQrCode, c.reply);
        nav.reset();
        nav = std::make_unique<NavHarness>(QSize(1280, 800));
        nav->setRoot(u"ShopPage"_s);
        AppNavigator::push(new AddWeChatVipPage);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestsFor(VipRequests::kShopQrCode).isEmpty(); }, kBound));
        auto* list = nav->window->findChild<VipWeChatQrList*>();
        ASSERT_NE(list, nullptr);
        // A code that arrives can be waited for, but the lack of one cannot, so the other cases
        // rest on the settling before the final check.
        if (c.hasCode) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return list->qrCode()->hasCode(); }, kBound));
        }
        if (!c.message.isEmpty()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().contains(c.message); }, kBound));
        }
        NavHarness::settle();
        EXPECT_EQ(list->qrCode()->hasCode(), c.hasCode);
        EXPECT_EQ(server.requestsFor(VipRequests::kShopQrCode).size(), 1) << "fetched once per opening";
        EXPECT_EQ(server.requestsFor(VipRequests::kShopQrCode).at(0).param(u"ShopID"_s), u"900101"_s);
    }
}

TEST_F(VipFlagPageTest, Pictures)
{
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}}), u"sid"_s);
    server.on(VipRequests::kShopQrCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"BarCode"_s, u"join-900101"_s}});
    });
    server.on(VipRequests::kVipFlagsCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{
            {u"List"_s,
             JsonList{Json(JsonMap{{u"VIPFLAG"_s, u"金卡会员"_s}}), Json(JsonMap{{u"VIPFLAG"_s, u"老顾客"_s}})}}});
    });
    // 2 styles, 2 brightnesses, 3 languages and 2 sizes make 24 looks with two pictures each, so
    // 48 in all; the tag keeps their names apart.
    for (const UiStyle style : {UiStyle::classic, UiStyle::modern})
        for (const Brightness brightness : {Brightness::light, Brightness::dark})
            for (const S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En})
                for (const QSize size : {QSize(480, 1000), QSize(1280, 900)}) {
                    LookScope look(style, brightness);
                    LanguageScope language(kind);
                    const QString tag = u"%1-%2-%3-%4"_s.arg(style == UiStyle::classic ? u"classic"_s : u"modern"_s)
                                            .arg(brightness == Brightness::dark ? u"dark"_s : u"light"_s)
                                            .arg(int(kind))
                                            .arg(size.width());
                    nav.reset();
                    nav = std::make_unique<NavHarness>(size);
                    nav->setRoot(u"ShopPage"_s);
                    AppNavigator::push(new AddWeChatVipPage);
                    EXPECT_TRUE(
                        QTest::qWaitFor([&] { return nav->window->findChild<VipQrCode*>()->hasCode(); }, kBound));
                    NavHarness::settle();
                    EXPECT_TRUE(saveShot(nav->window->grab(), u"wechat-vip-"_s + tag));
                    // open() drops the WeChat window, so its picture has to be saved before this.
                    open(new VipFlagPage, size);
                    EXPECT_TRUE(QTest::qWaitFor([&] { return rows().size() == 2; }, kBound));
                    NavHarness::settle();
                    EXPECT_TRUE(saveShot(nav->window->grab(), u"vip-flag-"_s + tag));
                }
}
