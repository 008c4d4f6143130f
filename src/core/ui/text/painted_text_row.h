#pragma once

// Texts and pictures a widget paints itself instead of a label or a small widget each. They are
// items of the widget's own box layouts, sized and placed exactly as the label (or fixed-size
// widget) they stand for would be, and painted as a plain-text label paints: the same font, the
// same rectangle, the same flags, so the picture stays the same. What they save is a widget, its
// polish under the application's sheet and its events, per text of a row in a long list.

#include "core/ui/a11y/a11y.h"

#include <QColor>
#include <QFont>
#include <QLayoutItem>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QSizePolicy>
#include <QString>

#include <functional>

class QBoxLayout;
class QPainter;
class QWidget;

// One item: what a QWidgetItem answers for a widget of the given hints, size policy and maximum.
class PaintedItem : public QLayoutItem
{
public:
    explicit PaintedItem(QString name, Qt::Alignment alignment = {});

    const QString& name() const { return name_; }
    // The layout that holds the item, while it is shown.
    QBoxLayout* holder() const { return layout_; }
    bool isShown() const { return layout_ != nullptr || placed_; }
    void setSizePolicy(QSizePolicy policy);
    void setMaximumWidth(int width);
    // A widget's own minimum width, which its policy cannot shrink it below (0: none).
    void setMinimumWidth(int width);
    // The screen reader's text of the item; empty leaves it out.
    virtual QString spokenText() const { return {}; }
    virtual QAccessible::Role spokenRole() const { return QAccessible::StaticText; }
    virtual void paint(QPainter& painter) const = 0;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool isEmpty() const override { return false; }
    void setGeometry(const QRect& rect) override;
    QRect geometry() const override { return rect_; }

protected:
    // The widget's own hints (QWidget::sizeHint, minimumSizeHint), before its policy and maximum.
    virtual QSize contentHint() const = 0;
    virtual QSize contentMinimumHint() const { return contentHint(); }
    void setMaximumSize(QSize size);
    void changed();

private:
    QString name_;
    QSizePolicy policy_{QSizePolicy::Preferred, QSizePolicy::Preferred}; // a widget's
    QSize maximum_{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    int minimumWidth_ = 0;
    QRect rect_;
    QBoxLayout* layout_ = nullptr;
    bool placed_ = false; // shown where the widget places it by hand, in no layout
    friend class PaintedTextRow;
};

// A plain text as a QLabel with Qt::PlainText shows it, or elided at the right end.
class PaintedText : public PaintedItem
{
public:
    PaintedText(QString name, const QString& text, const QWidget* host);

    // What is shown: the text cut as every label of the application cuts a server's megabytes.
    const QString& text() const { return text_; }
    const QFont& font() const { return font_; }
    const QColor& color() const { return color_; }
    void setFont(const QFont& font);
    void setColor(const QColor& color) { color_ = color; }
    // The label's alignment of its text within its rectangle (left and centred vertically at first).
    void setTextAlignment(Qt::Alignment alignment);
    // Room around the text inside its rectangle, as a label's contents margins.
    void setPadding(const QMargins& padding);
    // Elided at the right end instead of cut where the rectangle ends; the size asked is then the
    // text's advance (and two pixels) by the font's height.
    void setElided(bool elided);
    // Measured, cut and painted as a one-line ElidedLabel does it: the first line of a text of
    // several, an ellipsis where it does not fit, one line spacing high.
    void setLabelElided(bool elided);
    // The rectangle the text is drawn in.
    QRect textRect() const { return geometry().marginsRemoved(padding_); }

    QString spokenText() const override { return text_; }
    void paint(QPainter& painter) const override;

protected:
    QSize contentHint() const override;

private:
    QString text_;
    QPointer<const QWidget> host_;
    QFont font_;
    QColor color_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    QMargins padding_;
    bool elided_ = false;
    bool labelElided_ = false;
    mutable QSize hint_;
    // The elided text at the width it was last painted at.
    mutable QString elidedText_;
    mutable int elidedWidth_ = -1;
};

// A picture of a fixed size, drawn by a function into its box (a default avatar, a glyph).
class PaintedPicture : public PaintedItem
{
public:
    using Painter = std::function<void(QPainter& painter, const QRect& box)>;
    PaintedPicture(QString name, QSize size, Painter paint, Qt::Alignment alignment = {}, QString spoken = {});

    // A new size, as a fixed-size widget resized (its text's font changed).
    void setSize(QSize size);

    QString spokenText() const override { return spoken_; }
    QAccessible::Role spokenRole() const override { return QAccessible::Graphic; }
    void paint(QPainter& painter) const override;

protected:
    QSize contentHint() const override { return size_; }

private:
    QSize size_;
    Painter paint_;
    QString spoken_;
};

// The painted items of one widget: made here, placed in the widget's layouts (which own them;
// a hidden widget takes no room, so an item that is not shown is taken out of its layout, and the
// row deletes what no layout holds), painted in one go and told to the screen reader as the widget's painted parts. Tests read the
// texts by the names the labels had.
class PaintedTextRow
{
public:
    explicit PaintedTextRow(QWidget* host);
    ~PaintedTextRow();
    PaintedTextRow(const PaintedTextRow&) = delete;
    PaintedTextRow& operator=(const PaintedTextRow&) = delete;

    PaintedText* text(const QString& name, const QString& text);
    PaintedPicture* picture(const QString& name, QSize size, PaintedPicture::Painter paint,
                            Qt::Alignment alignment = {}, const QString& spoken = {});
    // Puts the item into a layout at index (-1: at the end), or takes it out: shown or not.
    static void show(PaintedItem* item, QBoxLayout* layout, int index = -1);
    static void hide(PaintedItem* item);
    // Shows the item in that rectangle, for a widget that places its parts by hand.
    static void place(PaintedItem* item, const QRect& rect);
    // Every shown item, in the order made, each clipped to its rectangle as a widget is.
    void paint(QPainter& painter) const;

    QList<PaintedItem*> items() const { return items_; }
    PaintedItem* find(const QString& name) const;
    PaintedText* findText(const QString& name) const;
    // The texts of the shown items of that name, in order.
    QStringList shownTexts(const QString& name) const;
    // The shown items as the screen reader's parts of the host.
    QList<A11y::PaintedItem> spokenItems() const;

private:
    QWidget* host_;
    QList<PaintedItem*> items_;
};
