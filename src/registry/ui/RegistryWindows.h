#pragma once

class WindowManager;

namespace registry {

// Registers the registry's windows by name with the window manager: the reference-table editors
// frmAliquoteIVA, frmClassiVoci, frmUnitaDiMisura, frmTitoliAnagrafici and frmComuni (document windows).
void registerWindows(WindowManager &windows);

} // namespace registry
