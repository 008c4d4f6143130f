#pragma once

// The purchase line editor (quantity and unit price of one line, on a copy handed back on
// Confirm) and the in-place number cell of the wide goods table, which writes into the line.

#include "core/ui/nav/app_page.h"
#include "shared/models/goods_models.h"

#include <QString>
#include <functional>

class AppTextField;

struct PurGoodsConfig
{
    bool isIn = true;
    static const PurGoodsConfig inStock;
    static const PurGoodsConfig outStock;
};

// Pops the edited copy on Confirm; any other way out pops nothing.
class PurGoodsEditor : public AppPage
{
    Q_OBJECT
public:
    PurGoodsEditor(PurGoodsConfig config, const GoodsModel& goods, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("PurGoodsEditor"); }
    QSize sizeHint() const override { return QSize(560, 560); }
    bool hasHeightForWidth() const override { return false; }

    // Spoken form of a header price: the label before "¥", a blank, the spoken amount.
    static QString spokenPriceLabel(const QString& shown, const Json& amount);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupContent();
    QWidget* header();
    QWidget* editCard();
    void commitQty();
    void commitPrice();
    void step(int delta);
    void ok();

    PurGoodsConfig config_;
    GoodsModel model_;
    QString headerPurPrice_;
    AppTextField* qty_ = nullptr;
    AppTextField* price_ = nullptr;
};

class PurInGoodsPage : public PurGoodsEditor
{
    Q_OBJECT
public:
    explicit PurInGoodsPage(const GoodsModel& goods) : PurGoodsEditor(PurGoodsConfig::inStock, goods)
    {
        setObjectName(routeName());
    }
    QString routeName() const override { return QStringLiteral("PurInGoodsPage"); }
};

class PurOutGoodsPage : public PurGoodsEditor
{
    Q_OBJECT
public:
    explicit PurOutGoodsPage(const GoodsModel& goods) : PurGoodsEditor(PurGoodsConfig::outStock, goods)
    {
        setObjectName(routeName());
    }
    QString routeName() const override { return QStringLiteral("PurOutGoodsPage"); }
};

// Edits SALEQTY (quantity) or PURPRICE of the bill's own line as the user types.
class PurInlineNumberField : public QWidget
{
    Q_OBJECT
public:
    PurInlineNumberField(const GoodsModel& line, bool isQuantity, const QString& label, bool editable,
                         std::function<void()> onChanged, QWidget* parent = nullptr);

    // After the editor's rebuild: a changed value from outside replaces the text unless the
    // cell is being edited.
    void sync();
    QString text() const;
    AppTextField* field() const { return field_; }

    // The whole text as a number the cell takes, or nothing (while typing "-", "." or "", and a
    // minus in a price cell).
    static std::optional<double> strictNumber(const QString& text, bool isQuantity);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double value() const;
    void write(double x);
    void commit(const QString& text);
    void onTextChanged(const QString& text);

    GoodsModel line_;
    bool isQuantity_;
    std::function<void()> onChanged_;
    AppTextField* field_ = nullptr;
    class QLabel* plain_ = nullptr;
    double lastValue_ = 0;
    bool syncing_ = false;
};
