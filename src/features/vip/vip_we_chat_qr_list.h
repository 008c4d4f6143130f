#pragma once

#include <QWidget>
#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;
class VipQrCode;

// The shop's self-registration QR code in a card with its save button, over the panel that tells
// a customer what the membership gives.
class VipWeChatQrList : public QWidget
{
    Q_OBJECT
public:
    explicit VipWeChatQrList(std::optional<QString> code = std::nullopt, QWidget* parent = nullptr);

    void setCode(std::optional<QString> code);
    std::optional<QString> code() const { return code_; }
    VipQrCode* qrCode() const { return qr_; }
    QPushButton* saveButton() const { return save_; }
    // Whether the block stands as one row (wide windows) or one column.
    bool isRowLayout() const { return row_; }

    // The QR side for the width the block has: less the dark theme's white margin, never past
    // 320, and on compact windows never within 32 of the window's edges.
    static int qrSide(double available, double windowWidth, bool dark, bool compact);
    static constexpr int kDarkInset = 8;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setupContent();
    void relayout();
    void applyTheme();

    std::optional<QString> code_;
    QWidget* block_ = nullptr;
    QWidget* surface_ = nullptr;
    VipQrCode* qr_ = nullptr;
    QLabel* prompt_ = nullptr;
    QPushButton* save_ = nullptr;
    bool row_ = false;
    int laidOutFor_ = -1;
};
