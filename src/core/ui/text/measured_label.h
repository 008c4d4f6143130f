#pragma once

#include <QLabel>
#include <QMargins>

#include <array>
#include <memory>
#include <optional>

class QTextDocument;

// A word-wrapped label, plain or rich, that remembers its size hints and its height for the last
// few widths. QLabel lays a wrapped text out anew for every question (a rich text twice, as it puts
// its own width back, and up to four times for a hint), and a layout pass asks each label many
// times at alternating widths. The answers are kept while the text, font, margins, alignment and
// width limits they were taken with stay. A wrapped rich text without frame, margin or indent is
// measured as QLabel measures it, on a document of the label's own that is laid out once for each
// width asked: QLabel's own document is laid out when the label is painted.
class MeasuredLabel : public QLabel
{
    Q_OBJECT
public:
    explicit MeasuredLabel(QWidget* parent = nullptr);
    explicit MeasuredLabel(const QString& text, QWidget* parent = nullptr);
    ~MeasuredLabel() override;

    // Shows at most ShownText::cut of the text: a wrapped label lays all of it out.
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

    // How often QLabel was asked to measure: an answer from memory does not count.
    int measureCount() const { return measureCount_; }

private:
    struct Key
    {
        QString text;
        QString font;
        QMargins margins;
        int margin = 0, indent = 0, maxWidth = 0;
        int alignment = 0, format = 0;
        bool wrap = false;
        bool operator==(const Key&) const = default;
    };
    // Drops what was measured when anything it depends on has changed since.
    void refresh() const;
    // QLabel's size of the text at `width` (-1: its preferred shape), from the label's own document;
    // empty where QLabel measures.
    std::optional<QSize> ownSizeForWidth(int width) const;

    mutable Key key_;
    mutable std::optional<QSize> hint_, minimumHint_;
    mutable std::array<std::pair<int, int>, 4> heights_{};
    mutable int heightCount_ = 0;
    mutable int nextHeight_ = 0;
    mutable int measureCount_ = 0;
    mutable std::unique_ptr<QTextDocument> document_;
};
