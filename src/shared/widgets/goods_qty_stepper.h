#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QLineEdit;
class QVariantAnimation;

// The step response of an under-damped spring with an initial velocity: 0 at t = 0, settling
// near 1 at t = 1, overshooting more the lower the damping (taken within 0.05..0.95).
struct SpringCurve
{
    double damping = 0.25;
    double transform(double t) const;
};

// Sets the sale quantity of one goods row: a plus button and, above zero, a minus button and a
// field to type the quantity in. It owns no quantity: it shows the one it is given and reports
// every new one, which the owner stores and hands back through setQuantity.
class GoodsQtyStepper : public QWidget
{
    Q_OBJECT
public:
    // Digits the field takes; beyond this a quantity would no longer fit a 32-bit count.
    static constexpr int kMaxDigits = 9;

    GoodsQtyStepper(qint64 quantity, std::function<void(qint64)> onChanged, double springDamping = 0.25,
                    QWidget* parent = nullptr);
    ~GoodsQtyStepper() override;

    qint64 quantity() const { return quantity_; }
    // The owner's new quantity. While the field has the focus the typed text stays.
    void setQuantity(qint64 quantity);
    // The goods item the stepper belongs to: a screen reader hears which one each button changes,
    // and the summary (name, price, stock) of the card that itself takes no focus.
    void setItem(const QString& name, const QString& summary = {});

    QSize sizeHint() const override { return QSize(144, 48); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    void plus();
    void minus();
    void emitQuantity(qint64 n);
    void commitText();
    void sync();
    void placeMinus();
    void retranslate();
    void applyTheme();
    static QString format(qint64 n);

    qint64 quantity_;
    std::function<void(qint64)> onChanged_;
    SpringCurve curve_;
    QVariantAnimation* anim_ = nullptr;
    QLineEdit* field_ = nullptr;
    QString itemName_;
    QString itemSummary_;
    QWidget* minus_ = nullptr;
    QWidget* plus_ = nullptr;
};
