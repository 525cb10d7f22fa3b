/*
 * Keeps one process-wide copy of the hook table; null restores the empty table.
 */
#include "Files/Networking/DebuggerLinkHooks.h"

namespace {
DebuggerLinkHooks g_hooks;
}

void Networking_SetDebuggerLink(const DebuggerLinkHooks* hooks) {
  g_hooks = hooks != nullptr ? *hooks : DebuggerLinkHooks{};
}

const DebuggerLinkHooks& Networking_DebuggerLink() { return g_hooks; }
