#pragma once

// Pages that lower layers open by name. A feature registers its page's builder once (at load, from
// its own source file); a shared widget, a core page or an earlier feature then opens it through
// AppNavigator without knowing its class, so includes run one way only.

#include "core/model/json.h"
#include "core/ui/nav/route.h"

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class AppPage;
class QWidget;

class PageRoutes
{
public:
    // The argument is what the page is opened on (a model's map, say); empty when it needs none.
    using Builder = std::function<AppPage*(const JsonMap& argument)>;

    // Registers the builder of a route name; a later one for the same name replaces it. Returns true
    // so a source file can register through a static initialiser.
    static bool add(const QString& routeName, Builder builder);
    // A new page of that route, or nullptr when no feature registered it.
    static AppPage* make(const QString& routeName, const JsonMap& argument = {});
    // Pushes a new page of that route (AppNavigator::push, or pushFrom when fromContext) and gives
    // what it is popped with; nothing is pushed, and the result is empty, when none is registered.
    static QCoro::Task<PageResultValue> open(QString routeName, QWidget* context, JsonMap argument = {},
                                             bool fromContext = false);
};
