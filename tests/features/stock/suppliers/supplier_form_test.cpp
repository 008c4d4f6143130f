// The supplier record's checks, its save payload, its reading of a server record and the card.

#include "features/stock/stock_requests.h"
#include "features/stock/suppliers/supplier_form.h"

#include "support/language_scope.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// validate() hands back the same text it is given as the failure message, so two different texts
// show which of the two checks fired.
const QString kCode = u"编码不能为空"_s;
const QString kName = u"名称不能为空"_s;
} // namespace

TEST(SupplierForm, ValidateNamesOneFieldAtATime)
{
    // The result is nullopt on success and otherwise the message of the first check that fails.
    // The code is checked before the name, so at most one error stands afterwards: in the first
    // case both fields are blank, yet the name error is cleared and only the code is reported.
    // Blanks alone count as empty, while blanks around real text do not fail the check.
    const struct
    {
        const char* name;
        QString code, supplierName;
        std::optional<QString> result, codeError, nameError;
    } cases[] = {
        {"blank code clears a name error even with a blank name", u"   "_s, u""_s, kCode, kCode, std::nullopt},
        {"valid code, blank name", u"A1"_s, u"  "_s, kName, std::nullopt, kName},
        {"blanks around the code still count as a code", u"  A1 "_s, u"N"_s, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StockOtherSupplierForm form;
        // Both errors stand from an earlier check, so clearing shows.
        form.setCodeError(u"old"_s);
        form.setNameError(u"old"_s);
        form.code = c.code;
        form.name = c.supplierName;
        EXPECT_EQ(form.validate(kCode, kName), c.result);
        EXPECT_EQ(form.codeError(), c.codeError);
        EXPECT_EQ(form.nameError(), c.nameError);
    }
}

// The counter rises on success as well as on failure: two failures and one pass give 3. A listener
// on the error text alone would miss the second failure, because that text does not change.
TEST(SupplierForm, EveryCheckCountsSoTheViewMovesTheFocusEachTime)
{
    StockOtherSupplierForm form;
    QSignalSpy counted(&form, &StockOtherSupplierForm::validateCountChanged);
    form.validate(kCode, kName);
    form.validate(kCode, kName);
    form.code = u"A"_s;
    form.name = u"B"_s;
    form.validate(kCode, kName);
    EXPECT_EQ(counted.size(), 3) << "the same failure twice still signals";
    EXPECT_EQ(form.validateCount(), 3);
}

TEST(SupplierForm, SavePayloadKeepsTheServersKeyOrderAndTypes)
{
    StockOtherSupplierForm form;
    form.code = u" A1 "_s;
    form.name = u"N"_s;
    form.linker = u"L"_s;
    form.linkerPhone = u"LP"_s;
    form.remark = u"R"_s;
    form.address = u"AD"_s;
    form.tel = u"T"_s;
    form.fax = u"F"_s;
    form.phoneNo = u"P"_s;
    form.email = u"E"_s;
    form.qq = u"Q"_s;
    form.weixin = u"W"_s;
    form.isStop = true;
    form.firstMoney = u"12abc"_s;
    // A null id still yields an Id entry, and it must be text rather than a JSON null; the
    // isString check below holds that.
    const JsonMap p = form.params(QString());
    // QStringList equality depends on order, so this fails when a key moves as well as when one is
    // missing or renamed.
    EXPECT_EQ(p.keys(),
              (QStringList{u"Id"_s, u"Code"_s, u"Name"_s, u"Linker"_s, u"Linkerphoneno"_s, u"Remark"_s, u"Address"_s,
                           u"Tel"_s, u"Fax"_s, u"Phoneno"_s, u"Email"_s, u"Qq"_s, u"Weixin"_s, u"IsStop"_s,
                           u"FirstMoney"_s}));
    // These follow the key order after Id. The loop therefore reads key i + 1: at i = 3 it
    // compares Linkerphoneno with LP. IsStop and FirstMoney come after these twelve and are
    // checked on their own.
    const QStringList values = {u" A1 "_s, u"N"_s, u"L"_s, u"LP"_s, u"R"_s, u"AD"_s,
                                u"T"_s,    u"F"_s, u"P"_s, u"E"_s,  u"Q"_s, u"W"_s};
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(p.value(p.keys().at(i + 1)).stringValue(), values.at(i)) << p.keys().at(i + 1).toStdString();
    EXPECT_TRUE(p.value(u"Id"_s).isString());
    EXPECT_EQ(p.value(u"IsStop"_s).stringValue(), u"true"_s) << "a text, not a truth value";
    // The amount stays a real number even when it is whole, so 12 must not turn into an integer or
    // a text.
    EXPECT_EQ(p.value(u"FirstMoney"_s).type(), Json::Type::Real);
    EXPECT_DOUBLE_EQ(p.value(u"FirstMoney"_s).realValue(), 12);

    // The longest leading number counts and the rest is dropped. In the third case the leading
    // blank is skipped, -3.5e1 is read as -35 and the x is ignored. Text with no leading number,
    // empty text included, sends 0 instead of failing.
    const struct
    {
        QString text;
        double sent;
    } money[] = {{u""_s, 0}, {u"abc"_s, 0}, {u" -3.5e1x"_s, -35}, {u"0.10"_s, 0.1}};
    for (const auto& m : money) {
        form.firstMoney = m.text;
        EXPECT_DOUBLE_EQ(form.params(QString()).value(u"FirstMoney"_s).realValue(), m.sent) << m.text.toStdString();
    }
    form.isStop = false;
    EXPECT_EQ(form.params(QString()).value(u"IsStop"_s).stringValue(), u"false"_s);
}

TEST(SupplierForm, ReadsARecordWithTheOpeningBalanceThroughSinglePrecision)
{
    // The amount is narrowed to a float before it is rounded to two decimals. The float nearest to
    // 12.345 is about 12.3450003, just over the half, so it shows 12.35. 0.125 is exact in binary,
    // a true tie, and goes to the even digit as 0.12.
    const struct
    {
        const char* name;
        Json firstMoney;
        QString shown;
    } cases[] = {
        {"just above the half in single precision", Json(12.345), u"12.35"_s},
        {"an exact half goes to the even digit", Json(0.125), u"0.12"_s},
        {"missing", Json(), u"0.00"_s},
        {"as text", Json(u"7"_s), u"7.00"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The code is a number and the stop flag a text on purpose: the form has to accept either
        // JSON type for them.
        JsonMap row{{u"ID"_s, 5}, {u"CODE"_s, 1001}, {u"NAME"_s, u"甲"_s}, {u"ISSTOP"_s, u"1"_s}};
        // The missing case leaves the key out altogether instead of inserting a null.
        if (!c.firstMoney.isNull())
            row.insert(u"FIRSTMONEY"_s, c.firstMoney);
        const StockOtherSupplierForm form{SupplierModel(row)};
        EXPECT_EQ(form.firstMoney, c.shown);
        EXPECT_EQ(form.code, u"1001"_s) << "an integral code reads as its integer text";
        EXPECT_TRUE(form.isStop);
        // Filling the form from a record must not count as a check, or a view that reacts to the
        // count would act before the user has saved.
        EXPECT_EQ(form.validateCount(), 0);
    }
}

TEST(SupplierForm, RecordIdentifiersAndListParameters)
{
    using namespace StockRequests;
    // A missing key and a null value give the same null id, so callers need only one test for a
    // record without an id.
    EXPECT_TRUE(supplierIdOf(JsonMap{}).isNull());
    EXPECT_TRUE(supplierIdOf(JsonMap{{u"ID"_s, Json()}}).isNull());
    // A whole real number becomes plain integer text, without a decimal part.
    EXPECT_EQ(supplierIdOf(JsonMap{{u"ID"_s, 42.0}}).stringValue(), u"42"_s);
    EXPECT_EQ(supplierIdOf(JsonMap{{u"ID"_s, u"S-1"_s}}).stringValue(), u"S-1"_s);

    // The filter goes out with its blanks untouched; nothing trims it on the way.
    const JsonMap list = supplierListParams(3, u" 甲 "_s);
    EXPECT_EQ(list.keys(), (QStringList{u"PN"_s, u"ActionType"_s, u"FilterStr"_s}));
    EXPECT_EQ(list.value(u"PN"_s).intValue(), 3);
    EXPECT_EQ(list.value(u"ActionType"_s).intValue(), 1);
    EXPECT_EQ(list.value(u"FilterStr"_s).stringValue(), u" 甲 "_s);
    EXPECT_EQ(supplierCheckParams(2, u"x"_s, 3).keys(), (QStringList{u"PN"_s, u"filter"_s, u"type"_s}));
    EXPECT_EQ(supplierStatementParams(1, 10, 20, Json(u"5"_s)).keys(),
              (QStringList{u"PN"_s, u"beginDate"_s, u"endDate"_s, u"supplierId"_s}));
    // Without a supplier the parameter reads as null, not as empty text or zero.
    EXPECT_TRUE(supplierStatementParams(1, 10, 20, Json()).value(u"supplierId"_s).isNull());
}

TEST(SupplierCard, ContactsShowNoneOnlyWhenTheKeyIsMissing)
{
    // A null value is treated like a missing key and shows 无. Empty text counts as a value, so
    // only the label remains.
    const struct
    {
        const char* name;
        JsonMap row;
        QString contact;
    } cases[] = {
        {"missing", JsonMap{}, u"联系人:无"_s},
        {"null", JsonMap{{u"LINKER"_s, Json()}}, u"联系人:无"_s},
        {"empty", JsonMap{{u"LINKER"_s, u""_s}}, u"联系人:"_s},
        {"named", JsonMap{{u"LINKER"_s, u"王"_s}}, u"联系人:王"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StockOtherSupplierCard::contactText(u"联系人:"_s, c.row, u"LINKER"_s), c.contact);
    }
}

TEST(SupplierCard, LinesFollowTheRecordAndTheLanguage)
{
    // There is no LINKER key here, so the contact reads 无, while REMARK is present but empty and
    // still takes up a fourth line.
    const JsonMap stopped{{u"RN"_s, 2},
                          {u"ISSTOP"_s, true},
                          {u"NAME"_s, u"甲"_s},
                          {u"CODE"_s, u"C1"_s},
                          {u"LINKERPHONENO"_s, u"139"_s},
                          {u"REMARK"_s, u""_s}};
    const StockOtherSupplierCard card(SupplierModel(stopped), {});
    EXPECT_EQ(card.lineTexts(), (QStringList{u"行号 2 停用"_s, u"甲 C1"_s, u"联系人:无 联系电话:139"_s, u""_s}))
        << "an empty remark still has its line";
    // Declared only after the first card has been checked, so the Chinese lines above are not
    // affected by the switch.
    LanguageScope en(S::Kind::En);
    const StockOtherSupplierCard open(SupplierModel(JsonMap{{u"RN"_s, 1}, {u"ISSTOP"_s, u"false"_s}}), {});
    // With no REMARK key the fourth line disappears altogether. Name and code are both missing,
    // which leaves just the space that joins them. The text "false" is read as not stopped.
    EXPECT_EQ(open.lineTexts(), (QStringList{u"Row 1 Enabled"_s, u" "_s, u"Contact:None Phone:None"_s}));
}
