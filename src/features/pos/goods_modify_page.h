#pragma once

// The line editor of a cart: sale price, discount and quantity of one line, and the split of each
// commission rule of the goods item among the shop's employees.

#include "core/model/json.h"
#include "core/ui/nav/app_page.h"
#include "shared/models/goods_models.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

class BottomButtonBar;
class QVBoxLayout;

// The arithmetic of the editor, texts in and texts or numbers out. A rule is the map of one
// commission rule (CALCTYPE, CALCVALUE, saleArr ...); quantities are read as whole numbers.
class GoodsModifyCalc
{
public:
    // Sale price text for a discount; none when the list price is 0.
    static std::optional<QString> saleForDiscount(const QString& discount, const Json& price);
    // Discount text for a sale price; "1" when the list price is 0.
    static QString discountForSale(const QString& sale, const Json& price);
    static double calcMoney(const JsonMap& rule, const QString& sale, const QString& qty);
    static QString headerText(const JsonMap& rule, const QString& sale, const QString& qty);
    // Every row of the rule gets the same share of the pool; no row takes the remainder.
    static void averageSplit(const JsonMap& rule, const QString& sale, const QString& qty);
    // (money, rate) of one row after its amount or its rate was typed.
    static std::pair<double, double> moneyChanged(const JsonMap& rule, const QString& sale, const QString& qty,
                                                  const QString& typed);
    static std::pair<double, double> rateChanged(const JsonMap& rule, const QString& sale, const QString& qty,
                                                 const QString& typed);
    // Every row keeps its rate and takes that share of the rule's total at this quantity: the
    // money booked follows the uses sold, not the count the split was made at.
    static void rescale(const JsonMap& rule, const QString& sale, const QString& qty);
    // Why the rules' split cannot be booked (a rate above 100 % or below 0, rates above 100 % or
    // amounts above the rule's total together), in the current language; empty when it can.
    static QString splitProblem(const QList<JsonMap>& rules, const QString& sale, const QString& qty);
};

// Edits the caller's line and pops it back on Confirm (its SALEQTY, DISCOUNTPRICE, DISCOUNTRATE
// and commission rows final); any other way out pops nothing and leaves the line as it was.
class GoodsModifyPage : public AppPage
{
    Q_OBJECT
public:
    explicit GoodsModifyPage(GoodsModel goods, bool countCard = false, QWidget* parent = nullptr);
    ~GoodsModifyPage() override;
    QString routeName() const override { return QStringLiteral("GoodsModifyPage"); }
    QSize sizeHint() const override;
    // A dialog of the hinted size; the body scrolls.
    bool hasHeightForWidth() const override { return false; }

    QCoro::Task<void> confirm();

private:
    class Field;
    class Tracker;

    void setupContent();
    QWidget* summaryCard();
    QWidget* priceCard();
    QWidget* ruleCard(int index);
    void rebuildRules();
    void refreshRules();
    QCoro::Task<void> loadRules();

    void saleCommitted(const QString& text);
    void discountCommitted(const QString& text);
    void quantityCommitted(const QString& text);
    void step(int delta);
    void employeeTapped(int rule, int employee);
    // A row's amount or its rate was typed; the calculator gives the row's new (money, rate).
    using RowChange = std::pair<double, double> (*)(const JsonMap& rule, const QString& sale, const QString& qty,
                                                    const QString& typed);
    void rowCommitted(int rule, int row, const QString& text, RowChange change);
    void rowDeleted(int rule, int row);
    void splitAll();
    bool canEditPrice();

    GoodsModel goods_;
    bool countCard_;
    std::optional<bool> canEditPrice_;
    // Working copies: the line takes them only on Confirm.
    QList<JsonMap> rules_;
    bool rulesReady_ = false;
    std::optional<double> pendingRate_;
    std::shared_ptr<Tracker> tracker_; // fields outlive the page's members while it is torn down
    Field* sale_ = nullptr;
    Field* discount_ = nullptr;
    Field* num_ = nullptr;
    QVBoxLayout* rulesColumn_ = nullptr;
    BottomButtonBar* action_ = nullptr;
};
