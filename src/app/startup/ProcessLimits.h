#pragma once

namespace app {

// The process holds the archive password, the mail password and patient data in its memory: it makes
// itself not dumpable (no core file, no ptrace attach by other processes of the same user) and sets its
// core-file limit to zero, before anything reads a secret. Called first thing in main().
void keepMemoryOutOfCoreDumps();

} // namespace app
