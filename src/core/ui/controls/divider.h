#pragma once

// The one-pixel rule between the rows of a card or the lines of a page.

#include <QString>

class QFrame;

// A rule in the theme's outline-variant colour (its text colour where a scheme has none), named
// for tests where a name is given. The colour is the theme's in force when it is made.
QFrame* divider(const QString& name = {});
