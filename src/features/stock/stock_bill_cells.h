#pragma once

// Texts and the end-of-editing watcher shared by the count and transfer bill lines.

#include "core/model/json.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/theme/theme_values.h"

#include <QDateTime>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QWidget;
enum class Glyph;

// A server value as shown on a line: null as "", integral reals without a fraction.
QString stockStr(const Json& value);
// A figure of a line editor: through single precision, two decimals.
QString stockFixed(const Json& value);
// "yyyy-MM-dd", "" without a date.
QString stockDateStr(const std::optional<QDateTime>& date);

namespace StockBillText {
// A line label in the current language; labels not known here pass through unchanged.
QString localizedPrefix(const QString& label);
// Narrow lines and large text get the stacked layout.
bool useCompactRow(int availableWidth, double textScale);
// The localized label, "¥" and the value through single precision with two decimals.
QString moneyText(const QString& label, const Json& value);
// The texts of a line: quantities as truncated integers followed by the unit.
QString checkStockLine(const JsonMap& line);
QString checkCountedLine(const JsonMap& line);
QString transferQtyLine(const JsonMap& line);
// "生产日期:2024-03-03"; none without a production date.
std::optional<QString> produceDateLine(const JsonMap& line);
} // namespace StockBillText

namespace StockBillViews {
// The goods image of a line over the "g商品" drawing, which stays while the image loads or fails.
QWidget* goodsImage(const QString& id, int side);
// The goods' head card of a line editor: the name, the specs and the retail and purchase prices
// side by side (made by the caller, with their names), the goods image beside them.
struct GoodsHead
{
    QString cardName, nameName, specsName;
    QString name, specs, goodsId;
    QLabel* retail = nullptr;
    QLabel* purchase = nullptr;
    TextStyle TextTheme::*priceStyle = &TextTheme::bodyMedium;
    PageLayout::Gap priceGap = PageLayout::Gap::card;
    bool gapAbovePrices = false;
    QMargins margins;
    PageLayout::Gap rowGap = PageLayout::Gap::card;
    int imageSide = 72;
};
QWidget* goodsHead(QWidget* page, const GoodsHead& head);
// A flat row that runs its action on a click; the caller fills it.
QPushButton* tapRow(const QString& name);
// A raised-on-hover glyph in the primary colour, its tip also its spoken name.
QToolButton* iconButton(const QString& name, Glyph glyph, const QString& tip, bool enabled = true);
} // namespace StockBillViews

// Runs its action once per edit of a field: when the field loses the focus it had, or at once
// on commit(), after which the focus loss finds nothing to report.
class StockEndEditing : public QObject
{
public:
    StockEndEditing(QWidget* field, std::function<void()> onEnd, QObject* parent = nullptr);
    ~StockEndEditing() override;

    void commit();
    void dispose();
    bool isEditing() const { return editing_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> field_;
    std::function<void()> onEnd_;
    bool editing_ = false;
};
