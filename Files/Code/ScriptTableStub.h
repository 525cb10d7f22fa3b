// The script table now lives with the script chunk; kept so that existing
// includes keep working.
#pragma once

#include "Files/Script/CodeBinding.h"
#include "Files/Script/Script.h"
