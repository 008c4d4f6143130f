#pragma once

// A widget that follows the theme in force: it derives from ThemeFollower<its Qt base> and writes
// applyTheme(), which sets the colours and fonts it takes from the theme. The theme change runs it
// before the base class hears the event, as every follower did by hand.
//
//     class PriceTag : public ThemeFollower<QLabel>
//     {
//     public:
//         explicit PriceTag(QWidget* parent = nullptr) : ThemeFollower(parent) { applyTheme(); }
//     private:
//         void applyTheme() override;
//     };
//
// A widget whose event() also answers other events (a language change, a polish) keeps its own
// event() and asks isThemeChange there, so the order of its steps stays its own.

#include "core/ui/theme/theme_manager.h"

#include <QEvent>

template <class Base> class ThemeFollower : public Base
{
public:
    using Base::Base;

protected:
    virtual void applyTheme() = 0;

    bool event(QEvent* event) override
    {
        if (isThemeChange(event))
            applyTheme();
        return Base::event(event);
    }
};
