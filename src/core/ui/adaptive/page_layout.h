#pragma once

// A page body as a declaration: columns and rows of parts with spacings and insets named by the
// theme (theme.components), so a setupContent() carries no margins or pixel numbers of its own.
//
//   PageLayout::column({header, PageLayout::part(list, 1), bar}, PageLayout::Gap::none);
//   PageLayout::row({label, PageLayout::stretch(), check}, PageLayout::Gap::item, PageLayout::Inset::row);

#include <QMargins>
#include <Qt>
#include <initializer_list>

class QBoxLayout;
class QLayout;
class QWidget;

namespace PageLayout {

// The spacing between parts: the theme's hairSpacing, tightSpacing, snugSpacing, itemSpacing,
// cardGap, sectionSpacing or looseSpacing.
enum class Gap { none, hair, tight, snug, item, card, section, loose };
// The margins around the parts: the theme's rowInset, cardPadding, barPadding, pagePadding,
// dialogPadding or compactInset.
enum class Inset { none, row, card, bar, page, dialog, compact };

// One part of a column or row: a widget, a nested layout, a stretch or a fixed gap.
struct Part
{
    Part(QWidget* w) : widget(w) {} // NOLINT: a widget is the common part
    Part(QLayout* l) : layout(l) {} // NOLINT
    QWidget* widget = nullptr;
    QLayout* layout = nullptr;
    int stretch = 0;
    Qt::Alignment alignment;
    bool isStretch = false;
    Gap space = Gap::none;
    bool isSpace = false;
};

Part part(QWidget* widget, int stretch, Qt::Alignment alignment = {});
Part part(QLayout* layout, int stretch);
Part stretch(int factor = 1);
Part space(Gap gap);

int spacingOf(Gap gap, const QWidget* context = nullptr);
QMargins marginsOf(Inset inset, const QWidget* context = nullptr);
// Margins made of spacings, for the edges no named inset fits: one gap left and right and one
// above and below, or one gap per edge.
QMargins inset(Gap horizontal, Gap vertical, const QWidget* context = nullptr);
QMargins inset(Gap left, Gap top, Gap right, Gap bottom, const QWidget* context = nullptr);

// Lays the parts out on `host` (a new plain widget when none) top to bottom or left to right.
QWidget* column(std::initializer_list<Part> parts, Gap gap = Gap::none, Inset inset = Inset::none,
                QWidget* host = nullptr);
QWidget* row(std::initializer_list<Part> parts, Gap gap = Gap::none, Inset inset = Inset::none,
             QWidget* host = nullptr);
// One child centred on the inset's margins, at most maxWidth wide: a segment header over a list.
// Where the room is narrower, the child takes a hundred shares of it and each side one, so it
// stands a little off the edges there too.
QWidget* centred(QWidget* child, int maxWidth, Inset inset = Inset::none, QWidget* host = nullptr);
// The same as a layout, to nest inside another column or row.
QBoxLayout* columnLayout(std::initializer_list<Part> parts, Gap gap = Gap::none, Inset inset = Inset::none);
QBoxLayout* rowLayout(std::initializer_list<Part> parts, Gap gap = Gap::none, Inset inset = Inset::none);

} // namespace PageLayout
