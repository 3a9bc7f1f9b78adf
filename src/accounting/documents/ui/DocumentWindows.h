#pragma once

class WindowManager;

namespace accounting {

// Registers the fiscal documents window (a document) and the document search and counters dialogs.
void registerDocumentWindows(WindowManager &windows);

} // namespace accounting
