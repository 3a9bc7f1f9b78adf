#pragma once

namespace archive {
class ArchiveUse;
}

namespace app {

// Marks the configured archive file as open by this program for as long as `use` lives (see
// archive::ArchiveUse). While a restore holds the archive it waits for it, up to half a minute; a restore
// that goes on longer is reported and the start ends (false). A folder where the mark cannot be made
// marks nothing and the start goes on. An archive on a server needs no mark.
bool markArchiveInUse(archive::ArchiveUse &use);

} // namespace app
