#pragma once

// Whether the user asked for less motion; animations then jump to their end. Qt 6.4 does not
// report the platform setting, so it is a switch of our own (off unless set).
class ReducedMotion
{
public:
    static bool enabled();
    static void setEnabled(bool on);
};
