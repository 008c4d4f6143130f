/*
 * Compares the wording of the three message sets with expected texts written out in full. A
 * MessageCase couples one call on the base type S with its simplified, traditional and English
 * results, and a single parameterised test runs it against all three sets. One group of cases
 * passes parameters and the other samples plain messages. The remaining tests cover what a single
 * equality does not explain: the blank at the end of the paged label, the structure of the long
 * SMS notice, and the agreement between a set's kind, name and choice of text.
 */
#include "core/l10n/s_en.h"
#include "core/l10n/s_zh.h"
#include "core/l10n/s_zh_hant.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Message = std::function<QString(const S&)>;

// One message with its expected text in each language. To cover another message, add a case to one
// of the two groups below; the test body stays as it is.
struct MessageCase
{
    // Also becomes the end of the generated test's name, so it must be unique within its group and
    // made of characters GoogleTest accepts there, such as letters and digits; a blank or a hyphen
    // is refused.
    const char* name;
    // Takes the base type, so the same call runs on every set. The arguments are fixed inside the
    // lambda: itemsLoaded2 calls a11yItemsLoaded(2) and expects "2 items loaded" in English.
    Message message;
    // The cases give these texts as narrow literals, which QString decodes as UTF-8, so the
    // Chinese characters must be stored in that encoding.
    QString zh;
    QString zhHant;
    QString en;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// MessageCase. Without it a failure would show the bytes of the struct instead of a readable name.
void PrintTo(const MessageCase& c, std::ostream* os)
{
    *os << c.name;
}

// Needs no set-up of its own; it only gives TEST_P a type through which GetParam() delivers the
// case.
class MessageTexts : public ::testing::TestWithParam<MessageCase>
{};

TEST_P(MessageTexts, EachSetSpellsItsOwnText)
{
    const MessageCase& c = GetParam();
    // The temporary set is gone after this statement, which is fine because the message comes back
    // as a QString by value. All three checks are EXPECTs, so a wrong text in one language does
    // not hide the results of the other two.
    EXPECT_EQ(c.message(SZh()), c.zh);
    EXPECT_EQ(c.message(SZhHant()), c.zhHant);
    EXPECT_EQ(c.message(SEn()), c.en);
}

// Parameterised messages: the literal parts and the parameters joined with nothing added, and the
// English plural rule (singular only for exactly one; 0 is plural where no zero form exists).
INSTANTIATE_TEST_SUITE_P(
    Parameterised, MessageTexts,
    ::testing::Values(
        MessageCase{"itemsLoaded0", [](const S& s) { return s.a11yItemsLoaded(0); }, "已加载 0 条", "已載入 0 筆",
                    "No items loaded"},
        MessageCase{"itemsLoaded1", [](const S& s) { return s.a11yItemsLoaded(1); }, "已加载 1 条", "已載入 1 筆",
                    "1 item loaded"},
        MessageCase{"itemsLoaded2", [](const S& s) { return s.a11yItemsLoaded(2); }, "已加载 2 条", "已載入 2 筆",
                    "2 items loaded"},
        MessageCase{"goodsStatus1", [](const S& s) { return s.goodsServiceDetailsPageStatus(1, 3, 1); },
                    "第 1 / 3 页 · 共 1 项", "第 1 / 3 頁 · 共 1 項", "Page 1 / 3 · 1 item"},
        MessageCase{"goodsStatus0", [](const S& s) { return s.goodsServiceDetailsPageStatus(1, 1, 0); },
                    "第 1 / 1 页 · 共 0 项", "第 1 / 1 頁 · 共 0 項", "Page 1 / 1 · 0 items"},
        MessageCase{"memberStatus1", [](const S& s) { return s.memberReportPageStatus(2, 5, 1); },
                    "第 2 / 5 页 · 共 1 人", "第 2 / 5 頁 · 共 1 人", "Page 2 / 5 · 1 member"},
        MessageCase{"memberStatus21", [](const S& s) { return s.memberReportPageStatus(2, 5, 21); },
                    "第 2 / 5 页 · 共 21 人", "第 2 / 5 頁 · 共 21 人", "Page 2 / 5 · 21 members"},
        MessageCase{"selectedVip1", [](const S& s) { return s.p5MarketingBSelectedVipCount(1); }, "已选择1个会员",
                    "已選擇1個會員", "1 member selected"},
        MessageCase{"selectedVip0", [](const S& s) { return s.p5MarketingBSelectedVipCount(0); }, "已选择0个会员",
                    "已選擇0個會員", "0 members selected"},
        MessageCase{"countSetRow1", [](const S& s) { return s.p5SettingsACalcCountSetRowSummary(10, 1); },
                    "充值次数:10 有效天数:1天", "儲值次數:10 有效天數:1天", "Uses: 10 · Valid for 1 day"},
        MessageCase{"countSetRow30", [](const S& s) { return s.p5SettingsACalcCountSetRowSummary(1, 30); },
                    "充值次数:1 有效天数:30天", "儲值次數:1 有效天數:30天", "Uses: 1 · Valid for 30 days"},
        MessageCase{"countSetDetails1", [](const S& s) { return s.p5SettingsAChooseAddCalcCountSetDetails(5, 1); },
                    "充值次数:5 有效天数:1天", "儲值次數:5 有效天數:1天", "Recharge count: 5; valid for 1 day"},
        MessageCase{"countSetDetails0", [](const S& s) { return s.p5SettingsAChooseAddCalcCountSetDetails(5, 0); },
                    "充值次数:5 有效天数:0天", "儲值次數:5 有效天數:0天", "Recharge count: 5; valid for 0 days"},
        MessageCase{"access11", [](const S& s) { return s.p5SettingsBUserInfoAccessAndPermissionsSummary(1, 1); },
                    "可访问1个门店,拥有1项权限", "可存取1間門市，擁有1項權限", "Can access 1 store; has 1 permission."},
        MessageCase{"access21", [](const S& s) { return s.p5SettingsBUserInfoAccessAndPermissionsSummary(2, 1); },
                    "可访问2个门店,拥有1项权限", "可存取2間門市，擁有1項權限",
                    "Can access 2 stores; has 1 permission."},
        MessageCase{"access00", [](const S& s) { return s.p5SettingsBUserInfoAccessAndPermissionsSummary(0, 0); },
                    "可访问0个门店,拥有0项权限", "可存取0間門市，擁有0項權限",
                    "Can access 0 stores; has 0 permissions."},
        MessageCase{"pagedLabel1", [](const S& s) { return s.pagedRecordCountLabel(1, 20, 1, 1); },
                    "记录数:1条 页大小:20 1/1页 ", "記錄數：1 筆 每頁筆數：20 1/1 頁",
                    "1 record · page size 20 · page 1 of 1"},
        MessageCase{"pagedLabel45", [](const S& s) { return s.pagedRecordCountLabel(45, 20, 2, 3); },
                    "记录数:45条 页大小:20 2/3页 ", "記錄數：45 筆 每頁筆數：20 2/3 頁",
                    "45 records · page size 20 · page 2 of 3"},
        MessageCase{"dateRange", [](const S& s) { return s.p5MarketingBActivityDateRange("2024-01-01", "2024-02-01"); },
                    "从2024-01-01至2024-02-01结束", "從2024-01-01至2024-02-01結束", "From 2024-01-01 to 2024-02-01"},
        MessageCase{"employeeAmount", [](const S& s) { return s.p5PosServiceCommissionEmployeeAmount("Ann", "12.50"); },
                    "Ann:12.50元", "Ann:12.50元", "Ann: 12.50 yuan"},
        MessageCase{"fixedSummary", [](const S& s) { return s.p5PosServiceCommissionFixedSummary("5", "15"); },
                    "固定支付金额5元给员工提成 计:15元", "固定支付金額5元給員工提成 計:15元",
                    "Employee commission: 5 yuan per item; total 15 yuan"},
        MessageCase{"ratioSummary", [](const S& s) { return s.p5PosServiceCommissionRatioSummary("10", "3.2"); },
                    "客户支付金额10%给员工提成 计:3.2元", "客戶支付金額10%給員工提成 計:3.2元",
                    "Employee commission: 10% of customer payment; total 3.2 yuan"},
        MessageCase{"totalMoney", [](const S& s) { return s.p5HyyecxTotalMoney("8.00"); }, "总余额:¥8.00",
                    "總餘額:¥8.00", "Total balance: ¥8.00"},
        MessageCase{"totalOwe", [](const S& s) { return s.p5HyyecxTotalOweMoney("0"); }, "总欠款:¥0", "總欠款:¥0",
                    "Total debt: ¥0"},
        MessageCase{"totalPoints", [](const S& s) { return s.p5HyyecxTotalIntegral("120"); }, "总积分:120",
                    "總積分:120", "Total points: 120"},
        MessageCase{"memberCountValue", [](const S& s) { return s.reportsBDpjygkMemberCountValue("7"); }, "7人", "7人",
                    "7"},
        MessageCase{"helpTooltip", [](const S& s) { return s.p5SettingsAConfigSetHelpTooltip("X"); }, "查看说明：X",
                    "查看說明：X", "View help: X"}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// Plain messages, a sample of each group of callers.
INSTANTIATE_TEST_SUITE_P(
    Plain, MessageTexts,
    ::testing::Values(
        MessageCase{"commonNoData", [](const S& s) { return s.commonNoData(); }, "暂无数据", "暫無資料",
                    "No data available"},
        MessageCase{"commonPrompt", [](const S& s) { return s.commonPrompt(); }, "提示", "提示", "Notice"},
        MessageCase{"chartShare", [](const S& s) { return s.chartShare(); }, "占比", "佔比", "Share"},
        MessageCase{"reportRemarkPrefix", [](const S& s) { return s.reportRemarkPrefix(); },
                    "备注说明:", "備註說明:", "Remarks:"},
        MessageCase{"cameraDenied", [](const S& s) { return s.cp1ScanPanelCameraPermissionDenied(); },
                    "您没有授权使用相机，请转到设置打开相机授权！", "您尚未授權使用相機，請前往設定開啟相機權限！",
                    "Camera access is denied. Open Settings and allow camera access."},
        MessageCase{"photoPrompt", [](const S& s) { return s.platformPhotoPermissionPrompt(); },
                    "没有相册权限，是否前往设置", "沒有相簿權限，是否前往設定",
                    "Photo access is unavailable. Open Settings?"},
        MessageCase{"idCard", [](const S& s) { return s.smsSignIdTypeIdentityCard(); }, "居民身份证", "居民身分證",
                    "Resident ID card"},
        MessageCase{"taiwanPermit", [](const S& s) { return s.smsSignIdTypeTaiwanPermit(); }, "台湾居民来往大陆通行证",
                    "台灣居民來往大陸通行證", "Taiwan compatriot permit"}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// The blank is part of the simplified text: one record on a page size of 20 reads "记录数:1条 页大小:20
// 1/1页 " in the table above. Trimming that text, or adding a blank to the other two for symmetry,
// breaks this test.
TEST(PagedRecordCountLabel, OnlySimplifiedChineseEndsWithABlank)
{
    EXPECT_TRUE(SZh().pagedRecordCountLabel(3, 10, 1, 1).endsWith(u"页 "));
    EXPECT_TRUE(SZhHant().pagedRecordCountLabel(3, 10, 1, 1).endsWith(u"頁"));
    // The English label closes with the number of pages, as in "page 1 of 1", so only the absence
    // of a blank is checked.
    EXPECT_FALSE(SEn().pagedRecordCountLabel(3, 10, 1, 1).endsWith(u' '));
}

// The notice is the first part, the product name and the second part.
TEST(SmsNotice, ProductSitsBetweenTheTwoPartsInEveryLanguage)
{
    const struct
    {
        const char* name;
        // Held through the base type so that one loop body can check three different classes.
        std::shared_ptr<const S> set;
        // These two fragments carry their own spacing. The English ones have a blank on the side
        // facing the product, giving "unsubscribe. Tessaro adds", while the Chinese ones join it
        // directly.
        QString beforeProduct;
        QString afterProduct;
        // Differs by language: the Chinese texts write the range with a hyphen, the English one
        // with an en dash.
        QString hours;
    } cases[] = {
        {"zh", std::make_shared<SZh>(), "所有营销短息需在结尾加退订回T，", "已在短信内预置，无需重复添加;",
         "8:00-18:00"},
        {"zh_Hant", std::make_shared<SZhHant>(), "所有營銷短信需在結尾加退訂回T，", "已在短信內預置，無需重複添加;",
         "8:00-18:00"},
        {"en", std::make_shared<SEn>(), "must end with Reply T to unsubscribe. ",
         " adds this text automatically, so do not add it again.", QStringLiteral("8:00\u201318:00")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString notice = c.set->p5MarketingBSmsNotice(QStringLiteral("Tessaro"));
        // The three parts are searched for as one string, which proves that nothing stands between
        // them. Separate searches would also accept parts that lie far apart or in another order.
        EXPECT_NE(notice.indexOf(c.beforeProduct + QStringLiteral("Tessaro") + c.afterProduct), -1)
            << notice.toStdString();
        EXPECT_NE(notice.indexOf(c.hours), -1);
        // Five numbered points, each line opening with four blanks, separated by blank lines.
        const QStringList points = notice.split(QStringLiteral("\n\n"));
        // Five points need exactly four separators. A blank line after the last point would yield
        // an empty sixth part and fail here, before the numbering is checked.
        ASSERT_EQ(points.size(), 5);
        for (qsizetype i = 0; i < points.size(); ++i) {
            // The index starts at 0 and the numbering at 1, so the first part must open with four
            // blanks and "1".
            EXPECT_TRUE(points[i].startsWith(QStringLiteral("    ") + QString::number(i + 1))) << i;
            EXPECT_FALSE(points[i].startsWith(u"     ")) << i;
        }
        // The name is inserted as given, once.
        EXPECT_EQ(notice.count(u"Tessaro"), 1);
        // "Tessaro" has 7 characters and "X" has 1, so swapping the names shortens the notice by
        // 6. A second insertion would make the difference 12.
        EXPECT_EQ(c.set->p5MarketingBSmsNotice("X").size(), notice.size() - 6);
    }
}

TEST(SmsNotice, ExactEnglishText)
{
    EXPECT_EQ(SEn().p5MarketingBSmsNotice("Tessaro"),
              QStringLiteral("    1. SMS messages are billed per 70 characters, including the signature.\n\n"
                             "    2. A small number of messages usually arrive in about 30 minutes; bulk messages "
                             "in about 60 minutes. Delays may occur on holidays.\n\n"
                             "    3. SMS sending hours: 8:00\u201318:00.\n\n"
                             "    4. Under the Ministry of Industry and Information Technology's rules for short "
                             "message services, marketing SMS messages must end with Reply T to unsubscribe. "
                             "Tessaro adds this text automatically, so do not add it again.\n\n"
                             "    5. Keep message content appropriate; the SMS platform may filter arbitrary "
                             "content."));
}

// Code may ask a set for its kind, its locale name or a picked text, and the three answers have to
// describe the same language.
TEST(MessageSetKinds, KindAndLocaleNameAgree)
{
    const struct
    {
        std::shared_ptr<const S> set;
        S::Kind kind;
        const char* localeName;
        // What pick() must return when offered one candidate per language, in the order
        // simplified, traditional, English.
        const char* picked;
    } cases[] = {
        {std::make_shared<SZh>(), S::Kind::Zh, "zh", "简"},
        {std::make_shared<SZhHant>(), S::Kind::ZhHant, "zh_Hant", "繁"},
        {std::make_shared<SEn>(), S::Kind::En, "en", "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.localeName);
        EXPECT_EQ(c.set->kind(), c.kind);
        EXPECT_EQ(c.set->localeName(), QString::fromUtf8(c.localeName));
        EXPECT_EQ(c.set->pick("简", "繁", "en"), QString::fromUtf8(c.picked));
        // True for both Chinese sets, so it cannot be used to tell simplified from traditional;
        // kind() does that.
        EXPECT_EQ(c.set->isChinese(), c.kind != S::Kind::En);
    }
}

} // namespace
