// Includes run one way: the application over the features, the features over shared and core. Core,
// shared and the packages never include a feature; a shared piece one area owns and others use
// moves down, and a page a lower layer opens is opened by name (PageRoutes). Between feature areas
// only the ties listed here exist, so a new one is a decision, not a drift. The core/ui files that
// reach for the navigator are listed too: a control asks the route view around it instead.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The project files an #include directive of the source names, comments left out.
QStringList includesOf(const QString& src)
{
    QStringList out;
    static const QRegularExpression directive(u"^[ \\t]*#[ \\t]*include[ \\t]*\"([^\"]+)\""_s,
                                              QRegularExpression::MultilineOption);
    // Block comments are blanked first, so a commented-out include does not count.
    QString text = src;
    static const QRegularExpression block(u"/\\*.*?\\*/"_s, QRegularExpression::DotMatchesEverythingOption);
    text.replace(block, u" "_s);
    for (auto it = directive.globalMatch(text); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

// The feature area an include names ("features/pos/x.h" → "pos"); empty for any other file.
QString featureAreaOf(const QString& include)
{
    static const QRegularExpression area(u"^features/([A-Za-z0-9_]+)/"_s);
    const auto m = area.match(include);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString sourceRoot()
{
    return QStringLiteral(TESSARO_SOURCE_DIR "/src/");
}

// Every .h and .cpp under a folder of src, as (path relative to src, text).
QList<std::pair<QString, QString>> sourcesUnder(const QString& folder)
{
    QList<std::pair<QString, QString>> out;
    const QString root = sourceRoot() + folder;
    QDirIterator it(root, {u"*.h"_s, u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            out.append({QDir(sourceRoot()).relativeFilePath(path), QString::fromUtf8(file.readAll())});
    }
    return out;
}

// One area using another, each one way: no two areas include each other, and no chain of ties
// comes back to where it began.
const QSet<QString>& allowedTies()
{
    static const QSet<QString> ties = {
        u"auth -> privacy"_s,
        u"marketing -> goods"_s, // the goods pictures keep to the catalogue's limit of extra pictures
        u"marketing -> vip_recharge"_s,
        u"pos -> commission"_s,
        u"pos -> goods"_s,
        u"pos -> vip"_s,
        u"reports -> common"_s,
        u"shell -> commission"_s,
        u"shell -> goods"_s,
        u"shell -> pos"_s,
        u"service -> goods"_s,
        u"service -> marketing"_s,
        u"service -> vip"_s,
        u"shell -> reports"_s,
        u"shell -> service"_s,
        u"shell -> settings"_s,
        u"shell -> stock"_s,
        u"shell -> vip"_s,
        u"stock -> account"_s,
        u"stock -> commission"_s,
        u"stock -> common"_s,
        u"stock -> goods"_s,
        u"stock -> pos"_s,
        u"stock -> reports"_s,
        u"stock -> vip"_s,
        u"vip -> account"_s,
        u"vip -> goods"_s,
        u"vip -> reports"_s,
        u"vip_recharge -> commission"_s,
        u"vip_recharge -> goods"_s,
        u"vip_recharge -> pos"_s,
        u"vip_recharge -> vip"_s,
        u"shell -> notify"_s,
        u"shell -> shop"_s,
        u"shop -> auth"_s,
        u"shop -> pos"_s,
        u"shop -> reports"_s,
        u"shop -> vip_recharge"_s,
        u"dashboard -> me"_s,
        u"dashboard -> reports"_s,
        u"shell -> dashboard"_s,
        u"shell -> me"_s,
        u"shop -> sms_group"_s,
        u"sms_group -> sms_sign"_s, // the SMS service's errors, validators, upload and texts
        u"settings -> goods"_s, // the count-card rules choose their service from the catalogue
        u"sms_group -> vip"_s, // the member picker's search, filter and request
        u"marketing -> vip"_s, // the member picker of the targeted coupon and the notice SMS
        u"shell -> marketing"_s,
        u"me -> auth"_s, // the industry picker of the company information
        u"me -> sms_group"_s,
        u"me -> sms_records"_s,
        u"me -> sms_sign"_s,
        u"sms_records -> sms_sign"_s, // the SMS service's errors and texts
        u"account -> common"_s, // the journal's custom filter frame
        u"account -> reports"_s, // the journal's rows and wide table
        u"account -> settings"_s, // adding a funding account
        u"shell -> account"_s,
        u"expense -> account"_s, // the money text and the raw identifiers
        u"marketing -> account"_s, // the coupon's identifier read as the funding records read theirs
        u"expense -> common"_s, // the expense filter's frame
        u"expense -> reports"_s, // the expense list's rows and wide table
        u"expense -> settings"_s, // the employee picker
        u"shell -> expense"_s,
        u"me -> privacy"_s, // About opens the service agreement and the privacy policy
        u"me -> settings"_s, // the Me menu's settings entry opens the local preferences page
        u"account -> pickers"_s, // the pay-type and shop pickers
        u"expense -> pickers"_s, // the pay-type picker
        u"pos -> pickers"_s, // the discount-type and points-type pickers
        u"stock -> pickers"_s, // the pay-type and shop pickers
        u"vip -> pickers"_s, // the discount-type picker
        u"vip_recharge -> pickers"_s, // the count-rule and points-type pickers
        u"common -> pickers"_s, // the shop picker of the date-and-shop filter
        u"sms_group -> pickers"_s, // the store picker of the send page
        u"settings -> pickers"_s, // the shop and points-type pickers, and the requests the lists share with them
    };
    return ties;
}

// The core/ui files that include the navigator: pops, dialogs, pickers and the lifecycle.
const QSet<QString>& coreUiNavigatorUsers()
{
    static const QSet<QString> files = {
        u"core/ui/adaptive/adaptive_actions.cpp"_s, u"core/ui/adaptive/adaptive_dialog.cpp"_s,
        u"core/ui/adaptive/adaptive_page_pane.h"_s, u"core/ui/adaptive/list_detail_layout.h"_s,
        u"core/ui/bill/bill_info_navigation.cpp"_s, u"core/ui/bill/bill_info_page.cpp"_s,
        u"core/ui/bill/bill_info_sections.cpp"_s,   u"core/ui/dialogs/date_pickers.cpp"_s,
        u"core/ui/dialogs/dialogs.cpp"_s,           u"core/ui/dialogs/hud.cpp"_s,
        u"core/ui/form/record_list_widgets.cpp"_s,  u"core/ui/form/record_write.cpp"_s,
        u"core/ui/list/managed_list_page.h"_s,      u"core/ui/nav/nav_scaffold.cpp"_s,
        u"core/ui/nav/page_lifecycle.cpp"_s,        u"core/ui/nav/route_observer.cpp"_s,
        u"core/ui/theme/preference_fields.cpp"_s,
    };
    return files;
}

} // namespace

TEST(IncludeLayersScan, ReadsTheIncludeDirectivesOnly)
{
    const struct
    {
        const char* source;
        QStringList areas;
    } cases[] = {
        {"#include \"features/pos/pos_page.h\"\n", {u"pos"_s}},
        {"  #  include \"features/vip_recharge/a.h\"\n#include \"core/ui/dialogs/hud.h\"\n", {u"vip_recharge"_s}},
        {"// #include \"features/pos/pos_page.h\"\n", {}},
        {"/* #include \"features/pos/pos_page.h\"\n */\n#include \"features/goods/g.h\"\n", {u"goods"_s}},
        {"const char* s = \"#include \\\"features/pos/x.h\\\"\";\n", {}},
        {"#include <features/pos/x.h>\n#include \"shared/sale/pos_retail_calc.h\"\n", {}},
    };
    for (const auto& c : cases) {
        QStringList areas;
        for (const QString& include : includesOf(QString::fromUtf8(c.source)))
            if (const QString area = featureAreaOf(include); !area.isEmpty())
                areas << area;
        EXPECT_EQ(areas, c.areas) << c.source;
    }
}

TEST(IncludeLayersScan, NothingBelowTheFeaturesIncludesOne)
{
    QStringList found;
    for (const char* folder : {"core", "shared", "packages", "l10n"})
        for (const auto& [path, text] : sourcesUnder(QLatin1String(folder)))
            for (const QString& include : includesOf(text))
                if (!featureAreaOf(include).isEmpty())
                    found << path + u" includes "_s + include;
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

TEST(IncludeLayersScan, FeatureAreasTieOnlyAsListed)
{
    QSet<QString> ties;
    QStringList unlisted;
    for (const auto& [path, text] : sourcesUnder(u"features"_s)) {
        const QString from = featureAreaOf(path);
        ASSERT_FALSE(from.isEmpty()) << path.toStdString();
        for (const QString& include : includesOf(text)) {
            const QString to = featureAreaOf(include);
            if (to.isEmpty() || to == from)
                continue;
            const QString tie = from + u" -> "_s + to;
            ties.insert(tie);
            if (!allowedTies().contains(tie))
                unlisted << path + u" includes "_s + include;
        }
    }
    EXPECT_TRUE(unlisted.isEmpty()) << "ties not in the table:\n" << unlisted.join(u'\n').toStdString();
    QStringList gone;
    for (const QString& tie : allowedTies())
        if (!ties.contains(tie))
            gone << tie;
    gone.sort();
    EXPECT_TRUE(gone.isEmpty()) << "ties that no longer exist, to drop from the table:\n"
                                << gone.join(u'\n').toStdString();
}

TEST(IncludeLayersScan, TheListedTiesFormNoCycle)
{
    QHash<QString, QStringList> uses;
    for (const QString& tie : allowedTies()) {
        const QStringList ends = tie.split(u" -> "_s);
        ASSERT_EQ(ends.size(), 2) << tie.toStdString();
        uses[ends[0]] << ends[1];
    }
    // Depth first from every area; reaching an area still on the path closes a cycle.
    QHash<QString, int> state; // 1: on the path, 2: done
    QStringList path;
    QStringList cycles;
    std::function<void(const QString&)> visit = [&](const QString& area) {
        state[area] = 1;
        path << area;
        for (const QString& next : uses.value(area)) {
            if (state.value(next) == 1)
                cycles << (path.mid(path.indexOf(next)) << next).join(u" -> "_s);
            else if (state.value(next) == 0)
                visit(next);
        }
        path.removeLast();
        state[area] = 2;
    };
    QStringList areas = uses.keys();
    areas.sort();
    for (const QString& area : areas)
        if (state.value(area) == 0)
            visit(area);
    EXPECT_TRUE(cycles.isEmpty()) << cycles.join(u'\n').toStdString();
}

TEST(IncludeLayersScan, OnlyTheListedCoreUiFilesIncludeTheNavigator)
{
    QStringList unlisted;
    for (const auto& [path, text] : sourcesUnder(u"core/ui"_s))
        if (includesOf(text).contains(u"core/app/app_navigator.h"_s) && !coreUiNavigatorUsers().contains(path))
            unlisted << path;
    EXPECT_TRUE(unlisted.isEmpty()) << unlisted.join(u'\n').toStdString();
}
