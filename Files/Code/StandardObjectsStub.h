// Kept so that existing includes keep working: the standard hooks, the
// object prototype, native method objects, method calls and the string of a
// value now live in PropertyModel.h, StandardObjects.h and ObjectConversions.h.
#pragma once

#include "Files/Code/ObjectConversions.h"
#include "Files/Code/PropertyModel.h"
#include "Files/Code/StandardObjects.h"
