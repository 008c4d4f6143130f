/*
 * Holds the report entries as four constant tables, one for each group, and turns them into titled
 * sections through navEntriesOf(). The report menu walks the sections and their entries in the
 * order it receives them, so moving a section in the closing list moves it on screen. The first
 * string of a row is the id by which the menu finds the icon, so a changed or added id must be
 * matched in imageName().
 */
#include "features/reports/report_nav_entries.h"

using namespace Qt::StringLiterals;

QList<NavSection> reportNavSections()
{
    // Titles stand in the order simplified, traditional, English. The traditional one cannot be
    // derived character by character: 充值统计 here is 儲值統計, with a different first character.
    static const NavRow members[] = {
        {u"p5ReportMainBalanceInquiry", u"21004040101", u"余额查询", u"餘額查詢", u"Balance inquiry",
         u"HYYECXReportPage"},
        {u"p5ReportMainMemberAnalysis", u"21004040102", u"综合分析", u"綜合分析", u"Comprehensive analysis",
         u"HYZHFXReportPage"},
        {u"p5ReportMainRegistrationStatistics", u"21004040103", u"注册统计", u"註冊統計", u"Registration statistics",
         u"HYZCTJReportPage"},
        {u"p5ReportMainRechargeStatistics", u"21004040104", u"充值统计", u"儲值統計", u"Recharge statistics",
         u"HYCZTJReportPage"},
    };
    static const NavRow business[] = {
        {u"p5ReportMainSalesAnalysis", u"21004040201", u"销售分析", u"銷售分析", u"Sales analysis",
         u"SPXSFXReportPage"},
        {u"p5ReportMainPointsChange", u"21004040202", u"积分变动", u"積分變動", u"Points changes", u"HYJFBDReportPage"},
        {u"p5ReportMainGiftRedemption", u"21004040203", u"兑换礼品", u"兌換禮品", u"Gift redemption",
         u"DHLPTJReportPage"},
        {u"p5ReportMainBalanceAdjustment", u"21004040204", u"余额调整", u"餘額調整", u"Balance adjustment",
         u"AmountChangeReportPage"},
        {u"p5ReportMainServiceUsage", u"21004040205", u"计次消耗", u"計次消耗", u"Service usage", u"JCXHReportPage"},
    };
    // The first row and the section built from this table share the English title "Business
    // overview", though their Chinese titles differ (经营概况 and 营业概括). Tell them apart by id, not by
    // title.
    static const NavRow overview[] = {
        {u"p5ReportMainBusinessOverview", u"21004040301", u"经营概况", u"經營概況", u"Business overview",
         u"DPJYGKReportPage"},
        {u"p5ReportMainIncomeExpenditure", u"21004040302", u"收支结余", u"收支結餘", u"Income and expense balance",
         u"SZJYTJReportPage"},
        {u"p5ReportMainCheckout", u"21004040303", u"收银结账", u"收銀結帳", u"Checkout", u"SYJZTJReportPage"},
        {u"p5ReportMainBillVoiding", u"21004040304", u"单据作废", u"單據作廢", u"Void bills", u"DJZFTJReportPage"},
    };
    static const NavRow staff[] = {
        {u"p5ReportMainPerformanceStatistics", u"21004040401", u"业绩统计", u"業績統計", u"Performance statistics",
         u"YGYJTJReportPage"},
    };
    // Section ids are a set of their own beside the entry ids; the menu builds its section names
    // from them.
    return {
        NavSection{navEntriesOf(members), u"p5ReportMainGroupVipStatistics"_s,
                   navTitle(u"会员统计"_s, u"會員統計"_s, u"Member statistics"_s)},
        NavSection{navEntriesOf(business), u"p5ReportMainGroupBusinessAnalysis"_s,
                   navTitle(u"经营分析"_s, u"經營分析"_s, u"Business analysis"_s)},
        NavSection{navEntriesOf(overview), u"p5ReportMainGroupBusinessOverview"_s,
                   navTitle(u"营业概括"_s, u"營業概括"_s, u"Business overview"_s)},
        NavSection{navEntriesOf(staff), u"p5ReportMainGroupStaffPerformance"_s,
                   navTitle(u"员工业绩"_s, u"員工業績"_s, u"Employee performance"_s)},
    };
}
