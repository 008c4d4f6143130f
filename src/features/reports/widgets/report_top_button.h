#pragma once

// The add action in a report page's app bar: the "g新增" picture in classic style, a plus icon in
// modern style, 24 pixels, at least 48 × 48.

#include "core/ui/theme/theme_follower.h"

#include <QToolButton>
#include <functional>

class ReportTopButton : public ThemeFollower<QToolButton>
{
    Q_OBJECT
public:
    explicit ReportTopButton(std::function<void()> onPressed, const QString& text = QString(),
                             QWidget* parent = nullptr);

private:
    void applyTheme() override;
    bool classic_ = false;
};
