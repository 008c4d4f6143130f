/*
 * Spells the simplified Chinese messages with the same parameters as the other sets. Chinese nouns
 * do not change with number, so counts are followed by a fixed measure word and plural() is not
 * needed. Spaces and the choice between half-width and full-width punctuation are part of each
 * literal, because cat() adds nothing between its parts.
 */
#include "core/l10n/s_zh.h"

#include "core/l10n/message_text.h"

using l10n_text::cat;
using l10n_text::num;

// One pattern serves every count, zero included: 0 gives "已加载 0 条", with no separate sentence as
// in English.
QString SZh::a11yItemsLoaded(qint64 count) const
{
    return cat(u"已加载 ", num(count), u" 条");
}
QString SZh::chartCategory() const
{
    return QStringLiteral("项目");
}
QString SZh::chartDate() const
{
    return QStringLiteral("日期");
}
QString SZh::chartShare() const
{
    return QStringLiteral("占比");
}
QString SZh::chartValue() const
{
    return QStringLiteral("数值");
}
QString SZh::commonBack() const
{
    return QStringLiteral("返回");
}
QString SZh::commonClose() const
{
    return QStringLiteral("关闭");
}
QString SZh::commonGotIt() const
{
    return QStringLiteral("知道了");
}
QString SZh::commonLoading() const
{
    return QStringLiteral("加载中");
}
QString SZh::commonNoData() const
{
    return QStringLiteral("暂无数据");
}
QString SZh::commonPrompt() const
{
    return QStringLiteral("提示");
}
QString SZh::cp1ScanPanelCameraPermissionDenied() const
{
    return QStringLiteral("您没有授权使用相机，请转到设置打开相机授权！");
}
QString SZh::dashboardRetry() const
{
    return QStringLiteral("重新加载");
}
// Page 2, pages 5, total 48 gives "第 2 / 5 页 · 共 48 项".
QString SZh::goodsServiceDetailsPageStatus(qint64 page, qint64 pages, qint64 total) const
{
    return cat(u"第 ", num(page), u" / ", num(pages), u" 页 · 共 ", num(total), u" 项");
}
// Differs from goodsServiceDetailsPageStatus() only in the last measure word: 人 counts people, 项
// counts items.
QString SZh::memberReportPageStatus(qint64 page, qint64 pages, qint64 total) const
{
    return cat(u"第 ", num(page), u" / ", num(pages), u" 页 · 共 ", num(total), u" 人");
}
// The value follows the half-width colon with no space: "100" gives "总积分:100".
QString SZh::p5HyyecxTotalIntegral(const QString& points) const
{
    return cat(u"总积分:", points);
}
// As in English, the currency sign comes from the literal and the amount must not bring its own.
QString SZh::p5HyyecxTotalMoney(const QString& amount) const
{
    return cat(u"总余额:¥", amount);
}
QString SZh::p5HyyecxTotalOweMoney(const QString& amount) const
{
    return cat(u"总欠款:¥", amount);
}
// The sentence goes on after the end date, so a third literal closes it; the English text stops at
// the date.
QString SZh::p5MarketingBActivityDateRange(const QString& start, const QString& end) const
{
    return cat(u"从", start, u"至", end, u"结束");
}
// The digits sit directly between the characters, and 1 and 3 members read alike: "已选择3个会员".
QString SZh::p5MarketingBSelectedVipCount(qint64 count) const
{
    return cat(u"已选择", num(count), u"个会员");
}
QString SZh::p5MarketingBSmsNotice(const QString& product) const
{
    // The product name is the only variable part and joins the text on both sides without spaces.
    // The five points match those of the English notice, so a change in the rules has to be made
    // in each language's set.
    return cat(u"    1、短信按70字作为一条短信计费（含短信签名);\n\n"
               u"    2、少量短信30分钟左右到达，群发短信60分钟左右到达，节假日略有延迟;\n\n"
               u"    3、短信发送时间：8:00-18:00;\n\n"
               u"    4、根据工信部《通信短信息服务管理规定》要求，所有营销短息需在结尾加退订回T，",
               product,
               u"已在短信内预置，无需重复添加;\n\n"
               u"    5、请规范短信内容，随意内容可能会被短信平台过滤。");
}
QString SZh::p5PosServiceCommissionEmployeeAmount(const QString& employee, const QString& amount) const
{
    return cat(employee, u":", amount, u"元");
}
// The per-item amount comes before the total: "2" and "6" give "固定支付金额2元给员工提成 计:6元".
QString SZh::p5PosServiceCommissionFixedSummary(const QString& perItem, const QString& total) const
{
    return cat(u"固定支付金额", perItem, u"元给员工提成 计:", total, u"元");
}
// The percent sign is in the literal, so "5" and "30" give "客户支付金额5%给员工提成 计:30元".
QString SZh::p5PosServiceCommissionRatioSummary(const QString& percent, const QString& total) const
{
    return cat(u"客户支付金额", percent, u"%给员工提成 计:", total, u"元");
}
// The space before 有效天数 is the only separator between the two figures: 10 and 30 give "充值次数:10
// 有效天数:30天".
QString SZh::p5SettingsACalcCountSetRowSummary(qint64 count, qint64 days) const
{
    return cat(u"充值次数:", num(count), u" 有效天数:", num(days), u"天");
}
QString SZh::p5SettingsAChooseAddCalcCountSetDetails(qint64 count, qint64 days) const
{
    // Both places share one wording in this language, so an edit to the row summary shows here
    // too. English keeps two texts.
    return p5SettingsACalcCountSetRowSummary(count, days);
}
QString SZh::p5SettingsAConfigSetHelpTooltip(const QString& title) const
{
    return cat(u"查看说明：", title);
}
// Shops are counted with 个 and permissions with 项, so the two numbers cannot be swapped without
// changing the meaning.
QString SZh::p5SettingsBUserInfoAccessAndPermissionsSummary(qint64 shops, qint64 permissions) const
{
    return cat(u"可访问", num(shops), u"个门店,拥有", num(permissions), u"项权限");
}
// Total 120, page size 50, page 2 and pages 3 give "记录数:120条 页大小:50 2/3页 ". The closing space is
// part of the text, which matters when it is compared or joined to something else.
QString SZh::pagedRecordCountLabel(qint64 total, qint64 pageSize, qint64 page, qint64 pages) const
{
    return cat(u"记录数:", num(total), u"条 页大小:", num(pageSize), u" ", num(page), u"/", num(pages), u"页 ");
}
QString SZh::platformCameraStarting() const
{
    return QStringLiteral("相机启动中");
}
QString SZh::platformCameraUnavailableTitle() const
{
    return QStringLiteral("无法使用相机");
}
QString SZh::platformPhotoPermissionPrompt() const
{
    return QStringLiteral("没有相册权限，是否前往设置");
}
QString SZh::platformScanContentTitle() const
{
    return QStringLiteral("扫码内容");
}
QString SZh::platformScanFailed() const
{
    return QStringLiteral("识别失败");
}
// Worded differently from commonNoData(), so the two are not interchangeable where the exact text
// matters.
QString SZh::reportChartNoData() const
{
    return QStringLiteral("没有数据");
}
// Ends at the colon with no space, and the remark follows directly unless the caller adds a gap.
QString SZh::reportRemarkPrefix() const
{
    return QStringLiteral("备注说明:");
}
// The unit is added here, so callers pass the number alone: "12" gives "12人". An empty count would
// leave just the unit.
QString SZh::reportsBDpjygkMemberCountValue(const QString& count) const
{
    return cat(count, u"人");
}
QString SZh::smsSignIdTypeIdentityCard() const
{
    return QStringLiteral("居民身份证");
}
QString SZh::smsSignIdTypeHomeReturnPermit() const
{
    return QStringLiteral("港澳居民来往内地通行证");
}
QString SZh::smsSignIdTypeTaiwanPermit() const
{
    return QStringLiteral("台湾居民来往大陆通行证");
}
QString SZh::smsSignIdTypePassport() const
{
    return QStringLiteral("护照");
}
QString SZh::smsSignIdTypeResidencePermit() const
{
    return QStringLiteral("居住证");
}
QString SZh::smsSignIdTypeOther() const
{
    return QStringLiteral("其他");
}
