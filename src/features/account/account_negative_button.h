#pragma once

// The "Negative" button of the adjustment pages: turns the typed amount into its negative.

#include "core/ui/controls/painted_button.h"

#include <functional>

class VipbNegativeButton : public PaintedButton
{
    Q_OBJECT
public:
    explicit VipbNegativeButton(std::function<void()> onPressed, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};
