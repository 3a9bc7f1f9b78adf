#pragma once

class WindowManager;

namespace registry {

// Registers the registry's windows by name with the window manager: the reference-table editors
// frmAliquoteIVA, frmClassiVoci, frmUnitaDiMisura, frmTitoliAnagrafici and frmComuni (document windows).
// The opener "frmAnagraficheModal" shows the quick registry entry for a window that chooses a person (a
// PersonReceiver) on a QVariantMap: "data" its record source over the people and "list" its person list
// (QObject pointers, both optional, refreshed after the save), "category" the category a new person
// starts in; it answers the key of the person stored, invalid when nothing was stored.
void registerWindows(WindowManager &windows);

} // namespace registry
