#include "core/l10n/s_zh_hant.h"

#include "core/l10n/message_text.h"

using l10n_text::cat;
using l10n_text::num;

QString SZhHant::a11yItemsLoaded(qint64 count) const
{
    return cat(u"已載入 ", num(count), u" 筆");
}
QString SZhHant::chartCategory() const
{
    return QStringLiteral("項目");
}
QString SZhHant::chartDate() const
{
    return QStringLiteral("日期");
}
QString SZhHant::chartShare() const
{
    return QStringLiteral("佔比");
}
QString SZhHant::chartValue() const
{
    return QStringLiteral("數值");
}
QString SZhHant::commonBack() const
{
    return QStringLiteral("返回");
}
QString SZhHant::commonClose() const
{
    return QStringLiteral("關閉");
}
QString SZhHant::commonGotIt() const
{
    return QStringLiteral("知道了");
}
QString SZhHant::commonLoading() const
{
    return QStringLiteral("載入中");
}
QString SZhHant::commonNoData() const
{
    return QStringLiteral("暫無資料");
}
QString SZhHant::commonPrompt() const
{
    return QStringLiteral("提示");
}
QString SZhHant::cp1ScanPanelCameraPermissionDenied() const
{
    return QStringLiteral("您尚未授權使用相機，請前往設定開啟相機權限！");
}
QString SZhHant::dashboardRetry() const
{
    return QStringLiteral("重新載入");
}
QString SZhHant::goodsServiceDetailsPageStatus(qint64 page, qint64 pages, qint64 total) const
{
    return cat(u"第 ", num(page), u" / ", num(pages), u" 頁 · 共 ", num(total), u" 項");
}
QString SZhHant::memberReportPageStatus(qint64 page, qint64 pages, qint64 total) const
{
    return cat(u"第 ", num(page), u" / ", num(pages), u" 頁 · 共 ", num(total), u" 人");
}
QString SZhHant::p5HyyecxTotalIntegral(const QString& points) const
{
    return cat(u"總積分:", points);
}
QString SZhHant::p5HyyecxTotalMoney(const QString& amount) const
{
    return cat(u"總餘額:¥", amount);
}
QString SZhHant::p5HyyecxTotalOweMoney(const QString& amount) const
{
    return cat(u"總欠款:¥", amount);
}
QString SZhHant::p5MarketingBActivityDateRange(const QString& start, const QString& end) const
{
    return cat(u"從", start, u"至", end, u"結束");
}
QString SZhHant::p5MarketingBSelectedVipCount(qint64 count) const
{
    return cat(u"已選擇", num(count), u"個會員");
}
QString SZhHant::p5MarketingBSmsNotice(const QString& product) const
{
    return cat(u"    1、短信按70字作為一條短信計費（含短信簽名);\n\n"
               u"    2、少量短信30分鐘左右到達，群發短信60分鐘左右到達，節假日略有延遲;\n\n"
               u"    3、短信發送時間：8:00-18:00;\n\n"
               u"    4、根據工信部《通信短信息服務管理規定》要求，所有營銷短信需在結尾加退訂回T，",
               product,
               u"已在短信內預置，無需重複添加;\n\n"
               u"    5、請規範短信內容，隨意內容可能會被短信平台過濾。");
}
QString SZhHant::p5PosServiceCommissionEmployeeAmount(const QString& employee, const QString& amount) const
{
    return cat(employee, u":", amount, u"元");
}
QString SZhHant::p5PosServiceCommissionFixedSummary(const QString& perItem, const QString& total) const
{
    return cat(u"固定支付金額", perItem, u"元給員工提成 計:", total, u"元");
}
QString SZhHant::p5PosServiceCommissionRatioSummary(const QString& percent, const QString& total) const
{
    return cat(u"客戶支付金額", percent, u"%給員工提成 計:", total, u"元");
}
QString SZhHant::p5SettingsACalcCountSetRowSummary(qint64 count, qint64 days) const
{
    return cat(u"儲值次數:", num(count), u" 有效天數:", num(days), u"天");
}
QString SZhHant::p5SettingsAChooseAddCalcCountSetDetails(qint64 count, qint64 days) const
{
    return p5SettingsACalcCountSetRowSummary(count, days);
}
QString SZhHant::p5SettingsAConfigSetHelpTooltip(const QString& title) const
{
    return cat(u"查看說明：", title);
}
QString SZhHant::p5SettingsBUserInfoAccessAndPermissionsSummary(qint64 shops, qint64 permissions) const
{
    return cat(u"可存取", num(shops), u"間門市，擁有", num(permissions), u"項權限");
}
QString SZhHant::pagedRecordCountLabel(qint64 total, qint64 pageSize, qint64 page, qint64 pages) const
{
    return cat(u"記錄數：", num(total), u" 筆 每頁筆數：", num(pageSize), u" ", num(page), u"/", num(pages), u" 頁");
}
QString SZhHant::platformCameraStarting() const
{
    return QStringLiteral("相機啟動中");
}
QString SZhHant::platformCameraUnavailableTitle() const
{
    return QStringLiteral("無法使用相機");
}
QString SZhHant::platformPhotoPermissionPrompt() const
{
    return QStringLiteral("沒有相簿權限，是否前往設定");
}
QString SZhHant::platformScanContentTitle() const
{
    return QStringLiteral("掃碼內容");
}
QString SZhHant::platformScanFailed() const
{
    return QStringLiteral("識別失敗");
}
QString SZhHant::reportChartNoData() const
{
    return QStringLiteral("沒有資料");
}
QString SZhHant::reportRemarkPrefix() const
{
    return QStringLiteral("備註說明:");
}
QString SZhHant::reportsBDpjygkMemberCountValue(const QString& count) const
{
    return cat(count, u"人");
}
QString SZhHant::smsSignIdTypeIdentityCard() const
{
    return QStringLiteral("居民身分證");
}
QString SZhHant::smsSignIdTypeHomeReturnPermit() const
{
    return QStringLiteral("港澳居民來往內地通行證");
}
QString SZhHant::smsSignIdTypeTaiwanPermit() const
{
    return QStringLiteral("台灣居民來往大陸通行證");
}
QString SZhHant::smsSignIdTypePassport() const
{
    return QStringLiteral("護照");
}
QString SZhHant::smsSignIdTypeResidencePermit() const
{
    return QStringLiteral("居住證");
}
QString SZhHant::smsSignIdTypeOther() const
{
    return QStringLiteral("其他");
}
