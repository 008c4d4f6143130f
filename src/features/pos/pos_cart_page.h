#pragma once

// What the cashier pages with tabs and a cart share: the frame built again when the window class,
// the look or the language changes; beside the tabs on a wide window the cart panel, under them
// on a narrow one the checkout bar; and that panel or bar built again as the sale changes.

#include "core/ui/nav/app_page.h"
#include "features/pos/widgets/pos_cart_host.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class CalculatorController;
class GoodsModel;
class GoodsSaleController;
class PosCartPulse;
class PosRetailBottomBar;
class QFrame;
class QLabel;
class QVBoxLayout;

// The tabs' side and the cart panel side by side, within a width limit, centred.
class PosCartSplit : public QWidget
{
public:
    // leadingWidth gives the tabs' share of the width used.
    PosCartSplit(QWidget* leading, QWidget* panel, std::function<int(int width)> leadingWidth, double maxWidth);
    void setPanel(QWidget* panel);

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    void place();
    QWidget* leading_;
    QPointer<QWidget> panel_;
    std::function<int(int)> leadingWidth_;
    double maxWidth_;
};

class PosCartPage : public AppPage
{
    Q_OBJECT
protected:
    explicit PosCartPage(QWidget* parent = nullptr) : AppPage(parent) {}

    virtual bool isWide() const = 0;
    virtual void rebuildFrame() = 0;
    virtual QWidget* buildCartPanel() = 0;
    virtual QWidget* buildBottomBar() = 0;
    virtual void checkout() = 0;
    // A change of theme builds the frame again, by default.
    virtual void themeChanged();

    // Starts a rebuild: notes the window class and the look, takes `kept` (the tabs' views, which
    // outlive every frame) out of the old frame and drops that frame.
    void clearFrame(QWidget* kept);
    // Ends a rebuild: `frame` is the page's content now.
    void setFrame(QWidget* frame, const QString& name);
    // The cart panel, or the bar, built again for the cart and amount of now.
    void refreshCart();

    // The checkout bar: the amount due, the cart icon with its count, the checkout button.
    PosRetailBottomBar* checkoutBar(qint64 count, const QString& iconName = {});
    // The cart panel's card: the page puts its header into column and its lines into linesColumn,
    // then finishCartPanel adds the caption, the amount and the checkout button under them.
    struct CartPanel
    {
        QFrame* card = nullptr;
        QVBoxLayout* column = nullptr;
        QWidget* lines = nullptr;
        QVBoxLayout* linesColumn = nullptr;
    };
    CartPanel startCartPanel(const QString& name, int lineSpacing) const;
    PosCartHost::CartFoot finishCartPanel(const CartPanel& panel, QLabel* caption, QLabel* amount);
    static QString checkoutText();

    // A change of tab clears the keypad; leaving the keypad tab (0) also drops the sale keyed
    // there: the amount, the cart and its count. True when lines left the cart, so the goods
    // grid must drop their quantities.
    bool leaveTab(int from, CalculatorController* keypad, QList<GoodsModel>& cart, qint64& count);
    // Loads the goods tab's first page in a later turn; the controller may be gone by then.
    static void loadGoodsLater(GoodsSaleController* goods);

    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

    QString amountText_ = QStringLiteral("0.00");
    PosCartPulse* pulse_ = nullptr;
    QPointer<QWidget> frame_;
    QPointer<QWidget> bottomBar_;
    QPointer<QWidget> cartPanel_;
    QPointer<PosCartSplit> split_;
    bool frameWide_ = false;
    bool frameClassic_ = false;
};
