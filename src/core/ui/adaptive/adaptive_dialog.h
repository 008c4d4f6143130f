#pragma once

#include "core/ui/nav/route.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

// A dialog on wide windows, a bottom sheet on compact ones; both dismissible, Escape closes.
class AdaptiveDialog
{
public:
    static constexpr const char* kRouteName = "AdaptiveDialog";
    static QCoro::Task<PageResultValue> show(QWidget* context, const std::function<QWidget*()>& builder);
};
