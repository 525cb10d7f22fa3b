#pragma once

// The collector's per-thread context, as the value-cell pool sees it.

struct GCContext;
struct RValue;

// Puts a freed value cell on the context's returned list. Replaced when the
// collector lands; until then no context exists and the cell goes back to the
// main thread's free list.
void GCContext_ReturnRValue(GCContext* context, RValue* cell);
