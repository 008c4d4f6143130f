#pragma once

// A text with the first occurrence of a term drawn in another style, and the painted label that
// draws such styled runs (wrapping, at most N lines, the last one elided).

#include "core/ui/theme/theme_values.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

struct HiSpan
{
    QString text;
    TextStyle style;
    bool highlighted = false;
    bool operator==(const HiSpan&) const = default;
};

// Draws styled runs that a builder gives for the theme in force, so a theme change needs only a
// repaint. maxLines 0: as many lines as the text needs.
class SpanText : public QWidget
{
    Q_OBJECT
public:
    using Builder = std::function<QList<HiSpan>(const QWidget* context)>;
    // The lines kept at a width and their height.
    struct Lines
    {
        QStringList texts;
        double height = 0;
        // Whether the line limit cut the text.
        bool cut = false;
    };
    explicit SpanText(Builder builder, int maxLines = 0, QWidget* parent = nullptr);

    QList<HiSpan> spans() const { return builder_(this); }
    QString text() const;
    int maxLines() const { return maxLines_; }
    // The lines as drawn at a width (the last ending in "…" when cut).
    QStringList shownLines(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The lines at a width, shared by every text of equal runs and fonts.
    std::shared_ptr<const Lines> broken(int width) const;

    Builder builder_;
    int maxLines_ = 0;
};

class HiText : public SpanText
{
    Q_OBJECT
public:
    static constexpr QRgb kDefaultColor = 0xFF646464;
    static constexpr QRgb kDefaultHighlight = 0xFFFF001E;
    static TextStyle defaultStyle()
    {
        TextStyle s;
        s.size = 14;
        s.color = QColor::fromRgba(kDefaultColor);
        return s;
    }

    struct Options
    {
        QString text;
        std::optional<QString> highlight;
        // The defaults stand for the theme: body-medium 14 in on-surface, the term in the semantic red.
        TextStyle style = defaultStyle();
        QColor highlightColor = QColor::fromRgba(kDefaultHighlight);
        int maxLines = 0;
    };
    explicit HiText(Options options, QWidget* parent = nullptr);

    // Whole text in `base` when the term is absent, empty or not found; else the part before the
    // first case-sensitive occurrence, the occurrence in `hi`, and the part after (empty parts left out).
    static QList<HiSpan> highlightSpan(const QString& text, const std::optional<QString>& highlight,
                                       const TextStyle& base, const TextStyle& hi);
    // The spans for the theme in force at the context.
    static QList<HiSpan> build(const QWidget* context, const Options& options);
};
