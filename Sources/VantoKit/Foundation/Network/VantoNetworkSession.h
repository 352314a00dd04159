#pragma once

class QNetworkAccessManager;

// The process's shared session for asynchronous requests made on the main thread. It lives
// as long as the application object, so a request outlives the view that started it.
namespace VantoNetworkSession {

// Main thread, with an application object.
QNetworkAccessManager &shared();

} // namespace VantoNetworkSession
