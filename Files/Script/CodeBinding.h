// Binding code indexes to the compiled functions of the hand-over record by
// name: code index i is record i of the code chunk, and the record's name is
// the name of its compiled function. A file whose code lists functions in
// another order than the compiled table still binds correctly.
#pragma once

#include <cstdint>

#include "Files/Code/CompiledCode.h"

// Binds every code record to the compiled function of the same name (first
// of that name in the table); records with no such function stay unbound.
void CodeBinding_Bind(QJCompiledFunction* table, int count);
void CodeBinding_Reset();

// The number of code indexes (code records) and the compiled function bound
// to one, null when unbound or out of range.
int QJC_FunctionCount();
QJCompiledFunction* QJC_FunctionEntry(int codeIndex);

// Whether a code index (bit 31 ignored) names a record bound to a compiled
// function; otherwise false after "Error on load" naming the user and the
// entry on the release console. Loaders of data that refers to code call it.
bool Code_RequireCompiled(uint32_t codeIndex, const char* user);

// Test seam for code units without a data file: code index i is entry i.
void QJC_StubSetFunctionTable(QJCompiledFunction* table, int count);
