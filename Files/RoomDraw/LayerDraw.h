// Drawing a room's layers: every visible layer whose type matches a mask,
// deepest first, each at its depth (or the forced one), inside its view for
// view-space UI layers, between its effect's and scripts' begin and end
// calls, its elements in list order through one drawer per element kind,
// with the clip rectangles of UI elements as scissor rectangles.
#pragma once

#include <cstdint>

class CLayer;
class CLayerElementBase;
struct RValue;

// Draws one element; `rect` is the culling rectangle (left, top, right,
// bottom).
using ElementDrawer = void (*)(const float rect[4], CLayer* layer, CLayerElementBase* element);

// The drawer of an element kind (1-9); null leaves the kind undrawn.
void LayerDraw_SetDrawer(int kind, ElementDrawer drawer);
ElementDrawer LayerDraw_Drawer(int kind);
// The built-in drawers back (background, instance, legacy tiles, sprite,
// tile and text; the other kinds undrawn), and the ignored-shader message armed.
void LayerDraw_Reset();

// Every visible layer of the current room matching the mask, with its elements.
void DrawRoomLayers(const float rect[4], int typeMask);

// The layer's begin or end script with the current object and event set to
// (layer id, type, subtype): a method runs on the camera manager's script
// instance, a script index (-1 none) on the shared layer-script instance.
void ExecuteLayerScript(int layerId, const RValue* script, int type, int subtype);
// The named function of the layer's effect, when its value names one.
void ExecuteEffectFunction(CLayer* layer, const char* name, int type, int subtype);
// The layer's effect begin or end call when its effect is enabled.
void LayerEffectCall(CLayer* layer, const char* name, int type, int subtype);
// shader_set / shader_reset for a layer shader; nothing for -1.
void SetLayerShader(int shader);
void ResetLayerShader(int shader);
// The drawing depth of a layer: the forced depth when forced.
void SetLayerDepth(const CLayer* layer);

// A view-space UI layer (type 2) draws in its view's port with the camera
// looking at the view from its origin; other layers change nothing.
void SetLayerView(CLayer* layer);
void RestoreLayerView(CLayer* layer);
