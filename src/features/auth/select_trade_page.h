#pragma once

#include "core/ui/nav/app_page.h"
#include "shared/models/login_model.h"

#include <QList>
#include <QMetaType>
#include <optional>
#include <qcoro/qcorotask.h>

class NavAction;
class QAbstractButton;
class QScrollArea;

Q_DECLARE_METATYPE(TradeModel)

// The industry picker: lists the industries of the services or the retail kind and closes with the
// chosen TradeModel. It always starts on services with nothing selected.
class SelectTradePage : public AppPage
{
    Q_OBJECT
public:
    explicit SelectTradePage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("SelectTradePage"); }
    // As a dialog it asks for room for a page of industries, not for the height its bar and
    // list would take for the width.
    QSize sizeHint() const override { return QSize(560, 640); }
    bool hasHeightForWidth() const override { return false; }

    int segment() const { return segment_; }
    const QList<TradeModel>& trades() const { return trades_; }
    std::optional<TradeModel> selected() const { return selected_; }
    bool isLoading() const { return loading_; }

    // Switches the kind (0 services, 1 retail) and loads it; the current kind again does nothing.
    void changeType(int index);
    // Loads the current kind. Only the answer of the newest request is used, so a late answer of
    // the other kind never replaces the list on screen.
    QCoro::Task<void> initData();
    // Ignored while loading.
    void select(const TradeModel& trade);
    // Closes with the selection, or asks for one.
    void confirm();

    // The width a classic card takes: two to a row when there is room.
    static int classicCardWidth(int available, double textScale);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setupContent();
    int classicColumns() const;
    void rebuildList();
    void refreshSegments();
    QWidget* buildCard(const TradeModel& trade, bool selected);

    int segment_ = 0;
    QList<TradeModel> trades_;
    std::optional<TradeModel> selected_;
    bool loading_ = false;
    int generation_ = 0;
    int shownColumns_ = 0;
    QScrollArea* scroll_ = nullptr;
    QList<QAbstractButton*> segments_;
    NavAction* refresh_ = nullptr;
};
