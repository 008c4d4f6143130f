#pragma once

#include <QWidget>
#include <optional>
#include <vector>

class QPainter;

// The modules of one QR code: error correction M, the smallest version that holds the text.
struct VipQrMatrix
{
    int width = 0;
    std::vector<quint8> dark; // row by row, 1 = black module

    static std::optional<VipQrMatrix> encode(const QString& text);
    bool isDark(int row, int col) const { return dark[size_t(row) * size_t(width) + size_t(col)] != 0; }
    // Square modules over the whole of `area`, no quiet zone; the caller lays the white underneath.
    void paint(QPainter& painter, const QRectF& area) const;
};

// One member QR code of a fixed side, with no margin, on white; an empty square without a text.
class VipQrCode : public QWidget
{
    Q_OBJECT
public:
    explicit VipQrCode(std::optional<QString> text = std::nullopt, int side = 200, QWidget* parent = nullptr);

    void setText(std::optional<QString> text);
    void setSide(int side);
    std::optional<QString> text() const { return text_; }
    bool hasCode() const { return matrix_.has_value(); }
    int side() const { return side_; }
    QSize sizeHint() const override { return QSize(side_, side_); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateAccessibility();

    std::optional<QString> text_;
    std::optional<VipQrMatrix> matrix_;
    int side_ = 200;
};
