#pragma once

// Texts that wrap onto as many lines as their width needs, painted by the widget they sit in. Each
// is an item of that widget's box layouts that answers the layout as a word-wrapping label does
// (its hints, its height for a width, where an aligned item is put) and paints as that label
// paints, so a row of label and value pairs is one widget with the picture it had.

#include "core/ui/text/painted_text_row.h"

#include <QFont>
#include <QRect>
#include <QStringList>

#include <array>

class PaintedWrappedText : public PaintedItem
{
public:
    enum class Wrap {
        // A QLabel with Qt::PlainText and word wrap (the text cut as every label cuts a server's
        // megabytes).
        label,
        // An ElidedLabel: at most `maxLines` lines (0: no limit of its own), the last cut with an
        // ellipsis, measured only as far as the lines reach; the whole text is kept.
        elided,
    };

    // `alignment` is the item's in its layout, as addWidget's; the text's own starts as a label's.
    PaintedWrappedText(QString name, const QString& text, const QWidget* host, Wrap wrap, Qt::Alignment alignment = {},
                       int maxLines = 0);

    const QString& text() const { return text_; }
    Wrap wrap() const { return wrap_; }
    // The font it is measured and drawn in: the one set, what it leaves unset from the host's.
    QFont font() const;
    const QColor& color() const { return color_; }
    // A font as a widget's: resolved against the host's whenever the host's changes.
    void setFont(const QFont& font);
    void setColor(const QColor& color) { color_ = color; }
    // The text's alignment within its rectangle (QLabel::setAlignment).
    void setTextAlignment(Qt::Alignment alignment);
    Qt::Alignment textAlignment() const { return textAlignment_; }
    // The host's font changed (it was put into a window, or a sheet styled it).
    void hostFontChanged();

    // The lines drawn at the current width and whether the text is cut there (elided only).
    QStringList shownLines() const;
    bool isElided() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    QRect geometry() const override { return rect_; }
    QString spokenText() const override { return text_; }
    void paint(QPainter& painter) const override;
    // Painted clipped to its own rectangle, as the label it stands for paints, where that meets
    // `exposed`.
    void paintClipped(QPainter& painter, const QRect& exposed) const;

protected:
    QSize contentHint() const override;
    QSize contentMinimumHint() const override;

private:
    struct Measure
    {
        int width = -1;
        int lines = 0;
        bool elided = false;
    };
    // A label's size for a width (-1: the width it would like), as QLabel works it out.
    QSize labelSize(int width) const;
    QSize measureLabel(const QFont& font, int width, int flags) const;
    Measure elidedMeasure(int width) const;
    void forget();

    QString text_;
    QPointer<const QWidget> host_;
    Wrap wrap_;
    int maxLines_;
    QFont set_;
    bool fontSet_ = false;
    QColor color_;
    Qt::Alignment textAlignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    QRect rect_;
    mutable QFont font_;
    mutable QString fontKey_; // of font_, for the shared measures of labels
    // The text's advance on one line (elided texts of one short paragraph), else QWIDGETSIZE_MAX.
    mutable qreal advance_ = -1;
    mutable bool fontKnown_ = false;
    mutable QSize hint_;
    mutable QSize minimumHint_;
    // Layouts ask the same few widths again and again on every pass.
    mutable std::array<std::pair<int, int>, 4> heights_{};
    mutable int nextHeight_ = 0;
    mutable std::array<Measure, 4> measures_{};
    mutable int nextMeasure_ = 0;
};
