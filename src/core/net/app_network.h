#pragma once

class QNetworkAccessManager;

// The one network manager of the program. Its HTTP thread is stopped while the application
// object is torn down; a manager left running would deliver events into a half-destroyed
// application and crash the exit.
namespace AppNetwork {

QNetworkAccessManager& manager();

} // namespace AppNetwork
