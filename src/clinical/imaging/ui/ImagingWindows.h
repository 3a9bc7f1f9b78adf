#pragma once

class WindowManager;

namespace clinical {

// Registers the openers of the chart's diary and X-ray dialogs, "frmDiario" (argument: DiaryValues) and
// "frmLastra" (argument: XrayValues), empty values for a new entry; each answers the entry confirmed by
// OK, invalid when cancelled.
void registerImagingWindows(WindowManager &windows);

} // namespace clinical
