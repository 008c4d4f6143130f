#pragma once

// Pages that pages already built open, while the area they belong to is not built yet: each
// opens the plain notice page under its own title. The table is the one list of them, and
// docs/unwired-navigation.md lists the same names.

#include "core/ui/nav/route.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

struct UnwiredPage
{
    QString name; // the class the real page will have
    QString zh, zhHant, en; // its title
};

const QList<UnwiredPage>& unwiredPages();
const UnwiredPage* findUnwiredPage(const QString& name);

// Pushes the notice page for `name` from `context`; an unknown name opens nothing.
QCoro::Task<PageResultValue> openUnwiredPage(const QString& name, QWidget* context = nullptr);
