#pragma once

#include <QString>
#include <chrono>
#include <qcoro/qcorotask.h>

class NetReply;
class NetRequest;

// One limit on the whole of a network call, from connecting to the answer's last byte. Progress
// does not restart it: a server trickling a byte at a time would otherwise hold a call for ever.
// Every call of the program to a server goes through here.
namespace NetDeadline {

// The business server's limit; calls that have none of their own take it.
inline constexpr std::chrono::milliseconds kDefaultLimit{60'000};

// Starts the limit on a reply just sent. At the limit the reply is aborted, whatever it has
// received; an answer that still completes after that counts as timed out all the same.
void arm(NetReply* reply, std::chrono::milliseconds limit);
// A GET on the program's shared client with the limit armed; the caller owns the reply.
NetReply* get(const NetRequest& request, std::chrono::milliseconds limit);

// Completes when the reply has finished, at once when it already has: the one wait on a reply
// (QCoro's network library, which only adds this, is then no part of the program's start).
QCoro::Task<> finished(NetReply* reply);

bool timedOut(const NetReply* reply);
// The client's text for how a finished reply failed in transport ("请求超时。" at the limit);
// empty when it did not. An HTTP error status is an answer, not a transport failure.
QString failureText(const NetReply* reply);
// Whether a transport error means the server could not be reached at all (no network, refused,
// closed, no such host), as against a certificate, a cancel or another failure.
bool isUnreachable(int networkError);

// The limit of picture loads; tests shorten it.
std::chrono::milliseconds pictureLimit();
void setPictureLimit(std::chrono::milliseconds limit);

} // namespace NetDeadline
