#include "archive/ServerWait.h"

namespace archive {

namespace {
ServerWait *g_wait = nullptr;
}

void setServerWait(ServerWait *wait)
{
    g_wait = wait;
}

ServerWait *serverWait()
{
    return g_wait;
}

} // namespace archive
