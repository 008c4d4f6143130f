#pragma once

#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/goods_models.h"

#include <QList>
#include <functional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

// The stock-alert line of an item: its lower and upper bounds, each only when above zero.
QString goodsStockTipsText(const GoodsModel& goods);
// Whether a detail row puts its label above its value: narrow rows and large text.
bool goodsDetailRowStacked(int width, bool classic, double textScale);
// How many of the wide bar's action labels fit as buttons in a bar this wide; the rest go to the
// overflow menu. `labelWidths` are the labels' one-line widths.
int goodsDetailFittingActions(const QList<int>& labelWidths, int barWidth);

// One catalogue item as the server has it now; from here it is edited and, for goods, its stock is
// moved in or out or looked up per shop.
class GoodsDetailPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit GoodsDetailPage(GoodsModel goods, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("GoodsDetailPage"); }
    void viewWillAppear() override;

signals:
    // The item was saved on its edit page, or its stock moved: lists showing it load it again.
    void saved();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    using Run = std::function<void(int)>;
    void rebuild();
    QWidget* detailGrid(bool goods, const QString& N);
    QList<QWidget*> barActions(const QStringList& stock, const Run& run);
    QWidget* stockButtonRow(const QStringList& stock, const Run& run);
    bool wide() const;
    QStringList stockActions() const;
    void edit();
    QCoro::Task<void> stockAction(int index);
    QCoro::Task<void> loadData();

    GoodsModel model_;
    QVBoxLayout* box_ = nullptr;
    QWidget* scaffold_ = nullptr;
    bool builtWide_ = false;
    int builtBarWidth_ = -1;
};
