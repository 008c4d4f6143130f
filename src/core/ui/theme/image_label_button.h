#pragma once

#include <QWidget>

#include <functional>

// A picture over a one-word label, 70 × 70 nominal (the report menu's tiles).
class ImageLabelButton : public QWidget
{
    Q_OBJECT
public:
    ImageLabelButton(QString image, QString label, std::function<void()> onTap, QWidget* parent = nullptr);

    struct Geometry
    {
        double labelBand = 0;
        double imageSide = 0;
        double tileHeight = 0;
    };
    // Modern: a band of min(h, 25) under the picture. Classic: the band fits the wrapped label.
    static Geometry modernGeometry(const QSizeF& tile);
    static Geometry classicGeometry(double tileWidth, double labelHeight);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont labelFont(bool classic) const;
    double classicLabelHeight(double width) const;
    QString image_, label_;
    std::function<void()> onTap_;
    bool hovered_ = false;
};
