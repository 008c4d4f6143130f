#pragma once

#include "core/ui/nav/app_page.h"
#include "shared/models/goods_models.h"

#include <QDateTime>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

class AppTextField;
class BottomButtonBar;
class QLabel;
class QPushButton;

// One direction of a manual stock move and the bill types it offers (the first is the default).
struct GoodsBStockMove
{
    int moveMode = 1; // 1 in, -1 out
    QStringList types; // canonical names
    QString defaultType() const { return types.value(0); }

    static const GoodsBStockMove& in();
    static const GoodsBStockMove& out();
};

// The server's bill type of a canonical type name; none for any other name.
std::optional<int> goodsBBillTypeOf(const QString& name);
// The name shown for a canonical type name in the current language; other names unchanged.
QString goodsBTypeDisplayLabel(const QString& name);
// The quantity typed: the leading digits, 0 when there are none.
int goodsBStockMoveQty(const QString& text);

// Books a quantity of one goods item into or out of the signed-in shop's stock.
class GoodsBStockMoveView : public AppPage
{
    Q_OBJECT
public:
    GoodsBStockMoveView(GoodsModel goods, GoodsBStockMove config, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void setupContent();
    void showType();
    QCoro::Task<void> chooseType();
    QCoro::Task<void> chooseDate();
    QCoro::Task<void> save();

    GoodsModel goods_;
    GoodsBStockMove config_;
    QDateTime date_ = QDateTime::currentDateTime();
    QString billTypeLabel_;
    int billType_ = 0;
    bool saving_ = false;
    AppTextField* qty_ = nullptr;
    AppTextField* note_ = nullptr;
    QPushButton* type_ = nullptr;
    QPushButton* dateBox_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
};

class GoodsInStockPage : public GoodsBStockMoveView
{
    Q_OBJECT
public:
    explicit GoodsInStockPage(GoodsModel goods, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("GoodsInStockPage"); }
};

class GoodsOutStockPage : public GoodsBStockMoveView
{
    Q_OBJECT
public:
    explicit GoodsOutStockPage(GoodsModel goods, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("GoodsOutStockPage"); }
};
