#pragma once

// The add action in a report page's app bar: the "g新增" picture in classic style, a plus icon in
// modern style, 24 pixels, at least 48 × 48.

#include <QToolButton>
#include <functional>

class ReportTopButton : public QToolButton
{
    Q_OBJECT
public:
    explicit ReportTopButton(std::function<void()> onPressed, const QString& text = QString(),
                             QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void applyTheme();
    bool classic_ = false;
};
