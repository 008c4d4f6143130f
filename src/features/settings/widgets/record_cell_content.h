#pragma once

#include "core/ui/theme/theme_follower.h"

#include <QWidget>

#include <vector>

class AppTheme;
class QLabel;

// A record's cell content: the labels it registers keep their font and ink through theme changes.
// A subclass builds its own layout, registers each label as it makes it and calls applyTheme() last.
class RecordCellContent : public ThemeFollower<QWidget>
{
public:
    // How a label of the record is written.
    enum class Line {
        name, // the record's name: the semibold title
        title, // a title at the theme's own weight
        muted, // the quieter lines under the name
        body, // a line in the body style and the normal ink
        amount, // an amount of money: the semibold title in the money colour
    };

    explicit RecordCellContent(QWidget* parent = nullptr);

protected:
    // Puts the fonts and inks on every registered label, then runs restyle().
    void applyTheme() override;
    // What a subclass sets beyond the registered labels' fonts and inks (a rich text in the theme).
    virtual void restyle(const AppTheme&) {}
    // The label, registered to be written as `line`; a null label is left out.
    template <typename Label> Label* styled(Label* label, Line line)
    {
        if (label)
            labels_.push_back({label, line});
        return label;
    }

private:
    struct Styled
    {
        QLabel* label;
        Line line;
    };
    std::vector<Styled> labels_;
};
