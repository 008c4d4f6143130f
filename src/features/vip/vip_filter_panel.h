#pragma once

// The member filter panel: six groups of chips, Reset, Cancel and Confirm. It always opens empty;
// its selection goes back only on Confirm.

#include "features/vip/vip_list_filter.h"

#include <QFrame>
#include <QSet>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

class VipFilterPanel : public QFrame
{
    Q_OBJECT
public:
    // sheetForm: a bottom sheet with a drag handle (compact windows), else the right-hand panel.
    explicit VipFilterPanel(bool sheetForm, QWidget* parent = nullptr);

    const VipFilterSelection& selection() const { return selection_; }
    int resetCount() const { return resetCount_; }
    QSize sizeHint() const override;

    static constexpr int kGroupCount = 6;
    static constexpr int kPanelWidth = 400;

private:
    void setupContent();
    void rebuildGroups();
    QWidget* group(int index);
    void toggleFixed(int group, int value, bool on);
    void toggleOption(int group, const QString& key, bool on);
    void reset();
    QCoro::Task<void> loadOptions();

    bool sheetForm_ = false;
    VipFilterSelection selection_;
    QList<VipFilterOption> tags_;
    QList<VipFilterOption> discounts_;
    QSet<QString> tagKeys_;
    QSet<QString> discountKeys_;
    int resetCount_ = 0;
    QWidget* groups_ = nullptr;
    QVBoxLayout* groupsLayout_ = nullptr;
};

// Presents a new panel from the context's window: a sheet on compact windows, a full-height panel
// at the right edge on wider ones. Nothing when it is dismissed or cancelled.
QCoro::Task<std::optional<VipFilterSelection>> showVipFilterPanel(QWidget* context);
