#pragma once

#include <QLabel>

#include <array>
#include <functional>

class QPainter;

// A label of plain text that shows at most `maxLines` wrapped lines and ends the last one with an
// ellipsis when the text does not fit. `text()` stays the whole text; when it is cut, the text
// (its first kMaxTipChars characters) is the tooltip. It asks for the height of the lines it shows, never more, and remembers it
// for the last few widths asked, since a list's layout asks every row again on each pass. Only
// the part of the text that can reach the lines is laid out, however long the text is.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    // What a label without a line limit shows at most, and what its tooltip shows of a cut text.
    static constexpr int kMaxShownChars = 4000;
    static constexpr int kMaxShownLines = 200;
    static constexpr int kMaxTipChars = 1000;

    explicit ElidedLabel(const QString& text = QString(), int maxLines = 1, QWidget* parent = nullptr);

    // 0 lets the text wrap onto as many lines as it needs.
    int maxLines() const { return maxLines_; }
    void setMaxLines(int lines);
    void setText(const QString& text);

    // Whether the text is cut at the label's current width.
    bool isElided() const;
    // The lines as drawn at a width, the last one ending in "…" when the text is cut.
    QStringList shownLines(int width) const;

    // The same cut for text painted by hand: the lines of `text` in `font` at `width`, at most
    // maxLines of them (0: no limit), the last ending in "…" when the text is cut.
    static QStringList elidedLines(const QString& text, const QFont& font, int width, int maxLines = 1);
    // Paints those lines in the painter's font and pen, one line spacing each, placed in `box` by
    // `alignment` as the label places its own.
    static void paintLines(QPainter* painter, const QRect& box, Qt::Alignment alignment, const QString& text,
                           int maxLines = 1);
    // The width a label asks for its text: the longest paragraph on one line, but no wider than a
    // screen's worth; only that much of each paragraph, and of the first lines shown, is measured.
    static int preferredTextWidth(const QString& text, const QFontMetrics& fm, int maxLines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // How often the text was laid out to be measured; a width asked again is answered from memory.
    int measureCount() const { return measureCount_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Measure
    {
        int width = -1;
        int lines = 0;
        bool elided = false;
    };
    // The lines and the cut at a width inside the margins.
    Measure measure(int width) const;
    void forgetMeasures();
    int heightFor(int lineCount) const;
    void refreshTooltip();
    static int preferredWidth(const QString& text, const QFontMetrics& fm, int maxLines,
                              const std::function<int(const QString&)>& advance);

    int maxLines_ = 1;
    // The text they were taken for: QLabel::setText is not virtual and may be called past ours.
    mutable QString measuredText_;
    mutable std::array<Measure, 4> measures_;
    mutable int nextMeasure_ = 0;
    mutable int measureCount_ = 0;
};
