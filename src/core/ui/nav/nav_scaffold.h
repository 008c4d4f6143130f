#pragma once

#include "core/ui/theme/theme_values.h"
#include "core/ui/theme/ui_glyphs.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QScrollBar;
class QVBoxLayout;
struct AppTheme;

// Which default tooltip a bar action without one gets.
enum class NavActionTooltip { none, add, search };

// One action of the page bar: a text button when it has a label, else an icon button.
class NavAction : public QAbstractButton
{
    Q_OBJECT
public:
    struct Options
    {
        QString label;
        std::optional<Glyph> icon;
        QWidget* iconView = nullptr; // used when no icon is given
        QString tooltip;
        QString semanticLabel; // defaults to the tooltip
        std::function<void()> onPressed; // none disables the action
        NavActionTooltip kind = NavActionTooltip::none;
    };
    explicit NavAction(Options options, QWidget* parent = nullptr);
    // The add action of list pages.
    static NavAction* add(std::function<void()> onPressed, QWidget* parent = nullptr);

    const Options& options() const { return options_; }
    bool isIconAction() const { return options_.icon || options_.iconView; }
    QString effectiveTooltip() const;
    void setForeground(const QColor& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Options options_;
    QColor foreground_;
};

// The result of measuring the bar's actions: the widest box each may take, what they take in all
// and the height they need.
struct NavActionLayout
{
    QList<double> maxWidths;
    QList<double> widths;
    double totalWidth = 0;
    double height = 0;
};

// The automatic leading buttons; both ask the page's navigator to pop (a pop guard may refuse).
class NavBackButton : public QToolButton
{
    Q_OBJECT
public:
    explicit NavBackButton(QWidget* parent = nullptr);
    void setForeground(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor foreground_;
};

class NavCloseButton : public QToolButton
{
    Q_OBJECT
public:
    explicit NavCloseButton(QWidget* parent = nullptr);
    void setForeground(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor foreground_;
};

// The top bar of a page; built only by `NavScaffold`. Its height grows with a wrapping title.
class NavBar : public QWidget
{
    Q_OBJECT
public:
    struct Config
    {
        QString title;
        QWidget* titleView = nullptr;
        QList<QWidget*> actions;
        QWidget* leading = nullptr;
        bool brand = false;
        bool transparent = false;
        QString subtitle; // standard modern bar only
    };
    explicit NavBar(Config config, QWidget* parent = nullptr);

    // Measuring the actions for a bar of width W.
    static NavActionLayout measureActions(const QList<QWidget*>& actions, bool hasLeading, double W,
                                          const QFont& textButtonFont, double paddingH = 12, double paddingV = 0);
    // The bar's height for a width: the title wraps, the bar never goes under 56.
    static double toolbarHeight(const NavActionLayout& actions, bool hasTitleView, bool hasLeading,
                                const QString& title, const QFont& titleFont, double W, bool withSubtitle = false);

    double toolbarHeightFor(double W) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

    QLabel* titleLabel() const { return title_; }
    // A page whose title follows the language sets it again; the bar's height follows the text.
    void setTitle(const QString& title);
    QWidget* leading() const { return config_.leading; }
    void setLeading(QWidget* leading);
    QColor background() const { return background_; }
    QColor foreground() const { return foreground_; }
    QFont titleFont() const;
    QFont actionFont() const;
    void applyTheme();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    Config config_;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QColor background_, foreground_;
    bool classic_ = false;
};

// Pads its child at the bottom by the on-screen keyboard's height (none on the desktop).
class KeyboardAvoidingBottom : public QWidget
{
    Q_OBJECT
public:
    explicit KeyboardAvoidingBottom(QWidget* child, QWidget* parent = nullptr);
    void setKeyboardInset(int inset);
    int keyboardInset() const { return inset_; }
    QWidget* child() const { return child_; }
    void setBackground(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* child_;
    int inset_ = 0;
    QColor background_;
};

struct NavScaffoldOptions
{
    QString title;
    QWidget* titleView = nullptr;
    QWidget* body = nullptr;
    QWidget* header = nullptr;
    QString subtitle; // modern style only
    QWidget* topSection = nullptr; // modern style only
    std::optional<LinearGradientSpec> backgroundGradient; // modern style only
    bool brandHeader = false; // modern style only
    QString artwork; // image path or resource
    QString motto;
    std::optional<double> headerHeight;
    QList<QWidget*> scrollContent; // brand layout: sections of one scrolling list instead of body
    QWidget* bottomBar = nullptr;
    QWidget* floatingButton = nullptr;
    QList<QWidget*> actions;
    QWidget* leading = nullptr;
    // Stands in for the page bar outside the brand layout; it brings its own leading button.
    QWidget* topBar = nullptr;
    bool showBack = true;
    std::optional<QColor> backgroundColor;
    bool safeBottom = true;
};

// The frame of every page: the bar with title, back or close button and actions, an optional
// header strip, the body, an optional bottom bar and floating button, in the classic or modern
// look (with the ambient background and the collapsing brand header of the modern one).
class NavScaffold : public QWidget
{
    Q_OBJECT
public:
    explicit NavScaffold(NavScaffoldOptions options, QWidget* parent = nullptr);
    // A page's whole chrome in one call: a scaffold of these options fills the page, edge to edge.
    static NavScaffold* mount(QWidget* page, NavScaffoldOptions options);

    NavBar* bar() const { return bar_; }
    void setTitle(const QString& title) { bar_->setTitle(title); }
    QWidget* leadingButton() const { return leading_; }
    QWidget* bottomArea() const { return bottom_; }
    QWidget* brandHeaderView() const { return brandHeader_; }
    QScrollArea* brandScrollView() const { return brandScroll_; }
    bool isClassic() const;
    bool isBrandLayout() const;
    bool ambientOn() const;
    bool bottomFade() const;
    QColor pageColor() const;
    // The brand header's expanded height right now.
    double expandedHeight() const;

    static bool isCompactBrand(double availableHeight, double textScale);
    static double brandExpandedHeight(double toolbarHeight, double subtitleHeight, std::optional<double> headerHeight,
                                      bool hasArtwork, double availableHeight, bool compact);
    // Re-decides the leading button (the route may have changed).
    void refreshLeading();
    // The leading button a bar of `context` wants now: back, or close in an adaptive popup, or
    // none; nullopt keeps `current`, which is already right.
    static std::optional<QWidget*> nextLeading(QWidget* context, QWidget* current, bool showBack);
    // The leading button comes once the route is known, after all the page built, so the focus chain
    // has it last: it opens its bar, so it goes before the first Tab stop within `bar`.
    static void leadTabOrder(QWidget* leading, QWidget* bar);
    // A scrolling list of the body folds the brand header away as it scrolls, as the brand layout's
    // own list does; null detaches it and the header stands expanded.
    void setCollapseScroller(QScrollBar* bar);
    QScrollBar* collapseScroller() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void build();
    void applyTheme();
    void placeFloating();
    void updateBrandHeight();

    NavScaffoldOptions options_;
    QVBoxLayout* column_ = nullptr;
    NavBar* bar_ = nullptr;
    QWidget* brandHeader_ = nullptr;
    QScrollArea* brandScroll_ = nullptr;
    QWidget* bodyArea_ = nullptr;
    KeyboardAvoidingBottom* bottom_ = nullptr;
    QPointer<QWidget> leading_;
    QPointer<QScrollBar> collapseScroller_;
    QMetaObject::Connection collapseConnection_;
    bool ownLeading_ = false;
};
