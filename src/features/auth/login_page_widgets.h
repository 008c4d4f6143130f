#pragma once

// The painted parts of the login page's form: the card, the field frame and its icon, the option
// tile, the rule beside a caption and the row of the remember tick and the forgot link.

#include "core/ui/text/painted_text_row.h"
#include "core/ui/theme/ui_glyphs.h"

#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QLayout>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace LoginWidgets {

// The texts and pictures a part of the form paints itself where a label or a small widget stood:
// each of those is one more widget to style under the application's sheet, measure and lay out.
// A text takes a plain label's place, font and colour, word-wrapped or on one line: a muted one
// the sheet's hint colour, the others the text colour a label in the host would take. They are
// told to the screen reader as the host's parts.
class PaintedParts
{
public:
    explicit PaintedParts(QWidget* host);
    PaintedTextRow& row() { return row_; }
    // A text at the end of `layout`, in the host's font until it is given one.
    PaintedItem* addText(QBoxLayout* layout, const QString& text, bool wrap, bool muted);
    // Another text in the place of `item` (a language change): a new item, the old one put away.
    PaintedItem* replaceText(PaintedItem* item, const QString& text);
    static QString textOf(const PaintedItem* item);
    // The texts in the order made.
    QList<const PaintedItem*> texts() const;
    void setFont(PaintedItem* item, const QFont& font);
    // From the host's changeEvent: what a text left unset of its font follows the host's.
    void hostFontChanged();
    // From the host's paintEvent, over what the host drew.
    void paint(QPainter& p);

private:
    struct Text
    {
        PaintedItem* item;
        bool wrap, muted;
        QFont font;
        bool fontSet = false;
    };
    Text* find(const PaintedItem* item);
    PaintedItem* makeText(const QString& text, bool wrap) const;
    static void setFontOf(PaintedItem* item, const QFont& font);

    QWidget* host_;
    PaintedTextRow row_;
    std::vector<Text> texts_;
};

// The icon of a modern field and of an option tile: the glyph in a small circle tinted with the
// primary colour, drawn by the widget it sits in (a widget of its own is one more to style and
// lay out), at the end of `layout`.
void addGlyphBadge(PaintedParts& parts, const QWidget* host, QBoxLayout* layout, Glyph glyph, int diameter,
                   int glyphSize, Qt::Alignment alignment = {});

// The card behind the form, painted from the theme in force, with the rules it draws beside the
// "other options" caption.
class FormCard : public QFrame
{
public:
    FormCard(bool classic, QWidget* parent) : QFrame(parent), classic_(classic), parts_(this) {}
    PaintedParts& parts() { return parts_; }
    // A short rule, centred in its row, at the end of `layout`.
    void addRuleLine(QBoxLayout* layout);

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    bool classic_;
    PaintedParts parts_;
};

// The frame of one login field, painted from the theme at paint time: filled and rounded in the
// modern style, underlined in the classic one; the primary colour 2 wide while the field has the
// focus.
class FieldBox : public QFrame
{
public:
    FieldBox(bool classic, QWidget* parent);
    bool focused() const;
    PaintedParts& parts() { return parts_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    bool classic_;
    PaintedParts parts_{this};
};

// A tile button whose wrapping texts make it taller rather than being cut; painted, so the theme
// in force gives its colours.
class OptionButton : public QPushButton
{
public:
    explicit OptionButton(QWidget* parent) : QPushButton(parent), parts_(this) {}
    PaintedParts& parts() { return parts_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

public:
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return std::max(56, layout() ? layout()->totalHeightForWidth(w) : 56); }
    QSize minimumSizeHint() const override { return QSize(120, 56); }
    QSize sizeHint() const override { return QSize(180, heightForWidth(180)); }

private:
    PaintedParts parts_;
};

// "Remember password" and the forgot link: one line when both fit, else the link below, at the end.
class RememberRow : public QWidget
{
public:
    explicit RememberRow(QWidget* parent);
    // The two buttons, made inside the row; before the row is first laid out.
    void setParts(QCheckBox* tick, QAbstractButton* link);
    static bool fitsOnOneLine(double tickWidth, double linkWidth, double available);
    bool stacked() const { return tick_ && link_ && !fitsOnOneLine(textWidth(tick_), textWidth(link_), width()); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override { return QSize(320, heightForWidth(width() > 0 ? width() : 320)); }

protected:
    void resizeEvent(QResizeEvent*) override { arrange(); }
    // A child's new text (a language change) asks for a layout; without one the link keeps its old width.
    bool event(QEvent* e) override;

private:
    void arrange();

    // A layout pass asks the row's height many times; each measure of a text shapes it anew, so
    // the width is kept while the button's text and font stay.
    struct TextWidth
    {
        QString text, font;
        double width = 0;
    };
    double textWidth(const QAbstractButton* b) const;
    QCheckBox* tick_ = nullptr;
    QAbstractButton* link_ = nullptr;
    mutable TextWidth tickWidth_, linkWidth_;
};

} // namespace LoginWidgets
