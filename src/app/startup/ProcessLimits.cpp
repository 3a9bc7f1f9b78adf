#include "app/startup/ProcessLimits.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace app {

void keepMemoryOutOfCoreDumps()
{
    // Both: a core_pattern that pipes to a handler ignores the core-file limit, and a system that sets
    // fs.suid_dumpable dumps a process that is not dumpable all the same.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

} // namespace app
