#pragma once

// A text with the first occurrence of a term drawn in another style, and the painted label that
// draws such styled runs (wrapping, at most N lines, the last one elided); also as an item a row
// paints itself.

#include "core/ui/text/painted_text_row.h"
#include "core/ui/theme/theme_values.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct HiSpan
{
    QString text;
    TextStyle style;
    bool highlighted = false;
    bool operator==(const HiSpan&) const = default;
};

// The lines of styled runs kept at a width and their height.
struct SpanLines
{
    QStringList texts;
    double height = 0;
    // Whether the line limit cut the text.
    bool cut = false;
};

// Measures styled runs and draws them: what a SpanText and a PaintedSpans share. It keeps the
// measures of the runs it last saw, so the layout's many questions about one text (its width, its
// height at a few widths) shape it once; runs, fonts or a width it has not seen are worked out anew.
class SpanMeasure
{
public:
    using Builder = std::function<QList<HiSpan>(const QWidget* context)>;
    SpanMeasure(Builder builder, int maxLines);
    ~SpanMeasure();
    SpanMeasure(const SpanMeasure&) = delete;
    SpanMeasure& operator=(const SpanMeasure&) = delete;

    QList<HiSpan> spans(const QWidget* context) const { return builder_(context); }
    QString text(const QWidget* context) const;
    int maxLines() const { return maxLines_; }
    // The width the runs ask for with their height there (none when they show nothing), and their
    // lines and height at a width.
    QSize sizeHint(const QWidget* context) const;
    std::shared_ptr<const SpanLines> broken(const QWidget* context, int width) const;
    int heightForWidth(const QWidget* context, int width) const;
    // Draws the runs from (0, 0) in a box of that size, clipped to it.
    void paint(QPainter& painter, const QWidget* context, const QSize& size) const;

private:
    struct Known;
    // What is known of the runs the builder gives now at the context.
    Known& known(const QWidget* context) const;
    // Lays the runs out to be drawn at a width.
    void layForPaint(Known& known, const QWidget* context, int width, const QColor& ink) const;

    Builder builder_;
    int maxLines_ = 0;
    mutable std::unique_ptr<Known> known_;
};

// Draws styled runs that a builder gives for the theme in force, so a theme change needs only a
// repaint. maxLines 0: as many lines as the text needs.
class SpanText : public QWidget
{
    Q_OBJECT
public:
    using Builder = SpanMeasure::Builder;
    using Lines = SpanLines;
    explicit SpanText(Builder builder, int maxLines = 0, QWidget* parent = nullptr);

    QList<HiSpan> spans() const { return measure_.spans(this); }
    QString text() const;
    int maxLines() const { return measure_.maxLines(); }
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
    SpanMeasure measure_;
};

// Styled runs as an item of a widget's own layouts (see PaintedItem), sized, placed and drawn as a
// SpanText of the same runs is there: a row of a long list that shows a few such texts saves a
// widget per text, with its polish under the sheet and its events. The host paints it through
// paint() and tells the screen reader of it through spokenText().
class PaintedSpans : public PaintedItem
{
public:
    PaintedSpans(QString name, SpanMeasure::Builder builder, const QWidget* host, int maxLines = 0);

    QList<HiSpan> spans() const { return measure_.spans(host_); }
    QString text() const { return measure_.text(host_); }
    // The name a screen reader says; the text itself until one is given.
    void setSpokenText(const QString& spoken) { spoken_ = spoken; }
    // No room at all, as a text widget of a fixed size of nothing.
    void setNoRoom();
    QStringList shownLines(int width) const { return host_ ? measure_.broken(host_, width)->texts : QStringList(); }

    QString spokenText() const override { return spoken_; }
    // Told as the text widget it stands for.
    QAccessible::Role spokenRole() const override { return QAccessible::Client; }
    void paint(QPainter& painter) const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The layout is worked out again: the hints are asked anew (the runs or their fonts may have
    // changed), as a layout asks a widget that told it of a new geometry.
    void invalidate() override;

protected:
    QSize contentHint() const override;
    QSize contentMinimumHint() const override;

private:
    QPointer<const QWidget> host_;
    SpanMeasure measure_;
    QString spoken_;
    bool noRoom_ = false;
    // The layouts ask the same hints many times a pass, as a widget's layout item keeps them.
    mutable std::optional<QSize> hint_;
    mutable std::optional<std::pair<int, int>> heightAt_;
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
