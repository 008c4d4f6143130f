#pragma once

// The +1 / -1 button of a quantity editor: a bare square button with its drawing centred.

#include <QString>

class QPushButton;

struct StepButtonOptions
{
    int side = 40; // the least width and height
    int imageSide = 25;
    // Off where a quantity field beside it must keep its edit while the button is pressed.
    bool takesFocus = true;
};

// `image` names the drawing (AppImages); the tip is also what a screen reader says.
QPushButton* stepButton(const QString& name, const QString& image, const QString& tip, StepButtonOptions options = {});
