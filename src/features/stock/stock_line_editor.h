#pragma once

// The frame every goods line editor of the stock bills shares: its cards in one scrolling column
// at most 720 wide under the title, with the editor's own Confirm bar at the bottom; and the page
// the count and transfer line editors build on.

#include "core/ui/nav/app_page.h"
#include "shared/models/goods_models.h"

#include <QList>
#include <QString>

class AppTextField;
class QWidget;
class StockEndEditing;

class StockLineEditor
{
public:
    static constexpr int kMaxWidth = 720;

    static void compose(QWidget* page, const QString& title, const QList<QWidget*>& cards, QWidget* bottomBar);
};

// Edits a copy of one bill line, so the bill changes only when the copy comes back on Confirm.
// The quantity and cost fields report the end of each edit.
class StockLineEditorPage : public AppPage
{
    Q_OBJECT
public:
    ~StockLineEditorPage() override;

protected:
    StockLineEditorPage(const GoodsModel& line, QWidget* parent);

    // Watches the two fields once the cards have built them.
    void watchFields(AppTextField* qty, AppTextField* cost);
    virtual void qtyDidEnd() = 0;
    virtual void costDidEnd() = 0;
    // The minus and plus buttons either side of the quantity field; they call step(-1) and step(1).
    QWidget* qtyStepper(AppTextField* qty);
    virtual void step(int delta) = 0;
    // Confirm: ends both edits and returns the copy, unless a number is beyond its field's rule.
    void ok();

    GoodsModel model_;
    StockEndEditing* qtyEnd_ = nullptr;
    StockEndEditing* costEnd_ = nullptr;
};
