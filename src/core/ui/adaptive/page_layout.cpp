/*
 * Builds rows and columns from a list of parts, with gaps and margins named by role and looked up
 * in the theme. The part makers only record what is wanted; fill() then reads the parts in order
 * and adds each to a box layout. Sizes are read once, during that fill, and nothing here updates
 * them later.
 */
#include "core/ui/adaptive/page_layout.h"

#include "core/ui/theme/app_theme.h"

#include <QBoxLayout>
#include <QWidget>

namespace PageLayout {

Part part(QWidget* widget, int stretch, Qt::Alignment alignment)
{
    Part p(widget);
    p.stretch = stretch;
    p.alignment = alignment;
    return p;
}

Part part(QLayout* layout, int stretch)
{
    Part p(layout);
    p.stretch = stretch;
    return p;
}

Part stretch(int factor)
{
    // The cast picks the widget constructor, since a bare nullptr would fit the layout one as
    // well. fill() tests the flags before the pointers.
    Part p(static_cast<QWidget*>(nullptr));
    p.isStretch = true;
    p.stretch = factor;
    return p;
}

Part space(Gap gap)
{
    Part p(static_cast<QWidget*>(nullptr));
    p.isSpace = true;
    // The gap is kept by name because its size needs a context, which only fill() has.
    p.space = gap;
    return p;
}

int spacingOf(Gap gap, const QWidget* context)
{
    const ComponentLooks& c = AppTheme::of(context).components;
    switch (gap) {
    case Gap::none:
        return 0;
    case Gap::hair:
        return c.hairSpacing;
    case Gap::tight:
        return c.tightSpacing;
    case Gap::snug:
        return c.snugSpacing;
    case Gap::item:
        return c.itemSpacing;
    case Gap::card:
        return c.cardGap;
    case Gap::section:
        return c.sectionSpacing;
    case Gap::loose:
        return c.looseSpacing;
    }
    return 0;
}

QMargins inset(Gap horizontal, Gap vertical, const QWidget* context)
{
    return inset(horizontal, vertical, horizontal, vertical, context);
}

QMargins inset(Gap left, Gap top, Gap right, Gap bottom, const QWidget* context)
{
    return {spacingOf(left, context), spacingOf(top, context), spacingOf(right, context), spacingOf(bottom, context)};
}

QMargins marginsOf(Inset inset, const QWidget* context)
{
    const ComponentLooks& c = AppTheme::of(context).components;
    switch (inset) {
    case Inset::none:
        return {};
    case Inset::row:
        return c.rowInset;
    case Inset::card:
        return c.cardPadding;
    case Inset::bar:
        return c.barPadding;
    case Inset::page:
        return c.pagePadding;
    case Inset::dialog:
        return c.dialogPadding;
    case Inset::compact:
        return c.compactInset;
    }
    return {};
}

namespace {

void fill(QBoxLayout* box, std::initializer_list<Part> parts, Gap gap, Inset inset, const QWidget* context)
{
    box->setContentsMargins(marginsOf(inset, context));
    box->setSpacing(spacingOf(gap, context));
    for (const Part& p : parts) {
        // A part with neither flag nor pointer adds nothing, so a null widget is simply left out.
        if (p.isStretch)
            box->addStretch(p.stretch);
        else if (p.isSpace)
            box->addSpacing(spacingOf(p.space, context));
        else if (p.layout)
            box->addLayout(p.layout, p.stretch);
        else if (p.widget)
            box->addWidget(p.widget, p.stretch, p.alignment);
    }
}

QWidget* lay(QBoxLayout::Direction direction, std::initializer_list<Part> parts, Gap gap, Inset inset, QWidget* host)
{
    // A host must not have a layout yet, as Qt refuses to install a second one. Without a host the
    // new widget has no parent, and the caller takes it over.
    QWidget* w = host ? host : new QWidget;
    fill(new QBoxLayout(direction, w), parts, gap, inset, w);
    return w;
}

} // namespace

QWidget* column(std::initializer_list<Part> parts, Gap gap, Inset inset, QWidget* host)
{
    return lay(QBoxLayout::TopToBottom, parts, gap, inset, host);
}

QWidget* row(std::initializer_list<Part> parts, Gap gap, Inset inset, QWidget* host)
{
    return lay(QBoxLayout::LeftToRight, parts, gap, inset, host);
}

QWidget* centred(QWidget* child, int maxWidth, Inset inset, QWidget* host)
{
    child->setMaximumWidth(maxWidth);
    // In a row 1200 wide with maxWidth 600, the child stops at 600 and the stretches share the
    // rest, 300 each. The factor 100 gives the child nearly all the width while it is below its
    // maximum.
    return row({stretch(1), part(child, 100), stretch(1)}, Gap::none, inset, host);
}

QBoxLayout* columnLayout(std::initializer_list<Part> parts, Gap gap, Inset inset)
{
    // The box has no parent yet, so the caller must install it on a widget or add it to another
    // layout; its sizes are looked up with a null context.
    auto* box = new QVBoxLayout;
    fill(box, parts, gap, inset, nullptr);
    return box;
}

QBoxLayout* rowLayout(std::initializer_list<Part> parts, Gap gap, Inset inset)
{
    auto* box = new QHBoxLayout;
    fill(box, parts, gap, inset, nullptr);
    return box;
}

} // namespace PageLayout
