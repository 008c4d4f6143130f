#pragma once

// The one-pixel rule between the rows of a card or the lines of a page.

#include <QString>

class QFrame;

enum class DividerTone {
    // The theme's outline-variant colour (its text colour where a scheme has none), as in force when
    // the rule is made.
    quiet,
    // The colour the style rules list rows with (the modern look tints it with the primary colour);
    // the style sheet draws it, so it follows a change of theme.
    style,
};

// A rule of the given tone, named for tests where a name is given.
QFrame* divider(const QString& name = {}, DividerTone tone = DividerTone::quiet);
