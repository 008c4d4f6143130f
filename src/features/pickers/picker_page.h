#pragma once

// What the pickers share: the page they are, shown as a dialog over the page that asks, and the
// search field over the rows of those that narrow them.

#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"

#include <QSize>
#include <functional>

class AppSearchField;

// A picker pops the chosen model and nothing when it is closed any other way. As a dialog its list
// takes all the height the frame allows, whatever its rows need, at the width the picker asks for.
class PickerPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit PickerPage(int dialogWidth, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(dialogWidth_, QWIDGETSIZE_MAX); }
    bool hasHeightForWidth() const override { return false; }

private:
    int dialogWidth_;
};

// The search field over a picker's rows, "搜索" its hint and spoken name, with a clear button, in a
// header inset as the bar is; every change of the text runs `onChanged`.
struct PickerSearch
{
    AppSearchField* field = nullptr;
    QWidget* header = nullptr;
};
PickerSearch pickerSearch(const QString& name, std::function<void()> onChanged);
