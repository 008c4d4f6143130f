#pragma once

// The five-tab report page that every date-range report stands on. Everything that differs
// between reports comes in through ReportChartOptions; the page holds no report knowledge.

#include "core/report/report_query.h"
#include "core/report/report_tab.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"

#include <QPointer>
#include <any>
#include <functional>
#include <optional>

class ReportChartPage;

// What a row builder receives: the row, its place in the tab's rows, and the tab.
struct ReportRowCtx
{
    ReportRow row;
    int index = 0;
    ReportTab* tab = nullptr;

    // The query the row was loaded with: the tab's loaded query, else its requested one, else
    // the preset of its index.
    ReportQuery query() const;
    int segment() const { return query().segment(); }
    // The row as the report's own model, over the same map.
    template <typename T> T rowAs() const { return row ? T(row->values()) : T(); }
};

// The segment bar's titles and width: a fixed width, else the window width times the factor.
struct ReportSegments
{
    QStringList titles;
    std::optional<double> width;
    std::optional<double> widthFactor;
};

// Lets the page's owner reload the tab whose data is shown.
class ReportChartController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void reload();
    bool attached() const { return state_ != nullptr; }

private:
    friend class ReportChartPage;
    QPointer<ReportChartPage> state_;
};

struct ReportChartOptions
{
    using RowTap = std::function<void(const ReportRowCtx&)>;

    QString title;
    std::function<ReportRequest(const ReportQuery&)> request;
    // One row map of an answer as the report's model; none keeps a plain JsonModel.
    std::function<ReportRow(const JsonMap&)> parseRow;
    std::function<QWidget*(const ReportRowCtx&)> rowBuilder;
    // The custom tab's filter; none means ReportOther::dateShop.
    ReportOtherOpener openOther;
    QStringList tabTitles = defaultReportTabTitles;
    bool paged = true;
    // Where an answer's rows are; none means PageData.DataArr when paged, else "List".
    std::function<Json(const JsonMap&)> rowsOf;
    // What the views take from a whole answer (a trend's points): read with a long answer's rows
    // on the answer readers' thread, where the views find it as the tab's digest. Like parseRow
    // and rowsOf it must read only the answer it is given.
    std::function<std::any(const JsonMap&)> digestOf;
    std::optional<ReportSegments> segments;
    std::function<QWidget*(ReportTab*)> headerBuilder;
    bool headerInList = false;
    double topGap = 0;
    std::optional<double> headerHeight;
    std::function<QWidget*(ReportTab*)> summaryBuilder;
    std::function<bool(const ReportRowCtx&)> showDisclosure;
    std::function<void(QWidget* context, const ReportRowCtx&)> onRowTap;
    QWidget* searchStrip = nullptr;
    QWidget* topButton = nullptr;
    // The preset tabs' shops; none, or a null answer, means the login shop.
    std::function<std::optional<QString>()> presetShops;
    bool reloadOnAppear = false;
    ReportChartController* controller = nullptr;
    // The wide layout, used when the tab view is at least 840 wide.
    std::function<QWidget*(ReportTab*, RowTap onTap)> wideBuilder;
    // The header and the wide view show an answer as a whole (a chart of its range, a table that
    // follows the tab's rows itself): each is built once per answer, and a further page or a
    // request on its way builds neither again. Off: they are built again on every change of the tab.
    bool viewsPerAnswer = false;
    bool brandHeader = true;
    std::optional<double> brandHeaderHeight;
    bool cardRows = false;
    std::optional<QString> motto;

    // A parser that keeps rows as the given model type.
    template <typename T> static std::function<ReportRow(const JsonMap&)> rowsAs()
    {
        return [](const JsonMap& m) -> ReportRow { return std::make_shared<T>(m); };
    }
};

class ReportChartPage : public AppPage, public PageLifecycle, private ReportTabOwner
{
    Q_OBJECT
public:
    static constexpr int kWideWidth = 840;

    explicit ReportChartPage(ReportChartOptions options, QWidget* parent = nullptr);
    ~ReportChartPage() override;
    QString routeName() const override { return QStringLiteral("ReportChartPage"); }

    ReportTab* tab(int index) const;
    int currentIndex() const { return current_; }
    int dataTab() const { return dataTab_; }
    bool filterBusy() const { return filterBusy_; }
    const std::optional<ReportQuery>& lastQuery() const { return lastQuery_; }
    // Chooses a tab as a tap on its title does.
    void selectTab(int index);

    void viewWillAppear() override;

private:
    friend class ReportChartController;
    class TabView;

    void setupContent();
    ReportQuery queryFor(ReportTab& tab) override;
    ReportRequest requestFor(ReportTab& tab, const ReportQuery& query) override;
    QList<ReportRow> parseRows(ReportTab& tab, const JsonMap& data) override;
    ReportAnswerReader longAnswerReader(ReportTab& tab, const JsonMap& data) override;
    bool paged() const override { return options_.paged; }
    QString presetShops() const;
    ReportQuery customBase(ReportTab& tab);
    void onTabIndex(int index);
    QCoro::Task<void> openOther();
    void rebuildSummary();
    void syncCollapse();

    ReportChartOptions options_;
    // The owner may destroy its controller before this page's own destructor runs.
    QPointer<ReportChartController> controller_;
    QList<ReportTab*> tabs_;
    QList<TabView*> views_;
    int current_ = 0;
    int dataTab_ = 0;
    bool filterBusy_ = false;
    std::optional<ReportQuery> lastQuery_;
    bool appeared_ = false;
    class ReportTabStrip* tabBar_ = nullptr;
    class NavScaffold* scaffold_ = nullptr;
    class QStackedWidget* stack_ = nullptr;
    class QVBoxLayout* summaryBox_ = nullptr;
    QPointer<QWidget> summary_;
};
