// Replaced when the variable tables and the global object land.
#include "Files/Runner/StartupStubs.h"

void Code_Error_Create() {}
void Variable_SizeTables(const SLLVMVars*) {}
void Variable_BindGlobalRecords(const SLLVMVars*) {}
void Variable_BindRecords(const SLLVMVars*) {}
void Variable_CreateGlobalObject(const SLLVMVars*) {}
void Variable_Global_Init() {}
