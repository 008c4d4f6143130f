#pragma once

// The summary strip of a report list: a centred text, a title with a value, or a title with an
// upper and a lower value. Classic style continues the app bar; modern style is a filled card.

#include "core/ui/theme/theme_follower.h"

#include <QString>
#include <QWidget>
#include <optional>

class ElidedLabel;
class QBoxLayout;

class ReportSummaryBar : public ThemeFollower<QWidget>
{
    Q_OBJECT
public:
    struct Options
    {
        std::optional<QString> text;
        std::optional<QString> title;
        std::optional<QString> value;
        std::optional<QString> upper;
        std::optional<QString> lower;
        double inset = 10;
    };
    explicit ReportSummaryBar(Options options, QWidget* parent = nullptr);

    // Classic style puts the title above the values when narrower than 340 or with large text.
    bool stacked() const;
    static bool stacksAt(bool classic, int width, double textScale);
    QString textOf(const QString& part) const; // "text", "title", "value", "upper", "lower"
    QColor background() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyTheme() override;
    ElidedLabel* label(const std::optional<QString>& text, const char* name);

    Options options_;
    bool classic_ = false;
    QBoxLayout* row_ = nullptr;
    QList<ElidedLabel*> labels_;
};
