#pragma once

// The goods lines of the count and transfer bills: a body per bill kind with a stacked layout for
// narrow widths or large text and a three-line one otherwise, inside a tappable card.

#include "core/model/json.h"

#include <QWidget>
#include <functional>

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
class StockBillCell : public QWidget
{
    Q_OBJECT
public:
    StockBillCell(QWidget* body, std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> onTap_;
};
