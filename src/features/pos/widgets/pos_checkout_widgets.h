#pragma once

// Pieces of the checkout pages: a widget that runs an action when tapped, the bin button, the body
// of four sections in one or two columns, and the member tile.

#include "shared/models/vip_models.h"

#include <QList>
#include <QToolButton>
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

// An outlined bin in the theme's colours, read at paint time; the tip names what it deletes.
class PosBinButton : public QToolButton
{
public:
    explicit PosBinButton(const QString& tip, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Two columns from 840 wide (the first list left, the second right), else one column of both.
class PosCheckoutColumns : public QWidget
{
public:
    static constexpr int kTwoColumnsFrom = 840;

    PosCheckoutColumns(const QList<QWidget*>& left, const QList<QWidget*>& right, QWidget* parent = nullptr);
    bool twoColumns() const;
    // The sections in reading order: the first column's, then the second's.
    const QList<QWidget*>& sections() const { return sections_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);
    QBoxLayout* box_ = nullptr;
    QList<QWidget*> sections_;
};

// The goods checkout's tile has short figure labels and a trailing button that says what it does;
// the quick sale's has "current" figures and a trailing icon.
enum class PosMemberTileKind { goodsSale, quickSale };

// The member of a checkout: photo, name and the two figures, or the prompt to choose one. Unless
// locked, a tap chooses ("posRetail.vipName") and the trailing button ("posRetail.vipIcon") chooses
// or, with a member, clears.
struct PosMemberTileOptions
{
    std::optional<VipInfoModel> member;
    bool locked = false;
    std::function<void()> onChoose;
    std::function<void()> onClear;
    PosMemberTileKind kind = PosMemberTileKind::quickSale;
};
QWidget* posMemberTile(const PosMemberTileOptions& options, const QWidget* context);
