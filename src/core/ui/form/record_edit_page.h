#pragma once

// The edit page of one record (a pay type, a shop, a count-card rule): the actions it shows follow
// its width, and a save or a delete that runs keeps them from starting another.

#include "core/ui/nav/app_page.h"

class RecordEditPage : public AppPage
{
    Q_OBJECT
public:
    using AppPage::AppPage;

protected:
    // Every resize shows again the actions the width wants.
    void resizeEvent(QResizeEvent* event) override;
    // The wide window's actions or the narrow one's, and the body fitted to the window again.
    virtual void showActions() {}

    QWidget* body_ = nullptr;
    bool saving_ = false;
    bool deleting_ = false;
};
