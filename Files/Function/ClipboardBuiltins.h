// The clipboard built-ins over the platform clipboard (Files/IO/Clipboard.h).
#pragma once

// Registers clipboard_has_text, clipboard_get_text and clipboard_set_text,
// from the "Misc.." group entry while the miscellaneous registration is not built.
void InitClipboardFunctions();
