/*
 * Spells the English messages, some as fixed literals and the others joined from literals and
 * parameters. cat() puts nothing between its parts, so each space, unit and punctuation mark has
 * to be inside a literal. Integers are written as plain digits without grouping, and the noun
 * after a count is chosen by plural(). Text parameters appear exactly as given, so callers format
 * amounts and dates beforehand.
 */
#include "core/l10n/s_en.h"

#include "core/l10n/message_text.h"

using l10n_text::cat;
using l10n_text::num;
using l10n_text::plural;

QString SEn::a11yItemsLoaded(qint64 count) const
{
    // Zero gets its own sentence; without this branch it would read "0 items loaded". A count of 1
    // gives "1 item loaded" and 5 gives "5 items loaded".
    if (count == 0)
        return QStringLiteral("No items loaded");
    return cat(num(count), plural(count, u" item loaded", u" items loaded"));
}
QString SEn::chartCategory() const
{
    return QStringLiteral("Category");
}
QString SEn::chartDate() const
{
    return QStringLiteral("Date");
}
QString SEn::chartShare() const
{
    return QStringLiteral("Share");
}
QString SEn::chartValue() const
{
    return QStringLiteral("Value");
}
QString SEn::commonBack() const
{
    return QStringLiteral("Back");
}
QString SEn::commonClose() const
{
    return QStringLiteral("Close");
}
QString SEn::commonGotIt() const
{
    return QStringLiteral("Got it");
}
QString SEn::commonLoading() const
{
    return QStringLiteral("Loading");
}
QString SEn::commonNoData() const
{
    return QStringLiteral("No data available");
}
QString SEn::commonPrompt() const
{
    return QStringLiteral("Notice");
}
QString SEn::cp1ScanPanelCameraPermissionDenied() const
{
    return QStringLiteral("Camera access is denied. Open Settings and allow camera access.");
}
QString SEn::dashboardRetry() const
{
    return QStringLiteral("Retry");
}
// The noun follows the total, not the page numbers: page 2, pages 5, total 48 gives "Page 2 / 5 ·
// 48 items", and a total of 1 ends in "1 item".
QString SEn::goodsServiceDetailsPageStatus(qint64 page, qint64 pages, qint64 total) const
{
    return cat(u"Page ", num(page), u" / ", num(pages), u" · ", num(total), plural(total, u" item", u" items"));
}
// Same layout and argument order as goodsServiceDetailsPageStatus(), but the total counts members.
QString SEn::memberReportPageStatus(qint64 page, qint64 pages, qint64 total) const
{
    return cat(u"Page ", num(page), u" / ", num(pages), u" · ", num(total), plural(total, u" member", u" members"));
}
// The label stands before the number, so the wording fits one point as well as many and needs no
// plural.
QString SEn::p5HyyecxTotalIntegral(const QString& points) const
{
    return cat(u"Total points: ", points);
}
// The currency sign is part of the literal, so the amount must come without one: "12.50" gives
// "Total balance: ¥12.50".
QString SEn::p5HyyecxTotalMoney(const QString& amount) const
{
    return cat(u"Total balance: ¥", amount);
}
QString SEn::p5HyyecxTotalOweMoney(const QString& amount) const
{
    return cat(u"Total debt: ¥", amount);
}
// Both ends are expected. An empty string is not treated as an open range; its place in the
// sentence just stays blank.
QString SEn::p5MarketingBActivityDateRange(const QString& start, const QString& end) const
{
    return cat(u"From ", start, u" to ", end);
}
// Zero has no sentence of its own here, unlike in a11yItemsLoaded(): it gives "0 members
// selected".
QString SEn::p5MarketingBSelectedVipCount(qint64 count) const
{
    return cat(num(count), plural(count, u" member selected", u" members selected"));
}
QString SEn::p5MarketingBSmsNotice(const QString& product) const
{
    // Adjacent literals merge into one before cat() sees them, so it gets three parts: the text
    // before the product name, the name, and the text after it. The spaces around the name belong
    // to the literals on either side. Each point starts with four spaces and is followed by a
    // blank line.
    return cat(u"    1. SMS messages are billed per 70 characters, including the signature.\n\n"
               u"    2. A small number of messages usually arrive in about 30 minutes; bulk messages in "
               u"about 60 minutes. Delays may occur on holidays.\n\n"
               u"    3. SMS sending hours: 8:00\u201318:00.\n\n"
               u"    4. Under the Ministry of Industry and Information Technology's rules for short message "
               u"services, marketing SMS messages must end with Reply T to unsubscribe. ",
               product,
               u" adds this text automatically, so do not add it again.\n\n"
               u"    5. Keep message content appropriate; the SMS platform may filter arbitrary content.");
}
// The unit is written out after the amount here, so an amount that already carries "¥" would show
// its currency twice.
QString SEn::p5PosServiceCommissionEmployeeAmount(const QString& employee, const QString& amount) const
{
    return cat(employee, u": ", amount, u" yuan");
}
// "Yuan" has no separate plural, so the amounts can stay text: "2" and "6" give "Employee
// commission: 2 yuan per item; total 6 yuan".
QString SEn::p5PosServiceCommissionFixedSummary(const QString& perItem, const QString& total) const
{
    return cat(u"Employee commission: ", perItem, u" yuan per item; total ", total, u" yuan");
}
// The percentage is passed in percent and without its sign: "5" reads "5% of customer payment",
// while "0.05" would read "0.05%".
QString SEn::p5PosServiceCommissionRatioSummary(const QString& percent, const QString& total) const
{
    return cat(u"Employee commission: ", percent, u"% of customer payment; total ", total, u" yuan");
}
// Only the days need a plural, as the count follows its label: 10 and 1 give "Uses: 10 · Valid for
// 1 day".
QString SEn::p5SettingsACalcCountSetRowSummary(qint64 count, qint64 days) const
{
    return cat(u"Uses: ", num(count), u" · Valid for ", num(days), plural(days, u" day", u" days"));
}
// Takes the same figures as p5SettingsACalcCountSetRowSummary() but has wording of its own, so a
// change to one text does not reach the other.
QString SEn::p5SettingsAChooseAddCalcCountSetDetails(qint64 count, qint64 days) const
{
    return cat(u"Recharge count: ", num(count), u"; valid for ", num(days), plural(days, u" day", u" days"));
}
QString SEn::p5SettingsAConfigSetHelpTooltip(const QString& title) const
{
    return cat(u"View help: ", title);
}
// Each noun follows its own number: 1 and 12 give "Can access 1 store; has 12 permissions."
QString SEn::p5SettingsBUserInfoAccessAndPermissionsSummary(qint64 shops, qint64 permissions) const
{
    return cat(u"Can access ", num(shops), plural(shops, u" store", u" stores"), u"; has ", num(permissions),
               plural(permissions, u" permission", u" permissions"), u".");
}
// The total comes first here, while the page status messages take it last. All four are integers,
// so swapped arguments still compile. Total 120, page size 50, page 2 and pages 3 give "120
// records · page size 50 · page 2 of 3".
QString SEn::pagedRecordCountLabel(qint64 total, qint64 pageSize, qint64 page, qint64 pages) const
{
    return cat(num(total), plural(total, u" record", u" records"), u" · page size ", num(pageSize), u" · page ",
               num(page), u" of ", num(pages));
}
QString SEn::platformCameraStarting() const
{
    return QStringLiteral("Starting camera");
}
QString SEn::platformCameraUnavailableTitle() const
{
    return QStringLiteral("Camera unavailable");
}
QString SEn::platformPhotoPermissionPrompt() const
{
    return QStringLiteral("Photo access is unavailable. Open Settings?");
}
QString SEn::platformScanContentTitle() const
{
    return QStringLiteral("Scanned content");
}
QString SEn::platformScanFailed() const
{
    return QStringLiteral("Scan failed");
}
// Separate from commonNoData(), whose English text is longer; editing one leaves the other as it
// is.
QString SEn::reportChartNoData() const
{
    return QStringLiteral("No data");
}
// The text stops at the colon, so any gap before the remark has to come from the caller.
QString SEn::reportRemarkPrefix() const
{
    return QStringLiteral("Remarks:");
}
// English shows the bare number, where the simplified Chinese set adds a unit. The count arrives
// as text, so there is no integer here to choose a plural by.
QString SEn::reportsBDpjygkMemberCountValue(const QString& count) const
{
    return count;
}
QString SEn::smsSignIdTypeIdentityCard() const
{
    return QStringLiteral("Resident ID card");
}
QString SEn::smsSignIdTypeHomeReturnPermit() const
{
    return QStringLiteral("Home return permit");
}
QString SEn::smsSignIdTypeTaiwanPermit() const
{
    return QStringLiteral("Taiwan compatriot permit");
}
QString SEn::smsSignIdTypePassport() const
{
    return QStringLiteral("Passport");
}
QString SEn::smsSignIdTypeResidencePermit() const
{
    return QStringLiteral("Residence permit");
}
QString SEn::smsSignIdTypeOther() const
{
    return QStringLiteral("Other");
}
