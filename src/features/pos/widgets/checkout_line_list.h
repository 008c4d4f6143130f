#pragma once

// The checkout's cart lines as one painted list: a row per line with its thumbnail, name, price
// detail, discount, price, quantity and commission. Only the rows in view are painted, and a
// repricing repaints only the rows whose texts changed. A tap or Enter opens a line; a drag to the
// left opens a row onto its delete area.

#include "core/ui/controls/swipe_delete_row.h"
#include "shared/models/goods_models.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class GoodsThumb;
class QVariantAnimation;

class CheckoutLineList : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        // Both run in a later turn of the event loop, so they may change the lines.
        std::function<void(const GoodsModel&)> onOpen;
        std::function<void(const GoodsModel&)> onDelete;
        // The colour of the prices; the theme's error red when not given.
        std::function<QColor()> moneyColor;
    };

    // What a row shows, in the current language.
    struct RowTexts
    {
        QString name, detail, discount, price, qty, commission;
        bool missingCommission = false; // the commission is the placeholder and the warning shows
        bool operator==(const RowTexts&) const = default;
    };

    explicit CheckoutLineList(Options options, QWidget* parent = nullptr);
    ~CheckoutLineList() override;

    static RowTexts textsOf(const GoodsModel& line);

    // Shows these lines in this order. Rows of line objects already shown keep their thumbnail and
    // their swipe; when the lines are the same objects in the same order only their texts follow.
    void setLines(const QList<GoodsModel>& lines);
    // The lines changed in place: rows in view whose texts changed are repainted, no others; rows out
    // of view catch up when they are next shown.
    void refresh();

    int count() const { return int(rows_.size()); }
    GoodsModel line(int row) const;
    RowTexts texts(int row) const;
    QRect rowRect(int row) const;
    int rowAt(const QPoint& pos) const;
    // The row that Enter opens and the focus border marks; -1 without lines.
    int currentRow() const { return current_; }
    void setCurrentRow(int row);
    // 0 closed … 1 open onto the delete area.
    double swipeValue(int row) const;
    GoodsThumb* thumb(int row) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Metrics;
    // What painting a row's texts measures, kept while its texts, width and fonts stay: a repaint
    // then shapes each text once, to draw it.
    struct Shaped
    {
        RowTexts texts;
        int width = -1;
        QFont name, small, medium;
        QStringList nameLines;
        QString detail, commission;
        int runWidths[3] = {};
    };
    struct Row
    {
        GoodsModel line;
        RowTexts texts;
        QPointer<GoodsThumb> thumb;
        QPointer<QVariantAnimation> anim;
        double swipe = 0;
        int top = 0;
        int height = 0;
        int nameLines = 1;
        bool stale = false; // the line changed while the row was out of view
        mutable Shaped shaped;
    };

    void applyTheme();
    // The row's texts, brought up to date if they were left stale.
    const RowTexts& textsAt(int index) const;
    const Metrics& metrics() const;
    int measure(const Row& row, int width) const;
    // Places every row from the top and the thumbnails on them; says whether the total height changed.
    bool arrange();
    void placeThumb(const Row& row) const;
    void paintRow(QPainter& p, const Row& row, bool current) const;
    int textLeft() const;
    int textWidth(int width) const;
    QRect nameRect(const Row& row) const;
    QRect commissionRect(const Row& row) const;
    QString spokenText(const Row& row) const;

    int indexOf(const QObject* thumb) const;
    void setSwipe(int index, double value);
    void animateSwipe(int index, double target);
    void pointerPress(int index, QPointF global, qint64 time);
    bool pointerMove(QPointF global, qint64 time);
    // Whether the release ended a drag (or closed an open row) and is no tap.
    bool pointerRelease(qint64 time);
    void open(int index);
    void remove(int index);
    void ensureVisible(int index);

    Options options_;
    // Mutable: rows out of view get their texts when they are next painted or read.
    mutable QList<Row> rows_;
    mutable std::unique_ptr<Metrics> metrics_;
    QWidget* warningImage_ = nullptr;
    mutable QPixmap warning_;
    int current_ = -1;
    int laidOutWidth_ = -1;
    int totalHeight_ = 0;
    // Heights a layout asked for at other widths, until a name or the fonts change.
    mutable QHash<int, int> heightAt_;

    // The gesture in progress.
    int pressed_ = -1;
    QPoint pressPos_;
    SwipeDrag drag_;
};
