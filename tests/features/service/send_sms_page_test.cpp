// The member notice SMS against the loopback server: the account's signature, the counts, the
// refusals before any request and one send for a double click.

#include "features/marketing/marketing_requests.h"
#include "features/marketing/send_sms_page.h"

#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/form/form_controls.h"
#include "service_fixture.h"

#include <QPlainTextEdit>

using namespace Qt::StringLiterals;
namespace R = MarketingRequests;

namespace {

// Opens the SMS page for a logged-in company. The login comes before the page because both the
// account request and the fallback signature take their company from the session.
class SendSmsPageTest : public ServicePageTest
{
protected:
    void SetUp() override
    {
        ServicePageTest::SetUp();
        Session::instance().beginLogin(
            LoginModel(
                JsonMap{{u"ShopID"_s, u"900201"_s}, {u"CompanyID"_s, u"9002"_s}, {u"CompanyName"_s, u"演示美发"_s}}),
            u"sid"_s);
        openWindow();
    }
    SendSmsPage* open(QList<VipInfoModel> vips, const JsonMap& account)
    {
        // The answer is set before the page is pushed, since the page asks for the account on its
        // own when it opens.
        server.on(R::kSmsAccountCode, [account](const LoopbackRequest&) { return LoopbackReply::ok(account); });
        auto* page = push(new SendSmsPage(std::move(vips)));
        // This waits for the request only, not for its answer; a test that needs the signature has
        // to wait for it as well.
        waitSent(R::kSmsAccountCode, 1);
        return page;
    }
    // The second member has no MOBILENO, to show how such a recipient is counted and sent.
    static QList<VipInfoModel> three()
    {
        return {VipInfoModel(JsonMap{{u"ID"_s, u"1"_s}, {u"NAME"_s, u"a"_s}, {u"MOBILENO"_s, u"1"_s}}),
                VipInfoModel(JsonMap{{u"ID"_s, u"2"_s}, {u"NAME"_s, u"b"_s}}),
                VipInfoModel(JsonMap{{u"ID"_s, u"3"_s}, {u"NAME"_s, u"c"_s}, {u"MOBILENO"_s, u"3"_s}})};
    }
    QAbstractButton* sendButton() const { return shown<BottomButtonBar>(u"send-sms-confirm"_s)->button(0); }
};

} // namespace

TEST_F(SendSmsPageTest, TheAccountSignsAndTheCountsFollow)
{
    auto* page = open(three(), JsonMap{{u"IsUseSign"_s, true}, {u"SmsSign"_s, u""_s}, {u"SMSNumber"_s, 12}});
    EXPECT_EQ(server.requestsFor(R::kSmsAccountCode).first().param(u"Companyid"_s), u"9002"_s);
    // With IsUseSign on, the account's SmsSign is used as it stands: an empty one gives bare
    // brackets, not the company's name.
    ASSERT_TRUE(waitFor([&] { return page->signature() == u"【】"_s; })) << "its own signature, also when empty";
    EXPECT_EQ(page->characters(), 9);
    // Three recipients at one message each make 3, and the one without a number is counted too.
    EXPECT_EQ(page->billable(), 3) << "every recipient is at least one message";
}

TEST_F(SendSmsPageTest, RefusalsSendNothingAndADoubleClickSendsOnce)
{
    auto* page = open(three(), JsonMap{{u"IsUseSign"_s, false}, {u"SmsSign"_s, u"x"_s}});
    // With IsUseSign off the "x" is ignored and the session's CompanyName takes its place.
    ASSERT_TRUE(waitFor([&] { return page->signature() == u"【演示美发】"_s; })) << "the company's name";
    QPlainTextEdit* text = shown<AppTextField>(u"send-sms-content"_s)->textEdit();
    // Here blanks alone count as empty, unlike in the return-visit remark, where a single space is
    // accepted.
    text->setPlainText(u"   "_s);
    QTest::mouseClick(sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return told(u"短信内容不能为空"_s); }));
    EXPECT_EQ(sent(R::kSendSmsCode), 0);

    // The 300 ms delay keeps the first send pending while the second click arrives; with an
    // immediate answer the double click would prove nothing.
    server.once(R::kSendSmsCode, LoopbackReply::fail(u"短信余额不足"_s).after(300));
    text->setPlainText(u" 生日快乐"_s);
    QTest::mouseClick(sendButton(), Qt::LeftButton);
    QTest::mouseClick(sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return told(u"短信余额不足"_s); }));
    EXPECT_EQ(sent(R::kSendSmsCode), 1);
    // A failed send must give the button back, or the user could not try again.
    ASSERT_TRUE(waitFor([&] { return sendButton()->isEnabled(); })) << "the button works again";
    const LoopbackRequest r = server.requestsFor(R::kSendSmsCode).first();
    // The check ignores blanks, but the text itself is sent untrimmed, with its leading space.
    EXPECT_EQ(r.param(u"SmsRemark"_s), u" 生日快乐"_s);
    EXPECT_EQ(
        r.param(u"MobileList"_s),
        u"[{\"MobileNo\":\"1\",\"MobileName\":\"a\"},{\"MobileName\":\"b\"},{\"MobileNo\":\"3\",\"MobileName\":\"c\"}]"_s)
        << "a member without MOBILENO goes without the key";
}

TEST_F(SendSmsPageTest, WithoutMembersNothingIsSent)
{
    // With no recipients the page still opens, and the refusal comes only when the button is
    // pressed.
    open({}, JsonMap{});
    QTest::mouseClick(sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return told(u"请先选择会员"_s); }));
    EXPECT_EQ(sent(R::kSendSmsCode), 0);
}
