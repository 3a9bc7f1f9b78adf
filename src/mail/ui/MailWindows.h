#pragma once

class WindowManager;

namespace mail {
// Registers the mailer "frmEMailer" (a document window) and the mail preferences "frmPrfEMail" (a
// dialog), and takes the mail settings the program starts with.
void registerWindows(WindowManager &windows);
}
