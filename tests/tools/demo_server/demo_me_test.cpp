#include "demo_fixture.h"

#include "core/net/api_exception.h"
#include "features/me/me_requests.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The demo's password change judges the current password by its digest and keeps the account's
// password, so the next visitor still signs in with the published one.
TEST_F(DemoTest, ThePasswordChangeChecksTheCurrentPassword)
{
    signInRetail();
    const auto refusal = [](const QString& current) {
        try {
            awaitTask(MeRequests::changePassword(current, u"new-one"_s));
        } catch (const ApiException& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(refusal(u"wrong"_s), u"原密码错误"_s);
    EXPECT_EQ(refusal(u"demo123"_s), QString());
    EXPECT_EQ(refusal(u"demo123"_s), QString()) << "the password stays";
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
