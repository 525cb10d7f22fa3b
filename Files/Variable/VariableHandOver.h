// Giving the compiled game code's variable records their ids while the game
// data loads: before the chunks are read the global records are bound (and
// the tables sized), after the last chunk every record is.
#pragma once

struct SLLVMVars;

// Takes the hand-over's counts (unless the global object exists already) and
// empties and sizes the name tables.
void Variable_SizeTables(const SLLVMVars* vars);
// The first global-count records receive their load-time ids.
void Variable_BindGlobalRecords(const SLLVMVars* vars);
// Every record receives its final id; the all-names table is rebuilt.
void Variable_BindRecords(const SLLVMVars* vars);
