#pragma once

#include "core/ui/nav/app_page.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QVariantAnimation;
class QWidget;
class PhotoPagerView;

// A full-screen black page browsing picture addresses: a grid of thumbnails when there are several,
// and a zoomable pager whose bars hide after 5 seconds.
class PhotoBrowserPage : public AppPage
{
    Q_OBJECT
public:
    static constexpr int kHideAfterMs = 5000;
    static constexpr int kBarSlideMs = 200;
    static constexpr int kBarSlideDistance = 120;
    static constexpr int kPageTurnMs = 250;

    explicit PhotoBrowserPage(QStringList urls, int startIndex = 0, QWidget* parent = nullptr);
    ~PhotoBrowserPage() override;
    QString routeName() const override { return QStringLiteral("PhotoBrowserPage"); }

    int currentIndex() const { return current_; }
    bool isGridMode() const { return gridMode_; }
    bool controlsVisible() const { return controlsVisible_; }
    QTimer* hideTimer() const { return hideTimer_; }
    int gridColumns() const;
    static int gridColumnsFor(int windowWidth) { return windowWidth >= 600 ? 4 : 3; }
    QString title() const;
    QString pagerLabel() const;
    // How far the bars have slid out of view, 0 (in place) to 1 (kBarSlideDistance away).
    double barsHidden() const { return barHidden_; }
    QVariantAnimation* barAnimation() const { return barSlide_; }
    QVariantAnimation* pageTurnAnimation() const;

    void goTo(int index);
    void tapPicture();
    void showGrid();
    void openFromGrid(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void restartHideTimer();
    void refresh();
    void rebuildGrid();
    void placeBars();

    QStringList urls_;
    int current_ = 0;
    bool gridMode_ = false;
    bool controlsVisible_ = true;
    QTimer* hideTimer_ = nullptr;
    PhotoPagerView* pager_ = nullptr;
    QScrollArea* grid_ = nullptr;
    QWidget* topBar_ = nullptr;
    QWidget* bottomBar_ = nullptr;
    QLabel* title_ = nullptr;
    QPushButton* prev_ = nullptr;
    QPushButton* next_ = nullptr;
    int gridColumnsBuilt_ = 0;
    QVariantAnimation* barSlide_ = nullptr;
    double barHidden_ = 0;
    int turnDirection_ = 0;
};

class PhotoBrowser
{
public:
    // Does nothing for an empty list; completes when the page is closed.
    static QCoro::Task<void> show(QWidget* context, QStringList urls);
};
