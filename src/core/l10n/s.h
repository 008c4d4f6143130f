#pragma once

#include "core/l10n/locale.h"

#include <QString>
#include <memory>
#include <stdexcept>

class QWidget;
class SDelegate;

// Raised when a message set is asked for a language the application does not ship.
class UnsupportedLocaleError : public std::invalid_argument
{
public:
    explicit UnsupportedLocaleError(const Locale& locale);
};

// The localised message set; one subclass per language, told apart by kind. Most texts are
// held at their place of use and chosen with pick(); the messages below are the ones whose
// callers cannot know the language, so each set spells them itself.
class S
{
public:
    enum class Kind { Zh, ZhHant, En };

    virtual ~S() = default;
    virtual Kind kind() const = 0;
    virtual QString localeName() const = 0; // "zh", "zh_Hant", "en"

    // Picks the text of a place of use by this set's kind.
    QString pick(const QString& zh, const QString& zhHant, const QString& en) const
    {
        switch (kind()) {
        case Kind::Zh:
            return zh;
        case Kind::ZhHant:
            return zhHant;
        case Kind::En:
            return en;
        }
        return zh;
    }
    bool isChinese() const { return kind() != Kind::En; }

    // The set of the localisation scope nearest above a widget (the widget itself included).
    // Qt Widgets have no inherited scope, so the root view marks its widget with attach() and
    // the lookup walks the parent chain. A widget outside every scope (a window not yet
    // reparented, a test widget) gets L10n's current set rather than an error: that set is the
    // one the root view last built with, so the answer is the same language either way.
    static const S& of(const QWidget* widget);
    // The same lookup without the fallback: null when no scope lies above the widget.
    static std::shared_ptr<const S> maybeOf(const QWidget* widget);
    // Makes `set` the message set of `scopeRoot` and everything below it; replaces an earlier one.
    static void attach(QWidget* scopeRoot, std::shared_ptr<const S> set);
    // Removes the scope that attach() put on `scopeRoot`, if any.
    static void detach(QWidget* scopeRoot);

    // The loader the root view installs for its message sets.
    static const SDelegate& delegate();

    virtual QString a11yItemsLoaded(qint64 count) const = 0;
    virtual QString chartCategory() const = 0;
    virtual QString chartDate() const = 0;
    virtual QString chartShare() const = 0;
    virtual QString chartValue() const = 0;
    virtual QString commonBack() const = 0;
    virtual QString commonClose() const = 0;
    virtual QString commonGotIt() const = 0;
    virtual QString commonLoading() const = 0;
    virtual QString commonNoData() const = 0;
    virtual QString commonPrompt() const = 0;
    virtual QString cp1ScanPanelCameraPermissionDenied() const = 0;
    virtual QString dashboardRetry() const = 0;
    virtual QString goodsServiceDetailsPageStatus(qint64 page, qint64 pages, qint64 total) const = 0;
    virtual QString memberReportPageStatus(qint64 page, qint64 pages, qint64 total) const = 0;
    virtual QString p5HyyecxTotalIntegral(const QString& points) const = 0;
    virtual QString p5HyyecxTotalMoney(const QString& amount) const = 0;
    virtual QString p5HyyecxTotalOweMoney(const QString& amount) const = 0;
    virtual QString p5MarketingBActivityDateRange(const QString& start, const QString& end) const = 0;
    virtual QString p5MarketingBSelectedVipCount(qint64 count) const = 0;
    virtual QString p5MarketingBSmsNotice(const QString& product) const = 0;
    virtual QString p5PosServiceCommissionEmployeeAmount(const QString& employee, const QString& amount) const = 0;
    virtual QString p5PosServiceCommissionFixedSummary(const QString& perItem, const QString& total) const = 0;
    virtual QString p5PosServiceCommissionRatioSummary(const QString& percent, const QString& total) const = 0;
    virtual QString p5SettingsACalcCountSetRowSummary(qint64 count, qint64 days) const = 0;
    virtual QString p5SettingsAChooseAddCalcCountSetDetails(qint64 count, qint64 days) const = 0;
    virtual QString p5SettingsAConfigSetHelpTooltip(const QString& title) const = 0;
    virtual QString p5SettingsBUserInfoAccessAndPermissionsSummary(qint64 shops, qint64 permissions) const = 0;
    virtual QString pagedRecordCountLabel(qint64 total, qint64 pageSize, qint64 page, qint64 pages) const = 0;
    virtual QString platformCameraStarting() const = 0;
    virtual QString platformCameraUnavailableTitle() const = 0;
    virtual QString platformPhotoPermissionPrompt() const = 0;
    virtual QString platformScanContentTitle() const = 0;
    virtual QString platformScanFailed() const = 0;
    virtual QString reportChartNoData() const = 0;
    virtual QString reportRemarkPrefix() const = 0;
    virtual QString reportsBDpjygkMemberCountValue(const QString& count) const = 0;
    virtual QString smsSignIdTypeIdentityCard() const = 0;
    virtual QString smsSignIdTypeHomeReturnPermit() const = 0;
    virtual QString smsSignIdTypeTaiwanPermit() const = 0;
    virtual QString smsSignIdTypePassport() const = 0;
    virtual QString smsSignIdTypeResidencePermit() const = 0;
    virtual QString smsSignIdTypeOther() const = 0;
};

// Makes the message set for a locale: "zh" with script "Hant" is traditional Chinese, "en"
// English, any other "zh" simplified Chinese. The country is not consulted (resolution has
// already mapped TW, HK and MO to the traditional script). Other languages raise
// UnsupportedLocaleError.
std::shared_ptr<const S> lookupS(const Locale& locale);

// Loads message sets for the root view's localisation scope.
class SDelegate
{
public:
    // True for the languages "en" and "zh"; script and country are ignored.
    bool isSupported(const Locale& locale) const;
    // Available at once: message sets need no loading.
    std::shared_ptr<const S> load(const Locale& locale) const { return lookupS(locale); }
    // The sets never change, so a new delegate never asks for a reload.
    bool shouldReload(const SDelegate&) const { return false; }
};
