/*
 * Turns the shared report entries into the report menu, which the page hands to MenuHubPage. Data
 * runs from reportNavSections() through kReportMenuGroups(), which pairs each entry with its icon
 * name and keeps the outcome, to hubSections(), which reshapes it for the hub. Entry ids tie the
 * steps together, so a report added to the entries also needs a row in imageName().
 */
#include "features/reports/report_main_page.h"

#include "core/ui/adaptive/page_layout.h"
#include "features/reports/report_nav_entries.h"

#include <QHash>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Icons are found by id and not by the entry's title, so rewording a title leaves its icon alone.
// An id with no row throws, which stops the whole menu from being built.
QString imageName(const QString& id)
{
    static const QHash<QString, QString> names = {
        {u"p5ReportMainBalanceInquiry"_s, u"余额查询"_s},
        {u"p5ReportMainMemberAnalysis"_s, u"综合分析"_s},
        {u"p5ReportMainRegistrationStatistics"_s, u"注册统计"_s},
        {u"p5ReportMainRechargeStatistics"_s, u"充值统计"_s},
        {u"p5ReportMainSalesAnalysis"_s, u"销售分析"_s},
        {u"p5ReportMainPointsChange"_s, u"积分变动"_s},
        {u"p5ReportMainGiftRedemption"_s, u"兑换礼品"_s},
        {u"p5ReportMainBalanceAdjustment"_s, u"余额调整"_s},
        {u"p5ReportMainServiceUsage"_s, u"计次消耗"_s},
        {u"p5ReportMainBusinessOverview"_s, u"经营概况"_s},
        {u"p5ReportMainIncomeExpenditure"_s, u"收支结余"_s},
        {u"p5ReportMainCheckout"_s, u"收银结账"_s},
        {u"p5ReportMainBillVoiding"_s, u"单据作废"_s},
        {u"p5ReportMainPerformanceStatistics"_s, u"业绩统计"_s},
    };
    const auto it = names.constFind(id);
    if (it == names.constEnd())
        throw std::logic_error("report menu entry without an image name");
    return *it;
}

} // namespace

const QList<ReportMenuGroup>& kReportMenuGroups()
{
    // If imageName() throws in here, the static stays unset and the next call builds it again.
    static const QList<ReportMenuGroup> groups = [] {
        QList<ReportMenuGroup> out;
        for (const NavSection& section : reportNavSections()) {
            ReportMenuGroup g{{}, section.id, section.title};
            for (const NavEntry& e : section.entries)
                g.items << ReportMenuItem{imageName(e.id), e};
            out << g;
        }
        return out;
    }();
    return groups;
}

namespace {

QList<MenuHubSection> hubSections()
{
    QList<MenuHubSection> out;
    for (const ReportMenuGroup& g : kReportMenuGroups()) {
        MenuHubSection hub{u"report-menu-section-"_s + g.id, g.title, {}};
        // For example p5ReportMainCheckout gets the image n收银结账 and the name
        // report-menu-entry-p5ReportMainCheckout, while the entry passed along keeps its bare id.
        for (const ReportMenuItem& item : g.items)
            hub.items << MenuHubItem{item.image(), u"report-menu-entry-"_s + item.entry.id, item.entry};
        out << hub;
    }
    return out;
}

MenuHubLook menuLook()
{
    MenuHubLook look;
    look.classicColumn = true;
    look.maxWidth = 1280;
    look.modernBottom = 24;
    look.pad = 16;
    look.modernFloor = 72;
    look.classicFloor = 72;
    look.classicBodyStyle = false;
    look.classicQuarter = false;
    look.classicImageButton = true;
    look.wrapOnlyEnglish = false;
    look.classicSpacing = PageLayout::spacingOf(PageLayout::Gap::tight);
    look.classicGridInset = PageLayout::inset(PageLayout::Gap::tight, PageLayout::Gap::tight);
    return look;
}

} // namespace

// hubSections goes in as a function and is not called here, whereas menuLook() is evaluated at
// once.
ReportMainPage::ReportMainPage(QWidget* parent)
    : MenuHubPage(navTitle(u"报表查询"_s, u"報表查詢"_s, u"Reports"_s), hubSections, menuLook(), parent)
{
    setObjectName(u"ReportMainPage"_s);
}
