#pragma once

class QNetworkAccessManager;
class NetReply;

// The one network client of the program. Its HTTP thread is stopped while the application object
// is torn down; a client left running would deliver events into a half-destroyed application and
// crash the exit.
namespace AppNetwork {

// The shared client's manager, inside the module `net_transport` (and the tests' library).
QNetworkAccessManager& manager();
// Ends every reply still open as cancelled, lets whoever waits on one resume with that failure, and
// stops the client; the next request makes a new one. Runs by itself while the application object
// goes, so no waiting coroutine is left suspended for ever.
void release();
// Whether a reply was ended by release() rather than by its server or its own limit.
bool endedByRelease(const NetReply* reply);

} // namespace AppNetwork
