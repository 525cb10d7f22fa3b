// Kept so that existing includes keep working: the conversions and calls of
// the object model live in ObjectConversions.h and StandardObjects.h.
#pragma once

#include "Files/Code/ObjectConversions.h"
#include "Files/Code/StandardObjects.h"
