#pragma once

// The painted parts of the login page's form: the card, the field frame and its icon, the option
// tile, the rule beside a caption and the row of the remember tick and the forgot link.

#include "core/ui/theme/ui_glyphs.h"

#include <QCheckBox>
#include <QFrame>
#include <QLayout>
#include <QPushButton>
#include <QWidget>
#include <algorithm>

namespace LoginWidgets {

// The card behind the form, painted from the theme in force.
class FormCard : public QFrame
{
public:
    FormCard(bool classic, QWidget* parent) : QFrame(parent), classic_(classic) {}

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool classic_;
};

// A short rule beside the "other options" caption.
class RuleLine : public QWidget
{
public:
    explicit RuleLine(QWidget* parent) : QWidget(parent) { setFixedSize(24, 1); }

protected:
    void paintEvent(QPaintEvent*) override;
};

// The frame of one login field, painted from the theme at paint time: filled and rounded in the
// modern style, underlined in the classic one; the primary colour 2 wide while the field has the
// focus.
class FieldBox : public QFrame
{
public:
    FieldBox(bool classic, QWidget* parent);
    bool focused() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool classic_;
};

// The icon of a modern field: the glyph in a small circle tinted with the primary colour.
class GlyphBadge : public QWidget
{
public:
    GlyphBadge(Glyph glyph, int diameter, int glyphSize, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Glyph glyph_;
    int glyphSize_;
};

// A tile button whose wrapping texts make it taller rather than being cut; painted, so the theme
// in force gives its colours.
class OptionButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override;

public:
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return std::max(56, layout() ? layout()->totalHeightForWidth(w) : 56); }
    QSize minimumSizeHint() const override { return QSize(120, 56); }
    QSize sizeHint() const override { return QSize(180, heightForWidth(180)); }
};

// "Remember password" and the forgot link: one line when both fit, else the link below, at the end.
class RememberRow : public QWidget
{
public:
    RememberRow(QCheckBox* tick, QAbstractButton* link, QWidget* parent);
    static bool fitsOnOneLine(double tickWidth, double linkWidth, double available);
    bool stacked() const { return !fitsOnOneLine(textWidth(tick_), textWidth(link_), width()); }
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
    QCheckBox* tick_;
    QAbstractButton* link_;
    mutable TextWidth tickWidth_, linkWidth_;
};

} // namespace LoginWidgets
