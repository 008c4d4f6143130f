#pragma once

// The goods row of the stock statistics: picture, "name[code]" with the code in the money colour,
// the row number, and below them the row's pair view and trailing view. Stacks below 600 wide.

#include "core/model/json.h"
#include "core/ui/theme/theme_follower.h"

#include <QWidget>

class QGridLayout;
class SpanText;
class QLabel;

class StockOtherReportGoodsCell : public ThemeFollower<QWidget>
{
    Q_OBJECT
public:
    struct Options
    {
        QString goodsId;
        QString goodsName;
        QString goodsCode;
        Json rowNumber;
        QWidget* pair = nullptr;
        QWidget* trailing = nullptr;
    };
    explicit StockOtherReportGoodsCell(Options options, QWidget* parent = nullptr);

    // "行号 " and the row number as an integer, in the current language.
    static QString rowNumberText(const Json& rowNumber);
    QString nameText() const;
    QString rowText() const;
    bool stacked() const { return stacked_; }
    static bool stacksAt(int contentWidth, double textScale) { return contentWidth < 600 || textScale >= 1.5; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void arrange(bool stacked);
    void applyTheme() override;

    Options options_;
    bool classic_ = false;
    bool stacked_ = false;
    bool arranged_ = false;
    QWidget* content_ = nullptr;
    QWidget* card_ = nullptr;
    class QHBoxLayout* outer_ = nullptr;
    QGridLayout* grid_ = nullptr;
    SpanText* name_ = nullptr;
    QLabel* row_ = nullptr;
};
