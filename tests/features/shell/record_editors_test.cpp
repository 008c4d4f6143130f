// The record editors of goods, stock, users and members keep the writes' promises: a save whose
// answer is lost is told as possibly done, the same save is sent again only after the user was
// asked, and an editor opened without its permission closes without sending anything.

#include "core/net/api.h"
#include "core/net/unanswered_writes.h"
#include "core/session/purview.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "features/goods/add_goods_page.h"
#include "features/goods/edit_goods_page.h"
#include "features/goods/goods_requests.h"
#include "features/goods/goods_stock_move_page.h"
#include "features/goods/goods_type_page.h"
#include "features/goods/goods_unit_page.h"
#include "features/service/service_fixture.h"
#include "features/settings/settings_requests.h"
#include "features/settings/user_info_page.h"
#include "features/settings/user_purview_page.h"
#include "features/stock/purchase/pur_bill_editor.h"
#include "features/stock/stock_check_bill_view.h"
#include "features/stock/stock_transfer_bill_view.h"
#include "features/vip/add_vip_page.h"
#include "features/vip/edit_vip_page.h"
#include "features/vip/vip_requests.h"

#include <QPointer>
#include <QPushButton>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

struct Editor
{
    const char* name;
    std::function<AppPage*()> open;
};

// Every ported editor, as something opens it.
const Editor kEditors[] = {
    {"add goods", [] { return static_cast<AppPage*>(new AddGoodsPage); }},
    {"edit goods",
     [] {
         return static_cast<AppPage*>(new EditGoodsPage(GoodsModel(JsonMap{{u"ID"_s, u"G1"_s}})));
     }},
    {"stock in",
     [] {
         return static_cast<AppPage*>(new GoodsInStockPage(GoodsModel(JsonMap{{u"ID"_s, u"G1"_s}})));
     }},
    {"stock out",
     [] {
         return static_cast<AppPage*>(new GoodsOutStockPage(GoodsModel(JsonMap{{u"ID"_s, u"G1"_s}})));
     }},
    {"add category", [] { return static_cast<AppPage*>(new AddGoodsTypePage); }},
    {"add unit", [] { return static_cast<AppPage*>(new AddGoodsUnitPage); }},
    {"add user", [] { return static_cast<AppPage*>(new AddUserInfoPage); }},
    {"edit user",
     [] {
         return static_cast<AppPage*>(new EditUserInfoPage(UserInfoModel(JsonMap{{u"USERID"_s, u"U1"_s}})));
     }},
    {"user permissions", [] { return static_cast<AppPage*>(new UserPurviewPage(std::nullopt, std::nullopt)); }},
    {"add member", [] { return static_cast<AppPage*>(new AddVipPage); }},
    {"edit member",
     [] {
         return static_cast<AppPage*>(new EditVipPage(VipInfoModel(JsonMap{{u"ID"_s, u"V1"_s}})));
     }},
    {"purchase bill", [] { return static_cast<AppPage*>(new AddPurInStockPage); }},
    {"stock check bill", [] { return static_cast<AppPage*>(new AddStockCheckPage); }},
    {"stock transfer bill", [] { return static_cast<AppPage*>(new AddStockTransferPage); }},
};

// A filled-in form and the press of its save.
struct Save
{
    const char* name;
    QString code;
    std::function<AppPage*()> open;
    std::function<void(QWidget*)> press;
};

QPushButton* buttonOf(QWidget* page, const QString& bar, int index = 0)
{
    auto* b = page->findChild<BottomButtonBar*>(bar);
    return b ? b->button(index) : nullptr;
}

void click(QPushButton* button)
{
    ASSERT_NE(button, nullptr);
    button->click();
}

const QList<Save>& saves()
{
    static const QList<Save> all{
        {"stock in", GoodsCatalogRequests::kStockMoveCode,
         [] {
             auto* page = new GoodsInStockPage(GoodsModel(JsonMap{{u"ID"_s, u"G1"_s}}));
             page->findChild<AppTextField*>(u"stockMove.qty"_s)->setText(u"7"_s);
             return page;
         },
         [](QWidget* page) { click(buttonOf(page, u"stockMove.bar"_s)); }},
        {"add category", GoodsCatalogRequests::kTypeSaveCode,
         [] {
             auto* page = new AddGoodsTypePage;
             page->findChild<AppTextField*>(u"goodsType.name"_s)->setText(u"果汁"_s);
             return page;
         },
         [](QWidget* page) { click(buttonOf(page, u"goodsType.saveBar"_s)); }},
        {"add user", SettingsRequests::kAddUserCode,
         [] {
             auto* page = new AddUserInfoPage;
             page->nameRow()->field()->setText(u"李四"_s);
             page->accountRow()->field()->setText(u"li4"_s);
             return page;
         },
         [](QWidget* page) { click(buttonOf(page, u"settings-b-user-add-save"_s)); }},
        {"edit member", VipRequests::kEditVipCode,
         [] {
             return new EditVipPage(VipInfoModel(JsonMap{{u"ID"_s, u"V1"_s},
                                                         {u"NAME"_s, u"王芳"_s},
                                                         {u"CODE"_s, u"1001"_s},
                                                         {u"MOBILENO"_s, u"13800138000"_s}}));
         },
         [](QWidget* page) { click(page->findChild<QPushButton*>(u"edit-vip-save"_s)); }},
    };
    return all;
}

class RecordEditorsTest : public ServicePageTest
{
protected:
    void SetUp() override
    {
        ServicePageTest::SetUp();
        for (const Save& s : saves())
            server.on(s.code, [this](const LoopbackRequest&) {
                LoopbackReply reply = LoopbackReply::ok(JsonMap{{u"ID"_s, u"N1"_s}, {u"Outid"_s, u"N1"_s}});
                return std::exchange(holdNext, false) ? reply.hold() : reply;
            });
    }
    void TearDown() override
    {
        UnansweredWrites::instance().clear();
        ServicePageTest::TearDown();
    }
    // The lost answer told, in a question with the offer to check the list (closed here) or as a
    // message.
    bool toldLost()
    {
        const QString lost = UnansweredWrites::lostText();
        if (!waitFor([&] { return told(lost) || (question() && question()->text() == lost); }))
            return false;
        if (question())
            answer(u"dialogButton1"_s);
        return true;
    }

    bool holdNext = false;
};

} // namespace

TEST_F(RecordEditorsTest, ALostSaveIsToldAsPossiblyDoneAndIsSentAgainOnlyWhenTheUserSaysSo)
{
    grantEveryPermission();
    for (const Save& s : saves()) {
        SCOPED_TRACE(s.name);
        UnansweredWrites::instance().clear();
        server.clearRequests();
        toldTexts.clear();
        openWindow(QSize(900, 800));
        QPointer<AppPage> page = push(s.open());

        holdNext = true;
        s.press(page);
        ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
        server.dropHeld();
        EXPECT_TRUE(toldLost());
        ASSERT_TRUE(page) << "the form stays with its input";
        EXPECT_EQ(sent(s.code), 1);

        // The same save again: asked first, and a no sends nothing.
        s.press(page);
        EXPECT_EQ(answer(u"dialogCancel"_s), UnansweredWrites::resendQuestion());
        NavHarness::settle();
        EXPECT_EQ(sent(s.code), 1);
        ASSERT_TRUE(page);

        // After checking, the user sends it once more, and the form closes.
        s.press(page);
        EXPECT_EQ(answer(u"dialogConfirm"_s), UnansweredWrites::resendQuestion());
        EXPECT_TRUE(waitSent(s.code, 2));
        EXPECT_TRUE(waitFor([&] { return page.isNull() || !page->isVisible(); })) << "saved, the form closes";
        EXPECT_EQ(sent(s.code), 2);
        nav.reset();
    }
}

// Opened by whatever means, an editor without its permission says so and closes; nothing is sent.
TEST_F(RecordEditorsTest, AnEditorWithoutItsPermissionClosesAndSendsNothing)
{
    QStringList notices;
    Purview::instance().setNoticeHandler([&](Purview::NoticeKind, const QString& text) { notices << text; });
    // The list is loaded and grants nothing.
    server.on(Purview::kLoadCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"List"_s, JsonList{}}});
    });
    awaitTask(Purview::instance().load());
    ASSERT_TRUE(Purview::instance().loaded()) << notices.join(u" | "_s).toStdString();
    for (const Editor& e : kEditors) {
        SCOPED_TRACE(e.name);
        notices.clear();
        server.clearRequests();
        openWindow(QSize(900, 800));
        // Watched before it goes up: it may be gone by the time the push has settled.
        QPointer<AppPage> page = e.open();
        push(page.data());
        EXPECT_TRUE(waitFor([&] { return page.isNull() || !page->isVisible(); })) << "the editor closes";
        EXPECT_TRUE(notices.contains(u"您无权进行此操作."_s)) << notices.join(u" | "_s).toStdString();
        nav.reset();
    }
    // A save pressed on a form that never showed is checked again before it goes.
    for (const Save& s : saves()) {
        SCOPED_TRACE(s.name);
        openWindow(QSize(900, 800));
        QPointer<AppPage> page = s.open();
        page->setParent(nav->window.get());
        server.clearRequests();
        s.press(page);
        NavHarness::settle();
        EXPECT_EQ(sent(s.code), 0);
        delete page.data();
        nav.reset();
    }
    Purview::instance().setNoticeHandler({});
}
