/*
 * Shows a list of pictures as a grid of tiles and as a pager with sliding bars. The page creates
 * one loader object per address, and the grid cells and the pager borrow these, repainting when a
 * loader reports a change. User actions and the hide timer change the mode, the current index or
 * the visibility of the controls and then call refresh(), which brings the widgets in line with
 * that state. The bars are moved by a single fraction, from 0 in place to 1 hidden, that an
 * animation drives.
 */
#include "core/platform/photo_browser.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/net_deadline.h"
#include "core/net/net_reply.h"
#include "core/platform/server_image_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

namespace {

const QColor kBarColor = QColor::fromRgba(0xB3000000);
const QColor kCellColor = QColor::fromRgba(0xFF222222);

// Loads one picture by address; only http(s) addresses are fetched.
class NetPicture : public QObject
{
    Q_OBJECT
public:
    enum class State { loading, loaded, failed };
    NetPicture(const QString& url, QObject* parent) : QObject(parent)
    {
        // Fails without emitting changed(): nobody can be connected yet, and the views read
        // state() when they paint.
        if (!ServerImageView::isFetchable(url)) {
            state_ = State::failed;
            return;
        }
        const NetRequest request{QUrl(url)};
        NetReply* reply = NetDeadline::get(request, NetDeadline::pictureLimit());
        reply_ = reply;
        connect(reply, &NetReply::finished, this, [this, reply] {
            // The reply is the sender of this signal, so it is deleted later from the event loop;
            // reply_ then clears itself.
            reply->deleteLater();
            // Data that cannot be decoded as an image ends as failed too, just like a timeout or a
            // network error.
            const bool arrived = !NetDeadline::timedOut(reply) && reply->error() == NetReply::NoError;
            state_ = arrived && pixmap_.loadFromData(reply->readAll()) ? State::loaded : State::failed;
            emit changed();
        });
    }
    ~NetPicture() override
    {
        // Stops a download still under way; after a finished reply has been deleted the pointer is
        // null.
        if (reply_)
            reply_->abort();
    }
    State state() const { return state_; }
    const QPixmap& pixmap() const { return pixmap_; }

signals:
    void changed();

private:
    State state_ = State::loading;
    QPixmap pixmap_;
    QPointer<NetReply> reply_;
};

QString photoLabel(int n, int m)
{
    return L10n::text(QStringLiteral("第 %1 张图片，共 %2 张"), QStringLiteral("第 %1 張圖片，共 %2 張"),
                      QStringLiteral("Photo %1 of %2"))
        .arg(n)
        .arg(m);
}

void drawSpinner(QPainter& p, const QRectF& box)
{
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    // A still ring of 28 by 28 in the middle of the box. Qt counts arc angles in sixteenths of a
    // degree, and negative spans run clockwise: it starts at the top and leaves the last quarter
    // open.
    const QRectF ring(box.center() - QPointF(14, 14), QSizeF(28, 28));
    p.drawArc(ring, 90 * 16, -270 * 16);
}

// The button has no parent until a layout adopts it. The text is a bare symbol, so the tip also
// serves as the accessible name.
QPushButton* barButton(const QString& text, const QString& tip, const QString& name)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setFlat(true);
    b->setMinimumSize(44, 44);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(255, 255, 255, 97));
    b->setPalette(p);
    return b;
}

// Borrows its picture from PhotoBrowserPage, which keeps the loaders for as long as it lives, so
// rebuilding the cells never reloads anything.
class GridCell : public QWidget
{
public:
    GridCell(NetPicture* picture, int index, int m, std::function<void(int)> open)
        : picture_(picture), index_(index), open_(std::move(open))
    {
        setObjectName(QStringLiteral("photo_grid_%1").arg(index));
        setAccessibleName(photoLabel(index + 1, m));
        setCursor(Qt::PointingHandCursor);
        connect(picture, &NetPicture::changed, this, qOverload<>(&QWidget::update));
    }
    // The height follows the width, which keeps the tiles square.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return w; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(rect(), 12, 12);
        p.setClipPath(clip);
        // A failed picture stays a plain tile; only a loading one gets the ring.
        if (picture_->state() != NetPicture::State::loaded) {
            p.fillRect(rect(), kCellColor);
            if (picture_->state() == NetPicture::State::loading)
                drawSpinner(p, rect());
            return;
        }
        // Fits the whole picture and centres it: 400 by 200 in a 100 by 100 cell becomes 100 by
        // 50, drawn 25 from the top.
        QSizeF s = picture_->pixmap().size();
        s.scale(size(), Qt::KeepAspectRatio);
        p.drawPixmap(QRectF(QPointF(width() - s.width(), height() - s.height()) / 2, s), picture_->pixmap(),
                     picture_->pixmap().rect());
    }
    // Opening hides the grid but does not rebuild it, so the cell outlives its own handler.
    void mouseReleaseEvent(QMouseEvent*) override { open_(index_); }

private:
    NetPicture* picture_;
    int index_;
    std::function<void(int)> open_;
};

} // namespace

// The pager: one picture at a time, fitted at first; the wheel zooms up to three times the size at
// which the picture covers the page; a click toggles the bars. Turning a page slides the pictures.
class PhotoPagerView : public QWidget
{
public:
    explicit PhotoPagerView(std::function<void()> onTap) : onTap_(std::move(onTap))
    {
        setObjectName(QStringLiteral("photo_pager"));
        slide_ = new QVariantAnimation(this);
        slide_->setObjectName(QStringLiteral("photo_pager_slide"));
        slide_->setStartValue(0.0);
        slide_->setEndValue(1.0);
        slide_->setDuration(PhotoBrowserPage::kPageTurnMs);
        // The standard ease-in-out curve.
        QEasingCurve easeInOut(QEasingCurve::BezierSpline);
        easeInOut.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        slide_->setEasingCurve(easeInOut);
        connect(slide_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        // Dropping the outgoing picture returns paintEvent() to the single picture with its zoom.
        connect(slide_, &QVariantAnimation::finished, this, [this] {
            previous_ = nullptr;
            update();
        });
    }
    QVariantAnimation* slide() const { return slide_; }

    // Shows a picture at once, or slides it in from the side of the direction (+1 next, -1 back).
    void setPicture(NetPicture* picture, const QString& label, int direction = 0)
    {
        // refresh() also runs when only the bars change; returning here keeps the zoom and a
        // running slide.
        if (picture_ == picture) {
            setAccessibleName(label);
            return;
        }
        // Cuts the old picture off from this view, so coming back to it later does not leave two
        // connections.
        if (picture_)
            disconnect(picture_, nullptr, this, nullptr);
        slide_->stop();
        // Turning again during a slide cuts it short: the picture that was coming in becomes the
        // one going out. Direction 0 means no outgoing picture and no slide.
        previous_ = direction != 0 ? picture_ : nullptr;
        direction_ = direction;
        picture_ = picture;
        scale_ = 1;
        setAccessibleName(label);
        connect(picture, &NetPicture::changed, this, qOverload<>(&QWidget::update));
        if (previous_)
            slide_->start();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (!picture_)
            return;
        if (previous_ && slide_->state() != QAbstractAnimation::Stopped) {
            // With a width of 1000 and the slide at 0.25, going forward draws the old picture at
            // -250 and the new one at 750. Going back, the shift is negative: the old one is at
            // 250 and the new one at -750. The two always touch edge to edge.
            const double shift = slide_->currentValue().toDouble() * width() * direction_;
            paintPicture(p, previous_, -shift, 1);
            paintPicture(p, picture_, direction_ * width() - shift, 1);
            return;
        }
        paintPicture(p, picture_, 0, scale_);
    }
    void wheelEvent(QWheelEvent* e) override
    {
        if (!picture_ || picture_->state() != NetPicture::State::loaded)
            return;
        // scale_ multiplies the fitted size, so the limit is converted to that unit. A 400 by 200
        // picture on an 800 by 800 page fits at 800 by 400 and covers at 1600 by 800, so the limit
        // is 3 * 1600 / 800 = 6. The max() keeps the divisor from reaching zero.
        QSizeF fit = picture_->pixmap().size(), cover = fit;
        fit.scale(size(), Qt::KeepAspectRatio);
        cover.scale(size(), Qt::KeepAspectRatioByExpanding);
        const double maxScale = 3 * cover.width() / std::max(fit.width(), 1.0);
        // Each wheel event is one step of 1.1, whatever the size of its delta; 1.0 is the fitted
        // picture, so it never shrinks below that.
        scale_ = std::clamp(scale_ * (e->angleDelta().y() > 0 ? 1.1 : 1 / 1.1), 1.0, maxScale);
        update();
    }
    void mouseReleaseEvent(QMouseEvent*) override { onTap_(); }

private:
    void paintPicture(QPainter& p, NetPicture* picture, double dx, double scale)
    {
        // dx moves the whole page area, so the picture stays centred within its page during a
        // slide.
        const QRectF page = QRectF(rect()).translated(dx, 0);
        if (picture->state() == NetPicture::State::loading) {
            p.setRenderHint(QPainter::Antialiasing);
            drawSpinner(p, page);
            return;
        }
        if (picture->state() == NetPicture::State::failed)
            return;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QSizeF s = picture->pixmap().size();
        s.scale(size(), Qt::KeepAspectRatio);
        s *= scale;
        // A picture larger than the page gets a negative offset: 1600 wide on a page of 800 starts
        // at -400, and both sides are cut equally.
        p.drawPixmap(QRectF(page.topLeft() + QPointF(width() - s.width(), height() - s.height()) / 2, s),
                     picture->pixmap(), picture->pixmap().rect());
    }

    std::function<void()> onTap_;
    // Becomes null if the loader is destroyed first, which paintEvent() and wheelEvent() check
    // for.
    QPointer<NetPicture> picture_;
    QPointer<NetPicture> previous_;
    QVariantAnimation* slide_ = nullptr;
    int direction_ = 0;
    double scale_ = 1;
};

PhotoBrowserPage::PhotoBrowserPage(QStringList urls, int startIndex, QWidget* parent)
    : AppPage(parent), urls_(std::move(urls))
{
    setObjectName(QStringLiteral("PhotoBrowserPage"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    // Any start index is brought into range; an empty list uses 0, and refresh() then gives the
    // pager no picture.
    current_ = urls_.isEmpty() ? 0 : std::clamp(startIndex, 0, int(urls_.size()) - 1);
    // A single picture opens straight in the pager, two or more open as the grid.
    gridMode_ = urls_.size() > 1;

    hideTimer_ = new QTimer(this);
    hideTimer_->setSingleShot(true);
    hideTimer_->setInterval(kHideAfterMs);
    // The grid keeps its bar, so a timeout there changes nothing.
    connect(hideTimer_, &QTimer::timeout, this, [this] {
        if (gridMode_)
            return;
        controlsVisible_ = false;
        refresh();
    });

    pager_ = new PhotoPagerView([this] { tapPicture(); });
    pager_->setParent(this);

    // 0 with the bars in place, 1 with them slid out of view.
    barSlide_ = new QVariantAnimation(this);
    barSlide_->setObjectName(QStringLiteral("photo_bar_slide"));
    barSlide_->setDuration(kBarSlideMs);
    connect(barSlide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        barHidden_ = v.toDouble();
        placeBars();
    });

    grid_ = new QScrollArea(this);
    grid_->setObjectName(QStringLiteral("photo_grid"));
    grid_->setFrameShape(QFrame::NoFrame);
    grid_->setWidgetResizable(true);
    grid_->setPalette(pal);
    grid_->viewport()->setAutoFillBackground(false);

    topBar_ = new QWidget(this);
    topBar_->setObjectName(QStringLiteral("photo_top_bar"));
    topBar_->setAutoFillBackground(true);
    QPalette bp = topBar_->palette();
    bp.setColor(QPalette::Window, kBarColor);
    bp.setColor(QPalette::WindowText, Qt::white);
    topBar_->setPalette(bp);
    auto* top = new QHBoxLayout(topBar_);
    top->setContentsMargins(8, 0, 8, 0);
    const QString backText = L10n::text(QStringLiteral("返回"), QStringLiteral("返回"), QStringLiteral("Back"));
    auto* back = barButton(QStringLiteral("←"), backText, QStringLiteral("photo_back"));
    back->setFixedWidth(60);
    connect(back, &QPushButton::clicked, this, [this] { AppNavigator::pop(this); });
    top->addWidget(back);
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("photo_title"));
    title_->setAlignment(Qt::AlignCenter);
    top->addWidget(title_, 1);
    // As wide as the back button, so the title is centred on the page and not just in the
    // remaining space.
    top->addSpacing(60);

    bottomBar_ = new QWidget(this);
    bottomBar_->setObjectName(QStringLiteral("photo_bottom_bar"));
    bottomBar_->setAutoFillBackground(true);
    bottomBar_->setPalette(bp);
    auto* bottom = new QHBoxLayout(bottomBar_);
    bottom->setContentsMargins(8, 0, 8, 0);
    auto* gridButton = barButton(
        QStringLiteral("▦"),
        L10n::text(QStringLiteral("显示所有图片"), QStringLiteral("顯示所有圖片"), QStringLiteral("Show all photos")),
        QStringLiteral("photo_show_grid"));
    gridButton->setFixedWidth(60);
    connect(gridButton, &QPushButton::clicked, this, &PhotoBrowserPage::showGrid);
    prev_ = barButton(QStringLiteral("‹"),
                      L10n::text(QStringLiteral("上一页"), QStringLiteral("上一頁"), QStringLiteral("Previous page")),
                      QStringLiteral("photo_prev"));
    next_ = barButton(QStringLiteral("›"),
                      L10n::text(QStringLiteral("下一页"), QStringLiteral("下一頁"), QStringLiteral("Next page")),
                      QStringLiteral("photo_next"));
    connect(prev_, &QPushButton::clicked, this, [this] { goTo(current_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { goTo(current_ + 1); });
    bottom->addWidget(gridButton);
    bottom->addStretch();
    bottom->addWidget(prev_);
    bottom->addSpacing(16);
    bottom->addWidget(next_);
    bottom->addStretch();
    // Balances the grid button on the left, which keeps the two arrows in the middle.
    bottom->addSpacing(60);

    // The loaders are kept in no member: they are found again as direct children, in creation
    // order, so child i belongs to urls_[i]. A bad address still gets its object, which keeps the
    // indexes aligned. Adding any other NetPicture as a direct child would break this.
    for (const QString& url : urls_)
        new NetPicture(url, this);
    refresh();
}

PhotoBrowserPage::~PhotoBrowserPage()
{
    hideTimer_->stop();
}

int PhotoBrowserPage::gridColumns() const
{
    // Measures the window rather than the page itself.
    return gridColumnsFor(window() ? window()->width() : width());
}

QString PhotoBrowserPage::title() const
{
    if (gridMode_)
        return {};
    return QStringLiteral("%1 / %2").arg(current_ + 1).arg(urls_.size());
}

QString PhotoBrowserPage::pagerLabel() const
{
    return photoLabel(current_ + 1, int(urls_.size()));
}

void PhotoBrowserPage::showEvent(QShowEvent* event)
{
    AppPage::showEvent(event);
    // The constructor starts no countdown, so a page that opens in the pager gets it here. Bars
    // already hidden or already counting down are left alone.
    if (!gridMode_ && !hideTimer_->isActive() && controlsVisible_)
        restartHideTimer();
}

void PhotoBrowserPage::restartHideTimer()
{
    // Starting a running timer begins its interval again, so each page turn or tap that shows the
    // bars gives them the full time.
    hideTimer_->start();
}

void PhotoBrowserPage::goTo(int index)
{
    if (index < 0 || index >= urls_.size())
        return;
    // Nonzero only during the refresh() below; it is cleared afterwards so that other refreshes,
    // such as opening from the grid, switch pictures without a slide.
    turnDirection_ = index > current_ ? 1 : index < current_ ? -1 : 0;
    current_ = index;
    restartHideTimer();
    refresh();
    turnDirection_ = 0;
}

QVariantAnimation* PhotoBrowserPage::pageTurnAnimation() const
{
    return pager_->slide();
}

// Only showing the bars needs a countdown; one left running after hiding just sets the same state
// again.
void PhotoBrowserPage::tapPicture()
{
    controlsVisible_ = !controlsVisible_;
    if (controlsVisible_)
        restartHideTimer();
    refresh();
}

void PhotoBrowserPage::showGrid()
{
    // The bar must stay put in the grid, so no countdown may be left from the pager.
    hideTimer_->stop();
    gridMode_ = true;
    controlsVisible_ = true;
    refresh();
}

void PhotoBrowserPage::openFromGrid(int index)
{
    if (index < 0 || index >= urls_.size())
        return;
    gridMode_ = false;
    current_ = index;
    controlsVisible_ = true;
    restartHideTimer();
    refresh();
}

void PhotoBrowserPage::rebuildGrid()
{
    const int columns = gridColumns();
    // The tiles depend only on the column count, so an existing grid with the same count is
    // reused.
    if (columns == gridColumnsBuilt_ && grid_->widget())
        return;
    gridColumnsBuilt_ = columns;
    const int spacing = columns == 4 ? 16 : 12;
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* layout = new QGridLayout(content);
    layout->setSpacing(spacing);
    // The extra 56 on top is the height of the top bar: the first row starts below it and scrolls
    // beneath it.
    layout->setContentsMargins(spacing, 56 + spacing, spacing, spacing);
    const auto pictures = findChildren<NetPicture*>(Qt::FindDirectChildrenOnly);
    // Fills row by row: with 4 columns, picture 5 goes to row 1, column 1.
    for (int i = 0; i < pictures.size(); ++i)
        layout->addWidget(new GridCell(pictures[i], i, int(pictures.size()), [this](int k) { openFromGrid(k); }),
                          i / columns, i % columns);
    for (int c = 0; c < columns; ++c)
        layout->setColumnStretch(c, 1);
    // Stretches the empty row after the last one, so spare height goes there and not between the
    // tiles. Five pictures in 4 columns fill rows 0 and 1, and (5 + 4 - 1) / 4 = 2 is the row that
    // stretches.
    layout->setRowStretch(int(pictures.size() + columns - 1) / columns, 1);
    // The scroll area deletes its previous content, and the old cells with it.
    grid_->setWidget(content);
}

// Callers set gridMode_, current_ and controlsVisible_ first; calling this again without a change
// is harmless.
void PhotoBrowserPage::refresh()
{
    const int m = int(urls_.size());
    const auto pictures = findChildren<NetPicture*>(Qt::FindDirectChildrenOnly);
    // Also covers an empty list, where there is no picture 0.
    if (current_ < pictures.size())
        pager_->setPicture(pictures[current_], gridMode_ ? QString() : pagerLabel(), turnDirection_);
    title_->setText(title());
    prev_->setEnabled(current_ >= 1);
    next_->setEnabled(current_ < m - 1);
    grid_->setVisible(gridMode_);
    if (gridMode_)
        rebuildGrid();
    bottomBar_->setVisible(!gridMode_ && m > 1);
    // The grid keeps its bar in place; elsewhere the bars slide with the controls.
    const double target = gridMode_ || controlsVisible_ ? 0.0 : 1.0;
    // In the grid, or before the page is on screen, the bars jump to their place. Otherwise a
    // running slide is judged by where it will end and a stopped one by where it is, so repeated
    // refreshes do not restart it.
    if (gridMode_ || !isVisible()) {
        barSlide_->stop();
        barHidden_ = target;
    } else if (barSlide_->state() == QAbstractAnimation::Running ? barSlide_->endValue().toDouble() != target
                                                                 : barHidden_ != target) {
        barSlide_->stop();
        // Starts from the present position, so a slide reversed at 0.4 goes back from 0.4 without
        // a jump.
        barSlide_->setStartValue(barHidden_);
        barSlide_->setEndValue(target);
        barSlide_->start();
    }
    // A null event means "lay out only"; the base class is then not called.
    resizeEvent(nullptr);
}

void PhotoBrowserPage::placeBars()
{
    // One shift serves both bars: the top one goes up and the bottom one down by the same
    // distance, half of it when barHidden_ is 0.5.
    const int shift = qRound(kBarSlideDistance * barHidden_);
    topBar_->setGeometry(0, -shift, width(), 56);
    bottomBar_->setGeometry(0, height() - 48 + shift, width(), 48);
    // Keeps the bars above the pager and the grid, which fill the whole page.
    topBar_->raise();
    bottomBar_->raise();
}

void PhotoBrowserPage::resizeEvent(QResizeEvent* event)
{
    if (event)
        AppPage::resizeEvent(event);
    pager_->setGeometry(rect());
    grid_->setGeometry(rect());
    placeBars();
    // Resizing may change the number of columns. After refresh() the grid already matches, so it
    // is not built twice.
    if (gridMode_ && gridColumns() != gridColumnsBuilt_)
        rebuildGrid();
}

// The widget argument is not used; the page goes through the navigator. An empty list opens
// nothing.
QCoro::Task<void> PhotoBrowser::show(QWidget*, QStringList urls)
{
    if (urls.isEmpty())
        co_return;
    co_await AppNavigator::pushAdaptive(new PhotoBrowserPage(std::move(urls)), PresentKind::full);
}

#include "photo_browser.moc"
