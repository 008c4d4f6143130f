// The demo's suppliers, asked with the client's own parameters as the retail manager: paging,
// search, saves and deletes that stay, the settlement types and a statement that adds up.

#include "core/model/j.h"
#include "core/net/api.h"
#include "demo_fixture.h"
#include "features/stock/stock_requests.h"
#include "features/stock/supplier_form.h"

#include <QDateTime>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace StockRequests;

namespace {

class DemoSuppliersTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }
    JsonMap call(const QString& code, const JsonMap& params) { return J::map(awaitTask(Api::call(code, params))); }
    static JsonList joined(const JsonList& a, const JsonList& b)
    {
        JsonList out; // lists share their items when copied
        for (const Json& v : a)
            out.append(v);
        for (const Json& v : b)
            out.append(v);
        return out;
    }
    JsonList list(const QString& filter = {}, int page = 1)
    {
        return call(kSupplierListCode, supplierListParams(page, filter)).value(u"DataArr"_s).listValue();
    }
    static QStringList idsOf(const JsonList& rows)
    {
        QStringList ids;
        for (const Json& r : rows)
            ids << J::str(r.mapValue().value(u"ID"_s));
        return ids;
    }
};

} // namespace

TEST_F(DemoSuppliersTest, TwentyFiveSuppliersInTwoPagesTwoOfThemDisabled)
{
    const JsonMap first = call(kSupplierListCode, supplierListParams(1, QString()));
    EXPECT_EQ(J::integer(first.value(u"TotalNumber"_s)), 25);
    EXPECT_EQ(J::integer(first.value(u"PageNumber"_s)), 2);
    const JsonList all = joined(first.value(u"DataArr"_s).listValue(), list({}, 2));
    ASSERT_EQ(all.size(), 25);
    int stopped = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        stopped += J::boolean(all.at(i).mapValue().value(u"ISSTOP"_s));
        EXPECT_EQ(J::integer(all.at(i).mapValue().value(u"RN"_s)), i + 1);
    }
    EXPECT_EQ(stopped, 2);
    EXPECT_EQ(idsOf(list(u"gys003"_s)), QStringList{u"9001S003"_s}) << "codes match whatever the case";
    EXPECT_EQ(list(u"农夫"_s).size(), 1);
}

TEST_F(DemoSuppliersTest, ANewcomerAddsEditsAndDeletesASupplier)
{
    StockOtherSupplierForm form;
    form.code = u"NEW01"_s;
    form.name = u"新来的供应商"_s;
    form.firstMoney = u"150"_s;
    awaitTask(Api::call(kSupplierSaveCode, form.params(QString())));
    JsonList found = list(u"NEW01"_s);
    ASSERT_EQ(found.size(), 1);
    const SupplierModel added(found.at(0).mapValue());
    EXPECT_EQ(added.NAME(), u"新来的供应商"_s);
    EXPECT_DOUBLE_EQ(J::dbl(added.FIRSTMONEY()), 150);

    StockOtherSupplierForm edit(added);
    edit.name = u"改过名的供应商"_s;
    edit.isStop = true;
    awaitTask(Api::call(kSupplierSaveCode, edit.params(supplierIdOf(added.values()))));
    found = list(u"NEW01"_s);
    ASSERT_EQ(found.size(), 1) << "an update, not a second supplier";
    EXPECT_EQ(SupplierModel(found.at(0).mapValue()).NAME(), u"改过名的供应商"_s);
    EXPECT_TRUE(SupplierModel(found.at(0).mapValue()).ISSTOP());

    // Reconciled with no bills yet: its balance is the opening balance.
    const JsonList checked = call(kSupplierCheckCode, supplierCheckParams(1, u"NEW01"_s, 0)).value(u"DataArr"_s).listValue();
    ASSERT_EQ(checked.size(), 1);
    EXPECT_TRUE(checked.at(0).mapValue().value(u"LASTTIME"_s).isNull());
    EXPECT_DOUBLE_EQ(J::dbl(checked.at(0).mapValue().value(u"CURRMONEY"_s)), 150);

    StockOtherSupplierForm duplicate;
    duplicate.code = u"GYS001"_s;
    duplicate.name = u"重复"_s;
    EXPECT_EQ(apiError(Api::call(kSupplierSaveCode, duplicate.params(QString()))), u"供应商编码已存在"_s);

    awaitTask(Api::call(kSupplierDeleteCode, supplierDeleteParams(supplierIdOf(added.values()))));
    EXPECT_TRUE(list(u"NEW01"_s).isEmpty());
    EXPECT_EQ(apiError(Api::call(kSupplierDeleteCode, supplierDeleteParams(supplierIdOf(added.values())))),
              u"供应商不存在"_s);
}

TEST_F(DemoSuppliersTest, SettlementTypesSplitTheSuppliersByBalance)
{
    QSet<QString> seen;
    int total = 0;
    for (int type = 1; type <= 3; ++type) {
        SCOPED_TRACE(type);
        const JsonMap answer = call(kSupplierCheckCode, supplierCheckParams(1, QString(), type));
        const JsonList rows = answer.value(u"DataArr"_s).listValue();
        EXPECT_FALSE(rows.isEmpty());
        total += int(J::integer(answer.value(u"TotalNumber"_s)));
        for (const Json& r : rows) {
            const double balance = J::dbl(r.mapValue().value(u"CURRMONEY"_s));
            if (type == 1) {
                EXPECT_LT(std::abs(balance), 0.005);
            } else if (type == 2) {
                EXPECT_GT(balance, 0);
            } else {
                EXPECT_LT(balance, 0);
            }
            seen.insert(J::str(r.mapValue().value(u"ID"_s)));
        }
    }
    EXPECT_EQ(total, 25) << "every supplier falls in exactly one type";
    const JsonList all = call(kSupplierCheckCode, supplierCheckParams(2, QString(), 0)).value(u"DataArr"_s).listValue();
    bool noTrade = false;
    for (const Json& r : all)
        noTrade = noTrade || r.mapValue().value(u"LASTTIME"_s).isNull();
    EXPECT_TRUE(noTrade) << "one supplier has never traded";
}

TEST_F(DemoSuppliersTest, AStatementOfThirtyBillsWhoseTotalsAddUp)
{
    const QDateTime now = QDateTime::currentDateTime();
    const JsonMap first = call(kSupplierStatementCode, supplierStatementParams(1, now.addDays(-40).toMSecsSinceEpoch(),
                                                                                now.addDays(1).toMSecsSinceEpoch(),
                                                                                Json(u"9001S002"_s)));
    EXPECT_EQ(J::integer(first.value(u"TotalNumber"_s)), 30);
    const JsonList lines = joined(first.value(u"DataArr"_s).listValue(),
                                  call(kSupplierStatementCode,
                                       supplierStatementParams(2, now.addDays(-40).toMSecsSinceEpoch(),
                                                               now.addDays(1).toMSecsSinceEpoch(), Json(u"9001S002"_s)))
                                      .value(u"DataArr"_s)
                                      .listValue());
    ASSERT_EQ(lines.size(), 30);
    const JsonMap totals = first.value(u"TotalObj"_s).mapValue();
    double in = 0, inPay = 0, out = 0, outPay = 0;
    for (const Json& l : lines) {
        const JsonMap m = l.mapValue();
        const bool back = J::boolean(m.value(u"BILLTYPE"_s));
        (back ? out : in) += J::dbl(m.value(u"TOTALMONEY"_s));
        (back ? outPay : inPay) += J::dbl(m.value(u"PAYMONEY"_s));
        EXPECT_TRUE(QStringList({u"演示便利店 · 中山路店"_s, u"演示便利店 · 滨江店"_s}).contains(J::str(m.value(u"SHOPNAME"_s))))
            << "a shop of the company: " << J::str(m.value(u"SHOPNAME"_s)).toStdString();
    }
    EXPECT_NEAR(J::dbl(totals.value(u"INTOTALMONEY"_s)), in, 0.01);
    EXPECT_NEAR(J::dbl(totals.value(u"OUTPAYMONEY"_s)), outPay, 0.01);
    EXPECT_NEAR(J::dbl(totals.value(u"LASTMONEY"_s)),
                J::dbl(totals.value(u"FIRSTMONEY"_s)) + in - inPay - out + outPay, 0.01);
    EXPECT_NEAR(J::dbl(totals.value(u"LASTMONEY"_s)), J::dbl(lines.at(0).mapValue().value(u"CURRMONEY"_s)), 0.01)
        << "the newest line carries the closing balance";

    // A later range starts from the balance the earlier bills left.
    const JsonMap week = call(kSupplierStatementCode,
                              supplierStatementParams(1, now.addDays(-7).toMSecsSinceEpoch(),
                                                      now.addDays(1).toMSecsSinceEpoch(), Json(u"9001S002"_s)));
    const JsonList weekLines = week.value(u"DataArr"_s).listValue();
    ASSERT_FALSE(weekLines.isEmpty());
    EXPECT_LT(weekLines.size(), 10);
    EXPECT_NEAR(J::dbl(week.value(u"TotalObj"_s).mapValue().value(u"LASTMONEY"_s)),
                J::dbl(totals.value(u"LASTMONEY"_s)), 0.01);
}
