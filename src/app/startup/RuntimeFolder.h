#pragma once

#include <QString>

namespace app {

// The per-user runtime folder ($XDG_RUNTIME_DIR) that Qt keeps its sockets and locks in. A session
// without one (a terminal over ssh, a service) gets a private folder of the user in the temporary folder,
// made and checked as Qt would make its own (owned by the user, readable by nobody else), so that Qt does
// not fall back with a line in English on the terminal. Returns the folder in use (empty when none could
// be made; Qt then falls back as it does without us). Call it before the application object.
QString settleRuntimeFolder();

} // namespace app
