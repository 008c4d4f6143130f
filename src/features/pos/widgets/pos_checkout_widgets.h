#pragma once

// Pieces of the checkout pages: the body of four sections in one or two columns, and the member
// tile. The tap area and the bin button they use are core/ui/controls/tap_area.h and core/ui/controls/bin_button.h.

#include "shared/models/vip_models.h"

#include "core/ui/controls/bin_button.h"
#include "core/ui/controls/tap_area.h"

#include <QList>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;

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
// Shows another member's name and figures on a tile that shows a member; false, leaving it as it
// was, when the tile shows the prompt. The picture stays: a member with another one needs a new tile.
bool updatePosMemberTile(QWidget* tile, const PosMemberTileOptions& options);
