#pragma once

// What the three statistics pages keep between builds: the search text sent as "filter", the
// controller that reloads the shown tab, and the page (to know it is still shown after a scan).
// Also the parts their report pages share: the search strip, the goods detail and the goods row.

#include "core/model/json.h"
#include "core/report/report_chart_page.h"
#include "features/stock/stock_fmt.h"
#include "features/stock/stock_requests.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class StockOtherPairText;

struct StockStatState
{
    // What one statistics page brings to the options the three share.
    struct Report
    {
        QString title;
        // "filter" is none until a search or scan has set it.
        std::function<ReportRequest(const ReportQuery&, const std::optional<QString>& filter)> request;
        std::function<ReportRow(const JsonMap&)> parseRow;
        std::function<QWidget*(const ReportRowCtx&)> rowBuilder;
        std::function<ReportRequest(const ReportQuery&, const JsonMap& row)> detailRequest;
        // The right part of the summary bar.
        std::function<QString(const std::optional<JsonMap>& data, const S& s)> totalText;
    };

    std::optional<QString> filter;
    // Handed to the page as a child, so it outlives the report page's own destructor.
    QPointer<ReportChartController> controller = new ReportChartController;
    QPointer<QWidget> page;

    // The reader of codes; tests put their own in place of the scanner dialog.
    static inline std::function<QCoro::Task<std::optional<QString>>(QWidget*)> scanner;

    // The page's options: search strip, summary, row tap and controller as all three have them.
    static ReportChartOptions options(const std::shared_ptr<StockStatState>& state, Report report);
    // Remembers the page, which then owns the controller.
    void attach(QWidget* reportPage);
    static StockRequests::StatRange rangeOf(const ReportQuery& q);
    // "合计商品数:" and the number of goods items; 0 before an answer.
    static QString billCountText(const std::optional<JsonMap>& data, const S& s);

    void search(const QString& text);
    QCoro::Task<void> scan();

    // The strip above the rows: the goods hint, the current filter, search and scan.
    static QWidget* searchStrip(const std::shared_ptr<StockStatState>& state);
    // Pushes the drill-down of a row with the query the row was loaded with.
    static void openDetail(QWidget* context, const ReportRowCtx& row,
                           std::function<ReportRequest(const ReportQuery&, const JsonMap&)> detail);
    // The goods row with its pair view and trailing view.
    static QWidget* goodsRow(const JsonModel& row, QWidget* pair, QWidget* trailing);
    // The goods row of a report whose rows carry QTY and MONEY: "数量:" quantity, "¥" money.
    template <typename T> static QWidget* quantityMoneyRow(const ReportRowCtx& ctx)
    {
        const T row = ctx.rowAs<T>();
        return goodsRow(row, quantityText(row.QTY()), moneyText(StockOtherFmt::g(row.MONEY())));
    }
    static QWidget* quantityText(const Json& quantity);
    // "label + number" with the label in one tone and the number in the other.
    static QWidget* pairText(const QString& label, const QString& number, bool labelInMoney);
    // "¥" + amount in the money colour.
    static QWidget* moneyText(const QString& amount);
};
