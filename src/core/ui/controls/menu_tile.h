#pragma once

// An icon tile of a function menu (the stock hub, the report menu): the picture in a 56-pixel
// primary-container box over its title in the modern style, the bare picture over the title in the
// classic style. One button for the keyboard and screen readers; a tooltip with the title.

#include "core/ui/theme/theme_follower.h"
#include "core/ui/theme/theme_values.h"

#include <QAbstractButton>
#include <QStringList>
#include <functional>

class QLabel;

class MenuTile : public ThemeFollower<QAbstractButton>
{
    Q_OBJECT
public:
    struct Options
    {
        QString image; // app image name
        QString title;
        bool classic = false;
        double classicSide = 45; // the classic picture's side
        TextStyle style; // the title's style
        bool wrap = true; // the title may wrap at spaces
        bool tertiary = false; // the modern box in the tertiary container colour
        std::function<void()> onTap;
    };
    explicit MenuTile(Options options, QWidget* parent = nullptr);

    static constexpr int kModernBox = 56;
    static constexpr int kModernPicture = 32;

    // The least tile width for a set of titles: the widest piece laid out on one line, plus `pad`,
    // never under `floor`. English titles are measured word by word, since they may wrap there.
    static double leastWidth(const QStringList& titles, const QFont& font, bool english, double pad, double floor);
    // Whether the language in force is English.
    static bool englishInForce();

    QWidget* iconBox() const { return box_; }
    QLabel* titleLabel() const { return title_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyTheme() override;
    void place();
    int boxSide() const;

    Options options_;
    QWidget* box_ = nullptr;
    QWidget* picture_ = nullptr;
    QLabel* title_ = nullptr;
};
