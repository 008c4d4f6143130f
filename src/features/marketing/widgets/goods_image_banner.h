#pragma once

// The carousel of an item's pictures: a square that shows one picture at a time, moves on by itself
// every two seconds when there are two or more, can be swiped, and marks the current picture with
// dots. The discounted-goods pages and the bookable-item form each have their look of it.

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class NetReply;
class QTimer;
class QVariantAnimation;

class GoodsImageBanner : public QWidget
{
    Q_OBJECT
public:
    enum class Look {
        marketing, // on a full-width strip with a rule; an empty identifier still pages its addresses
        service, // the square alone; an empty identifier shows the empty square
    };
    static constexpr int kSide = 200;
    static constexpr int kTickMs = 2000;
    static constexpr int kSlideMs = 300;

    GoodsImageBanner(Look look, QString goodsId, int imageCount, QWidget* parent = nullptr);
    ~GoodsImageBanner() override;

    // A host rebuild: the same item carries on where it is, another one starts again from its
    // main picture.
    void setGoods(const QString& goodsId, int imageCount);

    QStringList urls() const { return urls_; }
    // The virtual page in view (100 × n of them), and the picture it shows for the dots.
    int page() const { return page_; }
    int currentIndex() const { return current_; }
    int pageCount() const { return pageCount_; }
    bool hasTimer() const { return timer_ != nullptr; }
    bool showsDots() const { return urls_.size() >= 2; }
    // What one tick of the timer does: slide to the next page, unless the view stands on its
    // last virtual page, where it jumps, unanimated, back to the middle page of the same picture.
    void advance();
    // A swipe by whole pages (negative: back).
    void swipe(int pages);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setUp();
    void tearDown();
    void goTo(int page, bool animated);
    void load(int index);
    QRect square() const;

    Look look_;
    QString goodsId_;
    int imageCount_ = 0;
    QStringList urls_;
    int page_ = 0;
    int pageCount_ = 0;
    int current_ = 0;
    double slide_ = 0; // -1 … 0 while a slide to the next page plays
    QTimer* timer_ = nullptr;
    QVariantAnimation* animation_ = nullptr;
    QHash<QString, QPixmap> pictures_;
    QHash<QString, QPointer<NetReply>> loading_;
    int pressX_ = 0;
};

// The banner of the discounted-goods pages.
class MarketingAGoodsBanner : public GoodsImageBanner
{
    Q_OBJECT
public:
    MarketingAGoodsBanner(QString goodsId, int imageCount, QWidget* parent = nullptr);
};
