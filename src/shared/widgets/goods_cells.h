#pragma once

// The rows in which goods and services appear: the list and picker cell, the sale grid's cell
// with its quantity stepper, and the stock lists' cell. Each has a fixed layout (one-line texts,
// fixed height) and a flowing one (texts wrap, the cell grows) for scaled-up text and English.

#include "core/ui/controls/tap_area.h"
#include "core/ui/text/painted_text_row.h"
#include "core/ui/theme/classic_buttons.h"
#include "core/ui/theme/theme_follower.h"
#include "shared/models/goods_models.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class ElidedLabel;
class GoodsTag;
class GoodsThumb;
class QLayout;

enum class GoodsCellLayout { choose, manage };

struct GoodsTagSpec
{
    QString text;
    LegacyButtonSkin skin;
    double minWidth;
    bool operator==(const GoodsTagSpec&) const = default;
};

// The rules the three cells share.
class GoodsCells
{
public:
    static constexpr int kThumbSize = 50;
    static constexpr int kCardThumbSize = 56;
    static constexpr int kThumbRadius = 6;

    // Scaled-up text or English.
    static bool usesFlowLayout();
    // A sale cell too narrow for its fixed columns (below 410).
    static bool usesFlowLayoutForSaleWidth(double width);

    // "商品" (orange) or "服务" (blue).
    static GoodsTagSpec kindTag(const GoodsModel& goods);
    // Disabled, redeemable, follow-up, low stock, online store: in the order collected.
    static QList<GoodsTagSpec> statusTags(const GoodsModel& goods, GoodsCellLayout layout);
    // The pickers' own "未启用" tag, none in the management list or for enabled goods.
    static std::optional<GoodsTagSpec> chooseDisabledTag(const GoodsModel& goods, double minWidth);
    // The tags where they stand together: kind, the pickers' "未启用", the status tags last first.
    static QList<GoodsTagSpec> flowTags(const GoodsModel& goods, GoodsCellLayout layout);

    // "库存 3 件" / "3 items in stock" for a product, the duration for a service.
    static QString spokenDetail(const GoodsModel& goods);
    static QString spokenLabel(const GoodsModel& goods, GoodsCellLayout layout);
    static QString saleSpokenLabel(const GoodsModel& goods, const std::optional<QString>& priceText);
    static QString stockSpokenLabel(const GoodsModel& goods, bool customStockLine);
};

// The cell of the goods lists, pickers and forms.
class GoodsCell : public ThemeFollower<TapArea>
{
    Q_OBJECT
public:
    struct Options
    {
        GoodsCellLayout layout = GoodsCellLayout::choose;
        bool selected = false;
        bool showDivider = true;
        bool useCard = false;
        std::function<void()> onTap;
    };
    enum class Look { card, flowing, fixed };

    explicit GoodsCell(const GoodsModel& goods, Options options, QWidget* parent = nullptr);

    Look look() const { return look_; }
    bool isSelected() const { return options_.selected; }
    // The mark of the chosen row, drawn again without building the cell anew.
    void setSelected(bool selected);
    // The tags shown, in their order on screen from left to right.
    QStringList tagTexts() const;
    // The text shown under a part's name ("GoodsCell.name", ".price", ".detail", ".code"), as a
    // test reads a label's; empty when no such part shows.
    QString partText(const QString& name) const;
    // Where that part stands in the cell.
    QRect partRect(const QString& name) const;
    // How often the wrapping texts were measured at a width: a width asked again is answered from
    // memory.
    int measureCount() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class WrappedText;

    // A tag of the fixed look, painted by the cell.
    struct PaintedTag
    {
        GoodsTagSpec spec;
        PaintedPicture* item = nullptr;
    };

    void setupContent();
    void applyTheme() override;
    void placeFixed();
    QList<WrappedText*> wrappedTexts() const;
    QList<A11y::PaintedItem> spokenParts() const;

    GoodsModel goods_;
    Options options_;
    Look look_ = Look::fixed;
    // The cell paints its texts and tags: a widget each, polished under the application's sheet,
    // cost most of a row's making in a long list. Only the thumbnail, which takes the focus and a
    // tap of its own, stays a widget. The fixed look places one-line texts by hand; the flowing
    // looks and the card lay out texts that wrap.
    PaintedTextRow painted_{this};
    // Name and detail of the fixed look, painted over the tags as their labels were.
    PaintedTextRow texts_{this};
    PaintedText* nameText_ = nullptr;
    PaintedText* codeText_ = nullptr;
    PaintedText* priceText_ = nullptr;
    PaintedText* detailText_ = nullptr;
    int nameAdvance_ = 0;
    // Held by the cell's layouts.
    WrappedText* name_ = nullptr;
    WrappedText* price_ = nullptr; // the flowing look's
    WrappedText* detail_ = nullptr;
    std::optional<PaintedTag> kindTag_;
    std::optional<PaintedTag> chooseDisabledTag_;
    QList<PaintedTag> statusTags_; // in the order collected
    GoodsThumb* thumb_ = nullptr;
    QList<const PaintedTag*> flowOrder_; // the tags where they stand together
};

// The row of the sale grid, with the quantity stepper.
class GoodsSaleCell : public ThemeFollower<QWidget>
{
    Q_OBJECT
public:
    struct Options
    {
        std::function<void(qint64)> onChanged;
        std::optional<QString> priceText;
        double springDamping = 0.25;
    };
    enum class Look { fixed, flowingBeside, flowingBelow };

    explicit GoodsSaleCell(const GoodsModel& goods, Options options, QWidget* parent = nullptr);

    Look look() const { return look_; }
    bool isFlowing() const { return look_ != Look::fixed; }
    // The box of 144 × 48 holding the stepper.
    QWidget* stepperSlot() const { return slot_; }
    // A new quantity from the owner, without rebuilding the row (a typed quantity stays).
    void setQuantity(qint64 quantity);

    static Look lookFor(double width);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    void applyTheme() override;
    void arrange(Look look);
    void placeFixed();

    GoodsModel goods_;
    Options options_;
    Look look_ = Look::fixed;
    bool arranged_ = false;
    GoodsThumb* thumb_ = nullptr;
    ElidedLabel* name_ = nullptr;
    ElidedLabel* price_ = nullptr;
    ElidedLabel* detail_ = nullptr;
    QWidget* slot_ = nullptr;
    QWidget* stepper_ = nullptr;
};

// The row of the stock lists.
class GoodsStockCell : public ThemeFollower<TapArea>
{
    Q_OBJECT
public:
    struct Options
    {
        QWidget* priceExtra = nullptr; // after the retail price
        QWidget* stockLine = nullptr; // in place of the stock line
        QWidget* stockExtra = nullptr; // after the stock line
        std::function<void()> onTap;
    };

    explicit GoodsStockCell(const GoodsModel& goods, Options options, QWidget* parent = nullptr);

    bool isFlowing() const { return flowing_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    void applyTheme() override;
    void placeFixed();

    GoodsModel goods_;
    Options options_;
    bool flowing_ = false;
    GoodsThumb* thumb_ = nullptr;
    ElidedLabel* name_ = nullptr;
    ElidedLabel* price_ = nullptr;
    ElidedLabel* stock_ = nullptr;
};
