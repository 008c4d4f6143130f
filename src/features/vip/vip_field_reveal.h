#pragma once

// Brings a form field into view inside the scroll area that holds it, gliding there, so a
// failed check shows the cashier the field it is about.

#include <functional>

class QWidget;

class VipFieldReveal
{
public:
    static constexpr int kDurationMs = 180;

    // Scrolls so that the field's top stands at alignment × (visible height − field height):
    // 0 at the top, 0.5 centred, 1 at the bottom, as far as the content allows. `then` runs once
    // the field is there (at once when nothing scrolls). With reduced motion it jumps.
    static void reveal(QWidget* field, double alignment, std::function<void()> then = {});

    // The scroll value for a field at fieldTop (in the content) of fieldHeight.
    static int targetValue(int fieldTop, int fieldHeight, int viewportHeight, double alignment, int maximum);
};
