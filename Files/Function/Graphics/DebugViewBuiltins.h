// The built-ins that let game code build its own debug panels in the
// overlay: "ref_create", the "dbg_*" views, sections and controls, the
// overlay's font glyphs and its input-focus queries.
#pragma once

// Binds the handlers to the names InitGraphicFunctions has registered.
void InstallDebugViewFunctions();
// The counter of the "@@DbgRef<n>@@" globals buttons call (tests).
void DebugViewBuiltins_Reset();
