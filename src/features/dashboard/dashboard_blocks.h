#pragma once

// Small blocks the dashboard's views share: a centred text in a block of a height, the hidden
// card, the View details button, the message card, the shop line and the paging bar of the two
// details pages.

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QPushButton;
class QLabel;
struct AppTheme;
struct ReportLinePoint;

// What a goods/services or a member report's visuals are given.
struct DashboardReportVisualsOptions
{
    std::function<void()> onViewDetails;
    bool nested = true;
    QStringList visibleSections;
    bool showDetailsButton = false; // the member reports' own; goods and services show it with onViewDetails
    QString detailsButtonKey;
};

namespace DashboardBlocks {

inline const QString kHidden = QStringLiteral("***");
inline const QString kMissing = QStringLiteral("—");
constexpr int kEmptyBlockHeight = 128;

// A centred text in the muted colour, in a block `height` high (none: its own height).
QLabel* centredText(const QString& text, int height = kEmptyBlockHeight, bool muted = true);
// "所选日期暂无数据".
QString noDataText();
// A card with a title and a centred "***"; spoken as the title, ": " and "***".
QWidget* hiddenCard(const QString& title, bool nested);
// The outlined View details button with a list icon, under a wrapper keyed `wrapperKey`, aligned
// to the end of its line.
QWidget* detailsButton(const QString& buttonKey, const QString& wrapperKey, std::function<void()> onPress);
// Fits the columns of the tables in `placed` once it stands in its page: the page's font and the
// sheet's header look reach a table only there, and a table fitted before cut its longer headers.
void fitPlacedTables(QWidget* placed);
// A card holding an icon in the muted colour and a text; `retry` adds the tonal Retry button.
enum class MessageIcon { lock, store };
QWidget* messageCard(MessageIcon icon, const QString& text, std::function<void()> retry = {}, const QString& key = {});
// "您无权进行此操作." once the permissions are loaded, "权限尚未加载完成..." before.
QString permissionText();
// The store line over a details page: the session's shop name, or none when it is blank.
QWidget* shopHeader();
// The hourglass row of a section whose request runs.
QWidget* loadingRow();
// A thin busy bar.
QWidget* progressBar();
// The spinner line while a first load runs, announced as a live region.
QWidget* refreshingNotice();

// The status and the Previous and Next buttons of a details page.
struct Paging
{
    QString status;
    bool previousEnabled = false;
    bool nextEnabled = false;
    std::function<void()> onPrevious, onNext;
};
QWidget* pagingBar(const Paging& paging);

// The keyboard's place on a paging bar while its page is built again: the pressed button comes back
// disabled while the page loads, and stays so at the first or the last page.
class PagingFocus
{
public:
    // Before the old content goes: notes the paging button holding the focus.
    void note(const QWidget* page, const QWidget* content);
    // After the new content is in: the noted button again, else the other one; while neither can
    // take it the page itself holds the focus (so Escape and Tab still work) and the note stays.
    void restore(QWidget* page, QWidget* content);

private:
    QString key_;
};
// The page count of `total` rows, `pageSize` a page: 1 for none.
qint64 pageCount(qint64 total, qint64 pageSize);
// A section of a report: its title over the content, nested in the report's card.
QWidget* sectionCard(const QString& title, QWidget* content, const QString& key);
// The daily trend of a report: a line of `seriesLabel` over the days, 240 high.
QWidget* trendChart(const QList<ReportLinePoint>& points, const QString& seriesLabel, bool money);
// Fills the widget's background with the theme's low surface (a row card, a note).
void fillLow(QWidget* widget, const AppTheme& theme);
// A label and a value spread to both ends, wrapping under each other when narrow.
QWidget* fieldLine(const QString& label, const QString& value, const QColor& valueColor = {});

} // namespace DashboardBlocks
