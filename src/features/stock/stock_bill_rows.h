#pragma once

// The goods lines of the count and transfer bills: a body per bill kind with a stacked layout for
// narrow widths or large text and a three-line one otherwise, inside a tappable card.

#include "core/model/json.h"
#include "core/ui/controls/swipe_delete_row.h"
#include "core/ui/controls/tap_area.h"

#include <QWidget>
#include <functional>
#include <optional>

struct AppTheme;
class QLabel;
class QPushButton;
class QVBoxLayout;

class StockGoodsRowBase : public QWidget
{
    Q_OBJECT
public:
    bool isCompact() const { return compact_; }

protected:
    explicit StockGoodsRowBase(JsonMap line, QWidget* parent);
    // Builds the texts for the chosen layout into the text column.
    virtual void fill(QVBoxLayout* column, bool compact) = 0;
    void rebuild();
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    // The goods' name, on up to `lines` lines, and its code on one: every row starts with them.
    QLabel* nameLabel(const AppTheme& t, int lines) const;
    QLabel* codeLabel(const AppTheme& t) const;

    JsonMap line_;

private:
    QWidget* texts_ = nullptr;
    bool compact_ = false;
    bool built_ = false;
};

class StockCheckGoodsRow : public StockGoodsRowBase
{
    Q_OBJECT
public:
    explicit StockCheckGoodsRow(JsonMap line, QWidget* parent = nullptr);

protected:
    void fill(QVBoxLayout* column, bool compact) override;
};

class StockTransferGoodsRow : public StockGoodsRowBase
{
    Q_OBJECT
public:
    // The price label is the transfer editor's, already localized or one the table knows.
    StockTransferGoodsRow(JsonMap line, QString priceLabel, QWidget* parent = nullptr);

protected:
    void fill(QVBoxLayout* column, bool compact) override;

private:
    QString priceLabel_;
};

// The card around a line body; with a tap action the whole card opens the line.
class StockBillCell : public TapArea
{
    Q_OBJECT
public:
    StockBillCell(QWidget* body, std::function<void()> onTap, QWidget* parent = nullptr);

    bool isTappable() const { return hasTap(); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool hovered_ = false;
};

// A line that reveals a delete panel when swiped left; keyed by its line, so the editor keeps a
// row (and its swipe) while the line stays. Disabled rows show their child only. The label passes
// through the line label table.
class StockSwipeDeleteRow : public SwipeDeleteRow
{
    Q_OBJECT
public:
    StockSwipeDeleteRow(QWidget* child, std::function<void()> onDelete, bool enabled, const QString& deleteLabel,
                        QWidget* parent = nullptr);
};
