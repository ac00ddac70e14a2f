// The helper program's side of the steps made apart (StepsApart.h): it reads each step from its
// socket, makes it and sends back what it made, until the caller's end of the socket closes.
#pragma once

#include <string>

namespace hxr::engine {

// Serves steps on the connected socket `socket` until the caller goes; answers the process's
// exit status.
int ServeStepsApart(int socket);

// What each step's module makes of a request in the helper: false when the request does not read.
bool ServeBlending(const std::string& request, std::string& product);
bool ServeJoiningFaces(const std::string& request, std::string& product);
bool ServeHealing(const std::string& request, std::string& product);
bool ServeHollowing(const std::string& request, std::string& product);

}  // namespace hxr::engine
