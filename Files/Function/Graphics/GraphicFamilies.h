// The families of the graphics group, each in its own file, and what they
// share: the handler the names of unbuilt families hold, padding to the
// arguments a handler reads, and binding both spellings of a name. Each
// Install function binds its handlers to names InitGraphicFunctions has
// already registered.
#pragma once

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/PaddedArguments.h"

// The registry does not hold callers to the registered count: the handler
// sees N arguments, missing ones undefined, and the count it was called with.
// A call with every argument goes straight on, without the padded copy's
// stack block: the draw built-ins are called thousands of times a frame.
template <int N, TRoutine Handler>
void Padded(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments) {
  if (argumentCount >= N) return Handler(result, self, other, argumentCount, arguments);
  PaddedArguments<N> padded(argumentCount, arguments);
  Handler(result, self, other, argumentCount, padded);
}

// The "color" and "colour" names of one built-in share its handler.
inline void ReplaceBothSpellings(const char* color, const char* colour, TRoutine routine) {
  Function_Replace(color, routine);
  Function_Replace(colour, routine);
}

void InstallColourFunctions();        // ColourBuiltins.cpp
void InstallPrimitiveFunctions();     // PrimitiveBuiltins.cpp
void InstallTextureInfoFunctions();   // TextureInfoBuiltins.cpp
void InstallTextFunctions();          // TextBuiltins.cpp
void InstallResourceInfoFunctions();  // ResourceInfoBuiltins.cpp
void InstallSpriteDrawFunctions();    // SpriteDrawBuiltins.cpp
void InstallSkeletonFunctions();      // SkeletonBuiltins.cpp
void InstallSkeletonDrawFunctions();  // SkeletonDrawBuiltins.cpp
void InstallDisplayFunctions();       // DisplayBuiltins.cpp
void InstallWindowFunctions();        // WindowBuiltins.cpp
