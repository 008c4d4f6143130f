#pragma once

// The sections of a bill as its page shows them, and the view that sets them in columns.

#include "core/utils/decimal.h"
#include "shared/models/bill_models.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

#include <optional>

// The sections of a bill in one column, or in a main and a side column from 1200 wide when a
// payment, discount, earned or recharge section is there.
class BillSectionsView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTwoColumnWidth = 1200;
    BillSectionsView(const QList<QWidget*>& sections, bool modern, QWidget* parent = nullptr);
    int columnCount() const { return columns_; }
    // Arranges the sections for the width the view is about to get. Arranged again once shown, the
    // sections would be styled anew under the application's sheet, every line of them.
    void expectWidth(int width) { arrange(width); }
    static bool isSideSection(const QWidget* section);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);
    QList<QWidget*> sections_;
    bool modern_;
    int columns_ = 0;
    QWidget* row_ = nullptr;
};

// A bill's goods lines as models and what their total line adds up, by the bill's section type.
// It touches nothing but the bill, so a long bill is read off the window's thread.
struct BillGoods
{
    qint64 type = -1; // BillInfoPage::sectionType
    QList<BillInfoDetailModel> lines;
    // Sales: the exact sum paid, none once one line's amount is none.
    std::optional<Decimal> money;
    // Count cards and time cards: the quantities; points redemptions: the points.
    double figure = 0;

    static BillGoods read(const BillInfoModel& bill);
};

// The sections of a bill as the page shows them, in their order (for the page and its tests).
// With `lineBlocks`, the blocks of the bill's lines (LazyRowBlock) come empty, each with the count of
// lines it is to take once the sections stand in the page (its extend): lines built before would be
// styled again under the application's sheet at every level the sections are put into. `goods`
// is the bill's, read before; without it they are read here.
QList<QWidget*> billSections(const BillInfoModel& bill, const QString& pageBillId, bool classic,
                             QList<QPair<QPointer<QWidget>, int>>* lineBlocks = nullptr,
                             const BillGoods* goods = nullptr);
