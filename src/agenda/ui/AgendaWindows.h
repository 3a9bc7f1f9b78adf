#pragma once

class WindowManager;

namespace agenda {

// Registers the agenda's windows with the window manager: "frmAgendaAppuntamenti" (a document window).
void registerWindows(WindowManager &windows);

} // namespace agenda
