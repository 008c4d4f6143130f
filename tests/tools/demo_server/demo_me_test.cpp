#include "demo_fixture.h"

#include "core/net/api_exception.h"
#include "features/me/me_requests.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The demo's password change judges the current password by its digest and keeps the new one for
// the run: the next sign-in takes the new password and refuses the old.
TEST_F(DemoTest, ThePasswordChangeChecksTheCurrentPasswordAndKeepsTheNewOne)
{
    signInRetail();
    const auto refusal = [](auto&& task) {
        try {
            awaitTask(std::move(task));
        } catch (const ApiException& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(refusal(MeRequests::changePassword(u"wrong"_s, u"newpw88"_s)), u"原密码错误"_s);
    EXPECT_EQ(refusal(MeRequests::changePassword(u"demo123"_s, u"newpw88"_s)), QString());
    EXPECT_EQ(refusal(MeRequests::changePassword(u"demo123"_s, u"again"_s)), u"原密码错误"_s)
        << "the old password is no longer the current one";
    const auto signIn = [&](const QString& password) {
        return refusal(Api::login(u"18800000001"_s, u"admin"_s, password));
    };
    EXPECT_EQ(signIn(u"demo123"_s), u"商家代码、账号或密码错误"_s);
    EXPECT_EQ(signIn(u"newpw88"_s), QString());
    // The cashier of the same company keeps its own password.
    EXPECT_EQ(refusal(Api::login(u"18800000001"_s, u"cashier"_s, u"demo123"_s)), QString());
}

// The rest of the Me tab against the demo: feedback taken, the mall's six items with two struck
// prices and pictures of their own, and the deletion that takes only the code sent.
TEST_F(DemoTest, TheMallListsSixItemsWithPicturesAndTwoStruckPrices)
{
    signInRetail();
    awaitTask(MeRequests::sendFeedback(u"好用"_s, u"13800000000"_s));
    const QList<JsonMap> items = awaitTask(MeRequests::onlineMallItems());
    ASSERT_EQ(items.size(), 6);
    int struck = 0;
    for (const JsonMap& item : items) {
        EXPECT_FALSE(item.contains(u"colour"_s)) << "the demo's own key stays home";
        const float price = float(J::dbl(item.value(u"PRICE"_s)));
        const Json remark = item.value(u"REMARKPRICE"_s);
        if (!remark.isNull() && float(J::dbl(remark)) != price)
            ++struck;
        QNetworkAccessManager net;
        QNetworkReply* reply = net.get(
            QNetworkRequest(QUrl(server.baseUrl() + u"/appimage/"_s + J::str(item.value(u"ID"_s)) + u".png"_s)));
        ASSERT_TRUE(QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000));
        QImage picture;
        EXPECT_TRUE(picture.loadFromData(reply->readAll())) << J::str(item.value(u"ID"_s)).toStdString();
        reply->deleteLater();
    }
    EXPECT_EQ(struck, 2);
}

TEST_F(DemoTest, DeletionTakesTheCodeSentAndKeepsTheCompany)
{
    signInRetail();
    const QString phone = Session::instance().loginModelOrEmpty().CompanyCode();
    ASSERT_FALSE(phone.isEmpty());
    const auto refusal = [phone](const QString& code) {
        try {
            awaitTask(MeRequests::unregister(phone, code));
        } catch (const ApiException& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(refusal(u"123456"_s), u"验证码错误"_s) << "no code sent yet";
    awaitTask(MeRequests::sendUnregisterCode(phone));
    EXPECT_EQ(refusal(u"654321"_s), u"验证码错误"_s);
    EXPECT_EQ(refusal(u"123456"_s), QString());
    signInRetail(); // the company is still there
    EXPECT_EQ(Session::instance().loginModelOrEmpty().CompanyCode(), phone);
}
