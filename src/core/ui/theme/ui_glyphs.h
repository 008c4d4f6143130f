#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The small line glyphs of the shared controls and the sign-in screens, drawn in any colour at
// any size, so they follow the theme instead of shipping one bitmap per colour.
enum class Glyph {
    back,
    close,
    add,
    search,
    clear,
    chevronRight,
    check,
    // a cross without the disc, the clear mark of an account field
    cross,
    phone,
    account,
    lock,
    translate,
    palette,
    shop,
    support,
    arrow,
    settings,
    spa,
    refresh,
    printer,
    // the password visibility toggle: the text is shown / hidden
    visible,
    hidden,
    // three dots in a row: a menu of further actions
    more,
    // an outlined house: back to the first page
    home,
    // the sections of a bill: a page with a folded corner, a wallet, a ticket with notches, a
    // star, a clock with a return arrow, a bulleted list
    document,
    wallet,
    ticket,
    star,
    history,
    list,
    // a wall calendar: two rings over a page with a header band
    calendar,
    // the report figures: three bars on a base line, a bank note with a coin, a pie with one
    // slice pulled out
    barChart,
    paymentNote,
    pieChart,
};

class UiGlyphs
{
public:
    static QPixmap pixmap(Glyph glyph, const QColor& color, int size, qreal devicePixelRatio = 2.0);
    static QIcon icon(Glyph glyph, const QColor& color, int size);
};
