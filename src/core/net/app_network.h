#pragma once

class QNetworkAccessManager;
class QNetworkReply;

// The one network manager of the program. Its HTTP thread is stopped while the application
// object is torn down; a manager left running would deliver events into a half-destroyed
// application and crash the exit.
namespace AppNetwork {

QNetworkAccessManager& manager();
// Ends every reply still open as cancelled, lets whoever waits on one resume with that failure, and
// deletes the manager; the next manager() makes a new one. Runs by itself while the application
// object goes, so no waiting coroutine is left suspended for ever.
void release();
// Whether a reply was ended by release() rather than by its server or its own limit.
bool endedByRelease(const QNetworkReply* reply);

} // namespace AppNetwork
