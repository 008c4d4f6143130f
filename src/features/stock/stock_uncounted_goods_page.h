#pragma once

#include "core/platform/scanner.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/goods_models.h"

#include <QList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class PagedListView;
class QLabel;
class QWidget;

// The goods of the signed-in shop that a count bill does not hold yet. A tap asks the counted
// quantity of that goods item, "count all" one quantity for every row loaded so far; the page
// pops the chosen rows (the answer's own objects) with NEWQTY set. Closed any other way it pops
// nothing.
class ChooseNoCheckGoodsPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    // The code scan of the page; tests replace it.
    static inline std::function<QCoro::Task<std::optional<QString>>(QWidget*)> scanner = &Scanner::scanBarCode;

    // Presents the page as a large dialog over context; nothing when it closed without a choice.
    // billGoodsIds is StockBillGoods::idList of the bill's lines, sent unchanged.
    static QCoro::Task<std::optional<QList<GoodsModel>>> open(QWidget* context, QString billGoodsIds);

    explicit ChooseNoCheckGoodsPage(QString billGoodsIds, QWidget* parent = nullptr);
    ~ChooseNoCheckGoodsPage() override;
    QString routeName() const override { return QStringLiteral("ChooseNoCheckGoodsPage"); }
    void viewWillAppear() override;
    QSize sizeHint() const override { return QSize(720, QWIDGETSIZE_MAX); }
    bool hasHeightForWidth() const override { return false; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    QWidget* emptyView();
    QWidget* cell(int index);
    QCoro::Task<PageResult<GoodsModel>> fetch(int page);
    void search(const QString& text);
    void reload();
    void scan();
    void chooseOne(int index);
    void chooseAll();
    void updateBottom();

    QString billGoodsIds_;
    std::optional<QString> filter_;
    qint64 generation_ = 0;
    PagedListController<GoodsModel>* list_ = nullptr;
    PagedListView* view_ = nullptr;
    QWidget* bottom_ = nullptr;
    QLabel* countText_ = nullptr;
    QWidget* countBox_ = nullptr;
    QWidget* allButton_ = nullptr;
    bool stacked_ = false;
};
