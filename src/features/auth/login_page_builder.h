#pragma once

// Builds the widgets of one layout of the login page into `parent` (defined with the page's
// layouts in login_page.cpp); the page keeps the state and the texts and styles to apply again.
// Returns the layout's top widget, or `parent` itself when the layout went onto it (the wide
// page's row: `parent` must have no layout yet).

#include "core/ui/adaptive/window_class.h"

class LoginPage;
class QWidget;

QWidget* buildModernLogin(LoginPage* page, WindowClass wc, QWidget* parent);
QWidget* buildClassicLogin(LoginPage* page, QWidget* parent);
