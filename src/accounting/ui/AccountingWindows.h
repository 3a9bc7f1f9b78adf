#pragma once

class WindowManager;

namespace accounting {

// Registers the opener of the down-payment dialog "frmAcconto": argument the DownPaymentValues to show
// (empty for a new one), answer the down payment confirmed by OK (invalid when cancelled).
void registerWindows(WindowManager &windows);

} // namespace accounting
