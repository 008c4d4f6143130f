#pragma once

// The views the cashier pages share (frame, top bar, option row, bill photo row, keep-alive
// wrapper) and the bill photo operations. The bottom bar and the cart icon are in
// pos_retail_bottom_bar.h, the swipe-to-delete row in pos_retail_swipe_delete.h. None of them talks to the server: every action is a callback.

#include "core/model/json.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/theme/theme_follower.h"
#include "shared/sale/pos_retail_calc.h"

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class NavBackButton;
class QLabel;
class PosRetailBottomBar;

// An element placed by offsets inside a bar row; absent values stay absent.
struct PosRetailPositioned
{
    std::optional<double> left, top, right, bottom, width, height;
    QWidget* child = nullptr;
};

// Title row and tab row of a cashier page, both grown with the text scale.
class PosRetailTopBar : public ThemeFollower<QWidget>
{
    Q_OBJECT
public:
    static constexpr double kBaseRowHeight = 56;
    static constexpr double kBaseFontSize = 18;

    struct Options
    {
        QString title;
        std::optional<PosRetailPositioned> trailing;
        QWidget* bottomRow = nullptr;
    };
    explicit PosRetailTopBar(Options options, QWidget* parent = nullptr);

    // The text scale as it acts on the 18-pixel title.
    static double scaleFactor();
    static double rowHeight(double scale);
    static PosRetailPositioned scalePositioned(const PosRetailPositioned& p, double scale, double windowWidth);
    // Space kept clear right of the centred title for the (scaled) trailing element.
    static double titleRightPadding(const std::optional<PosRetailPositioned>& scaled);
    static constexpr double kTitleLeftPadding = 56;

    QLabel* titleLabel() const { return title_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    void applyTheme() override;
    void arrange();
    double windowWidth() const;

    Options options_;
    NavBackButton* back_ = nullptr;
    QLabel* title_ = nullptr;
};

// Cashier page frame: top bar on the primary colour, the body, then the bottom bar when given.
// A press that no inner control takes clears the keyboard focus.
class PosRetailScaffold : public QWidget
{
    Q_OBJECT
public:
    PosRetailScaffold(PosRetailTopBar* topBar, QWidget* body, PosRetailBottomBar* bottomBar = nullptr,
                      QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// An option row: icon, title, right-aligned value and chevron, one line when the width allows.
class PosRetailCell : public ThemeFollower<TapArea>
{
    Q_OBJECT
public:
    static constexpr double kMinTitleWidth = 80;
    static constexpr double kMinValueWidth = 120;
    static constexpr int kPadding = 16;

    struct Options
    {
        std::optional<QString> icon;
        QString title;
        QWidget* value = nullptr;
        std::function<void()> onTap;
        bool showArrow = false;
        bool showDivider = false;
    };
    explicit PosRetailCell(Options options, QWidget* parent = nullptr);

    enum class Arrangement { oneLine, headRow, titleOwnLine };
    // The layout for a content width, from the widest title word.
    static Arrangement arrangementFor(double width, bool hasIcon, bool showArrow, double widestWord);
    static double widestTitleWordWidth(const QString& title, const QFont& font);

    Arrangement arrangement() const { return arrangement_; }
    QWidget* titleView() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setupContent();
    void applyTheme() override;
    int arrange(int width, bool place);

    Options options_;
    QWidget* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* chevron_ = nullptr;
    Arrangement arrangement_ = Arrangement::oneLine;
};

// The bill photo row: label, a 72 × 72 tile (upload image or the photo) and, with a photo, a
// delete button.
class PosRetailPhotoCell : public ThemeFollower<QWidget>
{
    Q_OBJECT
public:
    static constexpr int kTileSide = 72;
    static constexpr int kStackBelowWidth = 520;

    struct Options
    {
        std::optional<QByteArray> photo;
        std::function<void()> onTap;
        std::function<void()> onDelete;
    };
    explicit PosRetailPhotoCell(Options options, QWidget* parent = nullptr);

    // Whether the controls go below the label row.
    static bool stacksAt(int width, double scale16);
    bool isStacked() const { return stacked_; }
    static QString labelText();
    static QString deleteText();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    void applyTheme() override;
    void restack(int width);

    Options options_;
    QLabel* label_ = nullptr;
    class QBoxLayout* body_ = nullptr;
    bool stacked_ = false;
};

// Shows its child unchanged. Widgets keep their state while hidden; the property tells a view
// that builds its pages lazily not to drop this one when it scrolls away.
class PosRetailKeepAlive : public QWidget
{
    Q_OBJECT
public:
    explicit PosRetailKeepAlive(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }
    static bool isKeptAlive(const QWidget* widget);

private:
    QWidget* child_ = nullptr;
};

// Bill photo operations of checkout and quick sale; replaceable so tests put fakes in.
class PosRetailPhoto
{
public:
    using Pick = std::function<QCoro::Task<std::optional<QByteArray>>(QWidget* context)>;
    using Upload = std::function<void(QByteArray bytes, QString billId)>;

    // The chosen photo as JPEG bytes, none when the cashier cancels.
    static Pick pick;
    // Returns at once; a failed upload is only logged.
    static Upload upload;

    static void resetForTests();
};
