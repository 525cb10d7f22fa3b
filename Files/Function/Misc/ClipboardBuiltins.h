// The clipboard built-ins over the platform clipboard (Files/IO/Clipboard.h).
#pragma once

// Registers clipboard_has_text, clipboard_set_text and clipboard_get_text in
// that order (part of the miscellaneous group's registration).
void AddClipboardFunctions();
