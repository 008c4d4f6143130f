#pragma once

// Pieces of the checkout pages (quick sale; goods checkout can share them): a widget that runs an
// action when tapped, the body of four sections in one or two columns, and the member tile.

#include "shared/models/vip_models.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;

// A tap anywhere on the widget runs the action, in a later turn: the action may rebuild the widget.
class PosTapArea : public QWidget
{
public:
    explicit PosTapArea(std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onTap_;
};

// Two columns from 840 wide (the first list left, the second right), else one column of both.
class PosCheckoutColumns : public QWidget
{
public:
    static constexpr int kTwoColumnsFrom = 840;

    PosCheckoutColumns(const QList<QWidget*>& left, const QList<QWidget*>& right, QWidget* parent = nullptr);
    bool twoColumns() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);
    QBoxLayout* box_ = nullptr;
};

// The member of a checkout: photo, name and the two figures, or the prompt to choose one. Unless
// locked, a tap chooses ("posRetail.vipName") and the trailing button ("posRetail.vipIcon") chooses
// or, with a member, clears.
struct PosMemberTileOptions
{
    std::optional<VipInfoModel> member;
    bool locked = false;
    std::function<void()> onChoose;
    std::function<void()> onClear;
};
QWidget* posMemberTile(const PosMemberTileOptions& options, const QWidget* context);
