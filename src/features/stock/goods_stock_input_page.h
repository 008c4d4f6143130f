#pragma once

// The stock movements of one goods item by date tab: purchases and sales of a shop, transfers
// between shops and stock counts, as compact rows or, on wide tabs, a table.

#include "core/l10n/s.h"
#include "core/report/report_chart_page.h"
#include "shared/models/goods_models.h"

#include <memory>

enum class GoodsStockInputKind { normal, transfer, check, other };

// The journal's lines of one movement, shared by the compact row and the table.
struct GoodsStockInputText
{
    enum class Role { label, quantity, amount };
    struct Item
    {
        QString text;
        Role role = Role::label;
        QString highlight; // the amount's part from "¥" on
    };
    using Line = QList<Item>;

    static GoodsStockInputKind kindOf(const Json& billType);
    // The lines under the three fixed ones: none for a kind the journal does not know.
    static QList<Line> detailLines(const GoodsStockInputModel& row, const S& s);
    // The bill's local date and time; empty without a date.
    static QString dateTime(const Json& billDate, const S& s);
};

class GoodsStockInputPage : public ReportChartPage
{
    Q_OBJECT
public:
    // shopList: the quoted shop list of the stock detail, "" when opened from the goods detail.
    GoodsStockInputPage(GoodsModel goods, QString shopList);
    ~GoodsStockInputPage() override;
    QString routeName() const override { return QStringLiteral("GoodsStockInputPage"); }

    static ReportRequest request(const ReportQuery& query, const GoodsModel& goods);

private:
    struct State;
    GoodsStockInputPage(GoodsModel goods, std::shared_ptr<State> state);
    static ReportChartOptions optionsFor(const GoodsModel& goods, const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};
