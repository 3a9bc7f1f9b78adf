#pragma once

class WindowManager;

namespace accounting {

// Registers the opener of the down-payment dialog "frmAcconto" (argument: the DownPaymentValues to
// show, empty for a new one; the owner, a DownPaymentReceiver, takes the result).
void registerWindows(WindowManager &windows);

} // namespace accounting
