#pragma once

#include <QString>

// What a figure shows that is not there yet, or that a server sent as no figure (J::amount refuses
// it: Infinity, NaN, 9223372036854775807), where the page has no empty text of its own. Never a
// zero, which would read as a figure.
inline const QString kNoFigure = QStringLiteral("\u2014");
