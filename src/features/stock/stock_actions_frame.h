#pragma once

// The bottom frame of the stock and purchase bill pages, and the width their content keeps to:
// on wide windows the actions stand centred at a bounded width rather than across the window.

#include <QPointer>
#include <QWidget>

#include <optional>

class AdaptiveActions;

// 720 on medium windows; otherwise 1280 for pages with a wide table, else 1080.
double stockBillContentMaxWidth(const QWidget* context, bool wideTable = false);

class StockActionsFrame : public QWidget
{
    Q_OBJECT
public:
    // Without a width the frame keeps to the context's stockBillContentMaxWidth.
    explicit StockActionsFrame(AdaptiveActions* actions, std::optional<double> maxWidth = std::nullopt,
                               QWidget* parent = nullptr);

    struct Frame
    {
        bool framed = false;
        int width = 0; // the actions' width
        int side = 0; // left and right margin
        int top = 0;
        int bottom = 0;
    };
    // Compact windows keep the actions row alone.
    static Frame frameFor(double windowWidth, double available, double maxWidth);

    AdaptiveActions* actions() const { return actions_; }
    std::optional<double> maxWidth() const { return maxWidth_; }
    bool isFramed() const { return frame_.framed; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Frame currentFrame(int width) const;
    void place();

    QPointer<AdaptiveActions> actions_;
    std::optional<double> maxWidth_;
    Frame frame_;
};
