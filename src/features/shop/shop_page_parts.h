#pragma once

// What the shop home's two looks share: the figures in the order they are shown, the texts both
// looks use, the store title that switches the store, a plain fill, the reports button and the
// broadcast's text.

#include "core/ui/theme/theme_values.h"
#include "core/ui/theme/ui_glyphs.h"
#include "features/shop/shop_requests.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPainter;
struct AppTheme;

namespace ShopParts {

using Figure = ShopRequests::Figure;

// The figures in the order they are shown, each with its key text and label.
struct ShownFigure
{
    Figure figure;
    QString key;
    QString zh, zhHant, en;
    Glyph icon;
};
const QList<ShownFigure>& shownFigures();
const ShownFigure& shownFigure(Figure f);
QString labelOf(Figure f);

QString rechargeShownTitle();
QString rechargeLabel();
QString checkoutLabel();
QString marketingTitle();

// The store's name with a drop-down arrow; a tap switches the store.
class ShopTitleButton : public QAbstractButton
{
public:
    ShopTitleButton(const QString& name, TextStyle style, std::function<void()> onTap, QWidget* parent = nullptr);
    void setColor(const QColor& c);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // The name in up to two lines; returns the widest line's width.
    int paintName(QPainter& p, const QFont& f, const QColor& ink, const QRect& text) const;
    // The drop-down arrow from x = ax, centred in height.
    void paintArrow(QPainter& p, const QColor& ink, double ax) const;

    static constexpr int kArrow = 18;
    QString name_;
    TextStyle style_;
    QColor color_;
};

// A plain fill behind its children.
class FillStrip : public QWidget
{
public:
    FillStrip(std::function<QColor(const AppTheme&)> colour, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<QColor(const AppTheme&)> colour_;
};

// "经营报表" followed by its chevron.
QWidget* reportsButton(const QColor& ink, std::function<void()> onTap);

// The company's broadcast in the ink, said once it shows: the store's own text, cut to a screenful
// (a wrapped label would lay out all of it).
QLabel* broadcastText(const AppTheme& t, const QString& said, const QColor& ink);

} // namespace ShopParts
