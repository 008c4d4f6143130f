/*
 * Forwards to NetReply; a null reply counts as not ended by release.
 */
#include "core/net/app_network.h"

#include "core/net/net_reply.h"

void AppNetwork::release()
{
    NetReply::releaseShared();
}

bool AppNetwork::endedByRelease(const NetReply* reply)
{
    return reply && reply->endedByRelease();
}
