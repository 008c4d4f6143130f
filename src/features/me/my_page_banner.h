#pragma once

// The banner carousel at the top of the Me tab: the addresses stored at sign-in, three of them
// drawn from local artwork with localised texts, turning every two seconds while it is shown.

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class QTimer;
class QVariantAnimation;

enum class MyPageLocalBanner { intro, marketing, reports };

struct MyPageBannerCopy
{
    QString asset;
    QString title;
    QString body;
};

class MyPageBanner : public QWidget
{
    Q_OBJECT
public:
    explicit MyPageBanner(QStringList urls, QWidget* parent = nullptr);
    ~MyPageBanner() override;

    // An equal list leaves the carousel running; another one starts it again at the first picture.
    void setUrls(const QStringList& urls);
    QStringList urls() const { return urls_; }

    // The addresses that stand for local artwork: the business server's origin and three paths.
    static std::optional<MyPageLocalBanner> localBannerOf(const QString& address);
    static MyPageBannerCopy copyOf(MyPageLocalBanner banner);
    // ceil(width / 3.6), or more where a local banner's texts need it.
    int bannerHeight(int width) const;

    // Virtual pages: count × 100 with two or more addresses, else none.
    int pageCount() const { return urls_.size() < 2 ? 0 : int(urls_.size()) * 100; }
    int currentPage() const { return page_; }
    int currentIndex() const { return urls_.isEmpty() ? 0 : page_ % int(urls_.size()); }
    // The two-second timer; none with fewer than two addresses.
    QTimer* timer() const { return timer_; }
    // One step on; nothing while the carousel is not on screen.
    void advance();
    // Goes to a page at once (a swipe ends here too).
    void goToPage(int page);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return bannerHeight(width); }
    QSize sizeHint() const override;

signals:
    void pageChanged(int page);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setup();
    void clearPages();
    void placePages();
    bool onScreen() const;

    QStringList urls_;
    QList<QWidget*> pages_;
    QWidget* dots_ = nullptr;
    QTimer* timer_ = nullptr;
    QVariantAnimation* slide_ = nullptr;
    int page_ = 0;
    double position_ = 0; // the page shown, fractional while sliding
    std::optional<int> dragFrom_;
    double dragStart_ = 0;
};
