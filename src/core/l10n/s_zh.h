#pragma once

#include "core/l10n/s.h"

// Simplified Chinese, the default and fallback language.
class SZh : public S
{
public:
    Kind kind() const override { return Kind::Zh; }
    QString localeName() const override { return QStringLiteral("zh"); }

    QString a11yItemsLoaded(qint64 count) const override;
    QString chartCategory() const override;
    QString chartDate() const override;
    QString chartShare() const override;
    QString chartValue() const override;
    QString commonBack() const override;
    QString commonClose() const override;
    QString commonGotIt() const override;
    QString commonLoading() const override;
    QString commonNoData() const override;
    QString commonPrompt() const override;
    QString cp1ScanPanelCameraPermissionDenied() const override;
    QString dashboardRetry() const override;
    QString goodsServiceDetailsPageStatus(qint64 page, qint64 pages, qint64 total) const override;
    QString memberReportPageStatus(qint64 page, qint64 pages, qint64 total) const override;
    QString p5HyyecxTotalIntegral(const QString& points) const override;
    QString p5HyyecxTotalMoney(const QString& amount) const override;
    QString p5HyyecxTotalOweMoney(const QString& amount) const override;
    QString p5MarketingBActivityDateRange(const QString& start, const QString& end) const override;
    QString p5MarketingBSelectedVipCount(qint64 count) const override;
    QString p5MarketingBSmsNotice(const QString& product) const override;
    QString p5PosServiceCommissionEmployeeAmount(const QString& employee, const QString& amount) const override;
    QString p5PosServiceCommissionFixedSummary(const QString& perItem, const QString& total) const override;
    QString p5PosServiceCommissionRatioSummary(const QString& percent, const QString& total) const override;
    QString p5SettingsACalcCountSetRowSummary(qint64 count, qint64 days) const override;
    QString p5SettingsAChooseAddCalcCountSetDetails(qint64 count, qint64 days) const override;
    QString p5SettingsAConfigSetHelpTooltip(const QString& title) const override;
    QString p5SettingsBUserInfoAccessAndPermissionsSummary(qint64 shops, qint64 permissions) const override;
    QString pagedRecordCountLabel(qint64 total, qint64 pageSize, qint64 page, qint64 pages) const override;
    QString platformCameraStarting() const override;
    QString platformCameraUnavailableTitle() const override;
    QString platformPhotoPermissionPrompt() const override;
    QString platformScanContentTitle() const override;
    QString platformScanFailed() const override;
    QString reportChartNoData() const override;
    QString reportRemarkPrefix() const override;
    QString reportsBDpjygkMemberCountValue(const QString& count) const override;
    QString smsSignIdTypeIdentityCard() const override;
    QString smsSignIdTypeHomeReturnPermit() const override;
    QString smsSignIdTypeTaiwanPermit() const override;
    QString smsSignIdTypePassport() const override;
    QString smsSignIdTypeResidencePermit() const override;
    QString smsSignIdTypeOther() const override;
};
