// The shop's pay types.

#include "demo_state.h"

#include "server/loopback_server.h"

using namespace Qt::StringLiterals;

void demo::installPayTypeHandlers(LoopbackServer& server, const StatePtr& st)
{
    // Every company of the demo takes the same pay types; a name narrows the list.
    server.on(u"21002060306"_s, [st](const LoopbackRequest& r) {
        const QString name = r.param(u"Name"_s).trimmed();
        JsonList rows;
        for (const Json& row : st->data.value(u"pay_types"_s).mapValue().value(u"List"_s).listValue())
            if (name.isEmpty() || row.mapValue().value(u"NAME"_s).stringValue().contains(name))
                rows.append(row.deepCopy());
        JsonMap data;
        data.insert(u"List"_s, rows);
        return LoopbackReply::ok(data);
    });
}
