#pragma once

// The last steps every account change page shares: send the change, close the page with its
// result and tell the user; a failure shows the server's message and leaves the page as it was.
// A lost answer is told as possibly done, and the same change goes again only after asking.

#include "core/model/json.h"
#include "core/ui/nav/route.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

class AccountSubmit
{
public:
    // True when the change went through. A page closed meanwhile gets no notice and is not
    // popped; a failure is still shown.
    static QCoro::Task<bool> send(QWidget* context, QString code, JsonMap params, QString notice,
                                  PageResultValue result = {});
    // The change notice of the adjustments.
    static QString adjustedNotice();
};
