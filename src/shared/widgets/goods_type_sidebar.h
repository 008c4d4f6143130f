#pragma once

#include "core/ui/list/paged_list_controller.h"
#include "shared/models/goods_models.h"

#include <QWidget>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QBoxLayout;
class QLabel;
class QScrollArea;
class QAbstractButton;

// The company's goods types beside (or above) a goods list: a refresh button, "all types", one
// row per type loaded page by page, and optionally the entry to the type management. It reports
// the chosen type's ID to its owner; the empty text stands for all types.
class GoodsTypeSidebar : public QWidget
{
    Q_OBJECT
public:
    enum class Axis { vertical, horizontal };
    struct Options
    {
        std::function<void(const QString& typeId)> onChanged;
        bool showManage = false;
        // Load failures as a message; otherwise only the list's indicator shows them.
        bool showErrors = false;
        // The first page failed: nothing was selected, so a list waiting for a type never loads.
        std::function<void(std::exception_ptr)> onFailed;
        double width = 100;
        Axis axis = Axis::vertical;
    };

    explicit GoodsTypeSidebar(Options options, QWidget* parent = nullptr);

    // Page 1 again, all types selected (the refresh button and a pull down).
    QCoro::Task<void> refresh();
    // The page after the last one that had types (a pull up at the end of the list).
    QCoro::Task<void> loadMore();

    PullRefreshController* refreshController() const { return refresh_; }
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupContent();
    void rebuild();
    void select(const GoodsTypeModel& type);
    void manage();
    void report(std::exception_ptr error);
    bool iconManage() const;
    void retranslate();
    void applyTheme();

    Options options_;
    QList<GoodsTypeModel> types_;
    std::optional<QString> selectedId_;
    int page_ = 1;
    int loadedCount_ = 0;
    int loadMoreCount_ = 0;
    bool loadingMore_ = false;
    // A newer refresh makes older answers stale.
    int generation_ = 0;
    PullRefreshController* refresh_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QBoxLayout* items_ = nullptr;
    QAbstractButton* refreshButton_ = nullptr;
    QLabel* footer_ = nullptr;
    QList<QWidget*> rows_;
};
