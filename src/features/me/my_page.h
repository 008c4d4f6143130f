#pragma once

// The Me tab: the signed-in company and shop, the menu of the account pages and the log-out entry,
// the chosen page beside the menu on wide windows. The same page stands in the Me drawer, where
// the settings entry gives way to the theme and language tiles.

#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "core/ui/theme/ui_glyphs.h"
#include "features/me/my_entries.h"
#include "features/me/my_page_banner.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class ListDetailLayout;

// The marker the drawer host puts above its Me page.
class MyPageDrawerScope : public QWidget
{
    Q_OBJECT
public:
    explicit MyPageDrawerScope(QWidget* parent = nullptr);
    static bool of(const QWidget* context);
};

// One tile of the modern menu: the image's badge, the title, a chevron and the selected highlight.
class MyPageMenuTile : public QAbstractButton
{
    Q_OBJECT
public:
    MyPageMenuTile(QString title, QString image, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
    QString image() const { return image_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    // At most two lines, or without limit.
    void setMaxLines(int lines);
    // A line icon in the badge instead of the image.
    void setGlyph(Glyph glyph);
    // The classic cell: on the page surface, a divider along its bottom edge, never highlighted.
    void setClassicCell(bool on);
    bool isClassicCell() const { return classicCell_; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QString image_;
    bool selected_;
    int maxLines_ = 2;
    bool classicCell_ = false;
    std::optional<Glyph> glyph_;
};

class MyPageActions
{
public:
    // Asks for a five-star review; on yes opens the store listing.
    static QCoro::Task<void> support(QWidget* context);
    // Asks whether to log out; on yes posts "LogOut", whose handler at the application root ends
    // the session. Completes once the question is answered.
    static QCoro::Task<void> logout(QWidget* context);
    static QString logoutQuestion();
    static QString logoutLabel();
};

// The preference dialog: the look (style, brightness, palette) or the language. Completes when it
// closes.
QCoro::Task<void> showMyPagePreferences(QWidget* context, bool appearance);
QString myPagePreferencesTitle(bool appearance);

class MyPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit MyPage(QWidget* parent = nullptr);
    ~MyPage() override;
    QString routeName() const override { return QStringLiteral("MyPage"); }
    void viewWillAppear() override;

    // The banner addresses stored at sign-in under "ImageArr": the non-empty texts of its list.
    static QStringList bannerUrls();

    bool inDrawer() const { return inDrawer_; }
    MyPageBanner* banner() const { return banner_; }
    // The addresses read at the last appearance (the drawer reads them without showing a banner).
    const QStringList& readBannerUrls() const { return bannerUrls_; }
    ListDetailLayout* layout() const { return layout_; }
    // The entries the menu lists here: six and settings, or six in the drawer.
    QList<MyPageMenuRecord> entries() const;
    // Medium windows open the small forms as dialogs; others go through the layout.
    void selectDestination(MyPageDestination d);
    // Starts the layout again with nothing selected and the right pane empty.
    void resetDetailPane();
    int detailGeneration() const { return generation_; }

protected:
    bool event(QEvent* event) override;

private:
    void setupContent();
    QWidget* buildList(ListDetailLayout* layout);
    QWidget* detailOf(MyPageDestination d);
    void markSelection(const QVariant& selected);

    bool inDrawer_ = false;
    int generation_ = 0;
    ListDetailLayout* layout_ = nullptr;
    QWidget* frame_ = nullptr;
    QList<QPointer<MyPageMenuTile>> tiles_;
    QPointer<QAbstractButton> account_;
    QPointer<MyPageBanner> banner_;
    QStringList bannerUrls_;
};
