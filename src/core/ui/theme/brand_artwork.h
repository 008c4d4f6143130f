#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <array>

// A picture of the UI package, grey-scaled and mapped from the primary colour (black) to white
// (white), drawn at the ambient background's artwork strength. Empty where that strength is 0.
class BrandArtwork : public QWidget
{
    Q_OBJECT
public:
    enum class Fit { contain, cover };

    BrandArtwork(QString assetName, Fit fit = Fit::contain, Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter,
                 QWidget* parent = nullptr);

    // The 4×5 colour matrix (rows r, g, b, a; the last column an offset in 0..255).
    using ColorMatrix = std::array<std::array<double, 5>, 4>;
    static ColorMatrix tintFilter(const QColor& color);
    static QImage applyMatrix(const QImage& image, const ColorMatrix& matrix);
    // The package's picture by name ("assets/x.png"); our own vector drawing stands in for a
    // bitmap we do not ship. Null when neither exists.
    static QImage load(const QString& assetName, const QSize& size);
    // Where the picture goes inside a box, by fit and alignment.
    static QRectF placement(const QSizeF& picture, const QRectF& box, Fit fit, Qt::Alignment alignment);

    double opacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString assetName_;
    Fit fit_;
    Qt::Alignment alignment_;
};
