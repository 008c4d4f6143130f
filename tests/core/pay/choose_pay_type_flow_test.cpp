// One opening of the pay-type sheet without its view: the parameters it builds, the points it
// lets through and what an ordinary pay type hands to the page.

#include "core/pay/choose_pay_type_sheet.h"

#include "core/session/session.h"
#include "support/await_task.h"

#include <QtGlobal>
#include <stdexcept>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs ChoosePayTypeFlow without a widget: buildParams is called directly, and confirm is awaited
// to its end so that the choices caught by onChoice can be counted. The fixture swaps the static
// IntegralDeduction::companyConfig for a fixed rate and puts the old function back afterwards. Log
// output is caught by a Qt message handler that fills a list shared by the whole file.
PayTypeModel cash()
{
    return PayTypeModel(JsonMap{{u"ID"_s, u"1"_s}, {u"NAME"_s, u"现金"_s}, {u"ISSYS"_s, false}});
}

// Global because a Qt message handler is a plain function pointer and cannot capture a local list.
// A test has to clear it before it installs collect.
QStringList debugLines;
void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    debugLines << message;
}

class ChoosePayTypeFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shop test relies on this: with a user left over in the session, the shop would not
        // be empty.
        Session::instance().clear();
        saved_ = IntegralDeduction::companyConfig;
        // At 0.01 per point, 1234 points are worth 12.34, which takes 50 down to the 37.66
        // expected below.
        IntegralDeduction::companyConfig = [] { return JsonMap{{u"INTEGRALRATE"_s, 0.01}}; };
    }
    void TearDown() override { IntegralDeduction::companyConfig = saved_; }

private:
    std::function<JsonMap()> saved_;
};

} // namespace

TEST_F(ChoosePayTypeFlowTest, BuildingDropsNoneValuesAndSurvivesABrokenBuilder)
{
    const struct
    {
        const char* name;
        PayParamsBuilder builder;
        std::optional<QStringList> keys;
        bool logged;
    } cases[] = {
        {"none values dropped, order kept",
         [](const PayTypeModel&, const Decimal&, qint64, const Decimal&) {
             // Null is dropped but an empty string is a value and stays, so three entries leave b
             // and a, in the order given and not sorted.
             return std::optional<JsonMap>(JsonMap{{u"b"_s, 1}, {u"gone"_s, nullptr}, {u"a"_s, u""_s}});
         },
         QStringList{u"b"_s, u"a"_s}, false},
        {"the builder gives none", [](const PayTypeModel&, const Decimal&, qint64, const Decimal&) {
             return std::optional<JsonMap>();
         },
         std::nullopt, false},
        {"the builder throws",
         [](const PayTypeModel&, const Decimal&, qint64, const Decimal&) -> std::optional<JsonMap> {
             // The flow has to catch this. The result is nullopt, just as for a builder that gives
             // none, and only the log line tells the two apart.
             throw std::runtime_error("boom");
         },
         std::nullopt, true},
        {"no builder", PayParamsBuilder(), std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        debugLines.clear();
        // Installed around the one call only, so that other messages still go to the earlier
        // handler.
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        ChoosePayTypeFlow flow({.buildParams = c.builder, .amount = Decimal(10)});
        const std::optional<JsonMap> built = flow.buildParams(cash(), Decimal(10), 0, Decimal());
        qInstallMessageHandler(previous);
        EXPECT_EQ(built.has_value(), c.keys.has_value());
        // The expectation above does not stop the case on a mismatch, so both optionals are tested
        // before they are read.
        if (built && c.keys) {
            EXPECT_EQ(built->keys(), *c.keys);
        }
        EXPECT_EQ(debugLines.contains(u"ChoosePayTypeFlow buildParams error: boom"_s), c.logged) << debugLines.join('|').toStdString();
    }
}

// Points count only when the sheet offers them and the cashier switched them on.
TEST_F(ChoosePayTypeFlowTest, PointsAreUsedOnlyWhenAllowedAndChosen)
{
    const struct
    {
        bool allow, use;
        qint64 points;
        QString amount;
    } cases[] = {{true, true, 1234, u"37.66"_s}, {true, false, 0, u"50"_s}, {false, true, 0, u"50"_s},
                 {false, false, 0, u"50"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "allow " << c.allow << " use " << c.use);
        QList<PayChoice> handed;
        ChoosePayTypeFlow flow({.memberPoints = 1234,
                                .allowPoints = c.allow,
                                .amount = PayMoney::parse(u"50"_s),
                                .onChoice = [&](const PayChoice& p) { handed.append(p); }});
        awaitTask(flow.confirm(cash(), c.use));
        // Stops the test here, as handed[0] must not be read from an empty list.
        ASSERT_EQ(handed.size(), 1);
        EXPECT_EQ(handed[0].payIntegral, c.points);
        EXPECT_EQ(handed[0].amount.toString(), c.amount);
        EXPECT_EQ(handed[0].clientSn, QString());
    }
}

TEST_F(ChoosePayTypeFlowTest, TheShopIsTheSignedInUsersUnlessGiven)
{
    EXPECT_EQ(ChoosePayTypeFlow({.shopId = u"77"_s}).shopId(), u"77"_s);
    EXPECT_EQ(ChoosePayTypeFlow({}).shopId(), QString()) << "nobody signed in";
}

// A scan pay type of another kind is an ordinary pay type.
TEST_F(ChoosePayTypeFlowTest, OnlyTheSystemScanPayStartsTheScanBranch)
{
    QList<PayChoice> handed;
    ChoosePayTypeFlow flow({.amount = Decimal(5), .onChoice = [&](const PayChoice& p) { handed.append(p); }});
    // It bears the scan pay type's name, but ISSYS is false, so confirm hands it straight to the
    // page without building parameters.
    awaitTask(flow.confirm(PayTypeModel(JsonMap{{u"NAME"_s, u"扫码支付"_s}, {u"ISSYS"_s, false}}), false));
    ASSERT_EQ(handed.size(), 1);
    EXPECT_FALSE(handed[0].params.has_value());
}
