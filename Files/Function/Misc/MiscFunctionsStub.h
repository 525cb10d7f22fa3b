// The flex-panel built-ins: their registration registers nothing until they
// are built (the module that builds them deletes this file).
#pragma once

void InitYogaFunctions();
