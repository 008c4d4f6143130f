#pragma once

#include "core/ui/theme/theme_follower.h"

#include <QMargins>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QToolButton;
struct AppTheme;

// The search field of list pages. It hands a text to the page only when the user submits it or
// empties the field, never on every keystroke, so each search is one server request.
class LegacySearchBar : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString hint;
        std::function<void(const QString&)> onSearch;
        std::function<void()> onScan; // none: no scan button
        bool searchButton = false; // the leading icon submits
        QString initialText;
    };
    explicit LegacySearchBar(Options options, QWidget* parent = nullptr);
    ~LegacySearchBar() override;

    QLineEdit* field() const { return field_; }
    QToolButton* clearButton() const { return clear_; }
    QToolButton* scanButton() const { return scan_; }
    QWidget* searchIcon() const { return icon_; }
    QString text() const;
    void setText(const QString& text);
    // The last text handed to the page; none after a scan.
    std::optional<QString> lastSearched() const { return last_; }
    bool isHovered() const { return hovered_; }
    QColor borderColor() const;
    int borderWidth() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void submit(const QString& text);
    void changed(const QString& text);
    void scan();
    void refresh();
    QRect boxRect() const;
    bool barFocused() const;

    Options options_;
    QWidget* box_ = nullptr;
    QWidget* icon_ = nullptr;
    QLineEdit* field_ = nullptr;
    QToolButton* clear_ = nullptr;
    QToolButton* scan_ = nullptr;
    std::optional<QString> last_;
    bool hovered_ = false;

protected:
    bool event(QEvent* event) override;
};

// The name of the search action, on a search bar's button and a navigation bar's search action.
QString searchActionText();

// The modern search field of headers: a leading search icon, the page's trailing buttons, a
// callback on every change and one on the search key.
class AppSearchField : public ThemeFollower<QWidget>
{
    Q_OBJECT
public:
    struct Options
    {
        QString hint;
        QList<QWidget*> trailing;
        std::function<void(const QString&)> onChanged;
        std::function<void(const QString&)> onSubmitted;
        double minHeight = 48;
        QMargins contentPadding{0, 16, 0, 16};
        // Given: a scan button after the trailing widgets, showing the scan picture (the field
        // already leads with a magnifier).
        std::function<void()> onScan;
        QString scanName = QStringLiteral("searchFieldScan");
        QString scanTip; // empty: "扫码"
    };
    explicit AppSearchField(Options options, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QToolButton* scanButton() const { return scan_; }
    // Whether a theme's input decoration brings its own border (else the field is filled and rounded).
    static bool usesThemeBorder(const AppTheme& theme);
    QColor fillColor() const;
    double cornerRadius() const;
    bool drawsOutline() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTheme() override;
    Options options_;
    QLineEdit* field_ = nullptr;
    QWidget* icon_ = nullptr;
    QToolButton* scan_ = nullptr;
};
