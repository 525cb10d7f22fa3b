// The walks that deliver draw events to instances layer by layer, in the
// order their layers draw. Each first copies its rectangle into
// g_roomExtents. Until the shared layer-script instance exists, a walk takes
// a quick path when no object, or a single instance, answers the event.
#pragma once

// Delivers (type, subtype) to the instances of the visible layers matching
// the mask: around each layer its view, effect calls, shader and, once the
// shared layer-script instance exists, its begin and end scripts; each
// layer's instances at its depth.
void ExecuteDrawEvent(const float rect[4], int type, int subtype, int typeMask);
// The same over every visible layer, without views or depths and always
// with the layer scripts; with `clear`, the target is cleared with the
// window colour right before the first event delivered. True when it
// cleared.
bool ExecutePreDrawEvent(const float rect[4], int type, int subtype, bool clear);
// The colour the window is cleared with.
unsigned WindowClearColour();
