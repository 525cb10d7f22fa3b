// Start-up gives every built-in variable this library serves its routines,
// right after the table registered the names on placeholders.
#pragma once

void InitBuiltInVariableRoutines();
