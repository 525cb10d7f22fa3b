// The layer built-ins registered by CLayerManager::InitLayerFunctions, and
// the stand-in bound to the names whose handlers are not built yet.
#pragma once

// The handlers take these types by reference or pointer only, so forward declarations are enough
// and the header pulls in no others.
struct RValue;
class CInstance;

// Expands to a declaration without its semicolon, which each use adds. All handlers share this one
// signature and answer through result, not through a return value. The macro is undefined after
// the last handler, so it does not leak into the files that include this header.
#define LAYER_HANDLER(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments)

// Finding, creating and destroying layers; the target room.
LAYER_HANDLER(F_LayerGetId);
// Answers an array of handles, skipping layers marked dynamic. With no match the array holds the
// single handle -1, so a script finds at least one entry. After a wrong count the result is not
// written at all.
LAYER_HANDLER(F_LayerGetIdAtDepth);
// A missing layer is reported on the console, not as a script error, and the answer is -1.
LAYER_HANDLER(F_LayerGetDepth);
// The depth is required and the name optional. Without a name the layer is called "_layer_" plus
// its id in hexadecimal, so id 26 gives "_layer_1a". The 16-byte buffer for that text fits
// exactly: 7 characters of prefix, up to 8 hex digits and the closing zero.
LAYER_HANDLER(F_LayerCreate);
// Finds the layer by name or handle, then removes it by id. The result is -1 whether or not a
// layer was removed.
LAYER_HANDLER(F_LayerDestroy);
// Answers 1 or 0; a wrong count raises an error and leaves 0.
LAYER_HANDLER(F_LayerExists);
// The choice is shared state that stays in force until it is set again or reset. It redirects the
// background built-ins too, because they find their room through LayerTargetRoom.
LAYER_HANDLER(F_LayerSetTargetRoom);
// Answers the stored index as it is, which after a reset is -1, even when it names no room.
LAYER_HANDLER(F_LayerGetTargetRoom);
// Stores -1 as the target, ignoring any arguments; a script that has switched rooms calls this
// when it is done.
LAYER_HANDLER(F_LayerResetTargetRoom);

// Instances on layers.
LAYER_HANDLER(F_LayerDestroyInstances);
LAYER_HANDLER(F_LayerAddInstance);
LAYER_HANDLER(F_LayerHasInstance);
LAYER_HANDLER(F_InstanceActivateLayer);
LAYER_HANDLER(F_InstanceDeactivateLayer);

// Layer properties.
LAYER_HANDLER(F_LayerSetVisible);
LAYER_HANDLER(F_LayerGetVisible);
LAYER_HANDLER(F_LayerX);
LAYER_HANDLER(F_LayerY);
LAYER_HANDLER(F_LayerGetX);
LAYER_HANDLER(F_LayerGetY);
LAYER_HANDLER(F_LayerHspeed);
LAYER_HANDLER(F_LayerVspeed);
LAYER_HANDLER(F_LayerGetHspeed);
LAYER_HANDLER(F_LayerGetVspeed);
LAYER_HANDLER(F_LayerGetFlexpanelNode);
LAYER_HANDLER(F_LayerScriptBegin);
LAYER_HANDLER(F_LayerScriptEnd);
LAYER_HANDLER(F_LayerGetScriptBegin);
LAYER_HANDLER(F_LayerGetScriptEnd);
LAYER_HANDLER(F_LayerShader);
LAYER_HANDLER(F_LayerGetShader);

// Element queries and draw depth.
LAYER_HANDLER(F_LayerGetAll);
LAYER_HANDLER(F_LayerGetAllElements);
LAYER_HANDLER(F_LayerGetName);
LAYER_HANDLER(F_LayerDepth);
LAYER_HANDLER(F_LayerGetElementLayer);
LAYER_HANDLER(F_LayerGetElementType);
LAYER_HANDLER(F_LayerElementMove);
LAYER_HANDLER(F_LayerForceDrawDepth);
LAYER_HANDLER(F_LayerIsDrawDepthForced);
LAYER_HANDLER(F_LayerGetForcedDepth);
LAYER_HANDLER(F_LayerGetType);
LAYER_HANDLER(F_LayerInstanceGetInstance);

// Background elements ("layer_background_change" is a second name of
// F_LayerBackgroundSprite).
LAYER_HANDLER(F_LayerBackgroundGetId);
// Takes two arguments, the layer and then the element id, unlike the getters below, which need the
// id alone.
LAYER_HANDLER(F_LayerBackgroundExists);
// Takes the layer and a sprite index. The run-time data is built at once only when the target is
// the running room.
LAYER_HANDLER(F_LayerBackgroundCreate);
LAYER_HANDLER(F_LayerBackgroundDestroy);
// The background setters take an element id and a value, and look the id up in the whole target
// room, so a script need not know the layer.
LAYER_HANDLER(F_LayerBackgroundVisible);
LAYER_HANDLER(F_LayerBackgroundHtiled);
LAYER_HANDLER(F_LayerBackgroundVtiled);
LAYER_HANDLER(F_LayerBackgroundXscale);
LAYER_HANDLER(F_LayerBackgroundYscale);
LAYER_HANDLER(F_LayerBackgroundStretch);
LAYER_HANDLER(F_LayerBackgroundBlend);
LAYER_HANDLER(F_LayerBackgroundAlpha);
LAYER_HANDLER(F_LayerBackgroundIndex);
LAYER_HANDLER(F_LayerBackgroundSpeed);
LAYER_HANDLER(F_LayerBackgroundSprite);
// Answers 1 for a missing background, so it cannot serve as an existence test;
// F_LayerBackgroundExists does that.
LAYER_HANDLER(F_LayerBackgroundGetVisible);
// Answers -1 for a missing background.
LAYER_HANDLER(F_LayerBackgroundGetSprite);
LAYER_HANDLER(F_LayerBackgroundGetHtiled);
LAYER_HANDLER(F_LayerBackgroundGetVtiled);
// For both scales a missing background answers 1, the neutral factor, so multiplying by the result
// changes nothing.
LAYER_HANDLER(F_LayerBackgroundGetXscale);
LAYER_HANDLER(F_LayerBackgroundGetYscale);
LAYER_HANDLER(F_LayerBackgroundGetStretch);
LAYER_HANDLER(F_LayerBackgroundGetBlend);
LAYER_HANDLER(F_LayerBackgroundGetAlpha);
// Answers the current frame, not the sprite, and -1 for a missing background.
LAYER_HANDLER(F_LayerBackgroundGetIndex);
LAYER_HANDLER(F_LayerBackgroundGetSpeed);

// Sprite elements.
LAYER_HANDLER(F_LayerSpriteGetId);
LAYER_HANDLER(F_LayerSpriteExists);
LAYER_HANDLER(F_LayerSpriteCreate);
LAYER_HANDLER(F_LayerSpriteDestroy);
LAYER_HANDLER(F_LayerSpriteChange);
LAYER_HANDLER(F_LayerSpriteIndex);
LAYER_HANDLER(F_LayerSpriteSpeed);
LAYER_HANDLER(F_LayerSpriteXscale);
LAYER_HANDLER(F_LayerSpriteYscale);
LAYER_HANDLER(F_LayerSpriteAngle);
LAYER_HANDLER(F_LayerSpriteBlend);
LAYER_HANDLER(F_LayerSpriteAlpha);
LAYER_HANDLER(F_LayerSpriteX);
LAYER_HANDLER(F_LayerSpriteY);
LAYER_HANDLER(F_LayerSpriteGetSprite);
LAYER_HANDLER(F_LayerSpriteGetIndex);
LAYER_HANDLER(F_LayerSpriteGetSpeed);
LAYER_HANDLER(F_LayerSpriteGetXscale);
LAYER_HANDLER(F_LayerSpriteGetYscale);
LAYER_HANDLER(F_LayerSpriteGetAngle);
LAYER_HANDLER(F_LayerSpriteGetBlend);
LAYER_HANDLER(F_LayerSpriteGetAlpha);
LAYER_HANDLER(F_LayerSpriteGetX);
LAYER_HANDLER(F_LayerSpriteGetY);

// Text elements.
LAYER_HANDLER(F_LayerTextGetId);
LAYER_HANDLER(F_LayerTextExists);
LAYER_HANDLER(F_LayerTextCreate);
LAYER_HANDLER(F_LayerTextDestroy);
LAYER_HANDLER(F_LayerTextX);
LAYER_HANDLER(F_LayerTextY);
LAYER_HANDLER(F_LayerTextAngle);
LAYER_HANDLER(F_LayerTextXscale);
LAYER_HANDLER(F_LayerTextYscale);
LAYER_HANDLER(F_LayerTextBlend);
LAYER_HANDLER(F_LayerTextAlpha);
LAYER_HANDLER(F_LayerTextFont);
LAYER_HANDLER(F_LayerTextXorigin);
LAYER_HANDLER(F_LayerTextYorigin);
LAYER_HANDLER(F_LayerTextText);
LAYER_HANDLER(F_LayerTextHalign);
LAYER_HANDLER(F_LayerTextValign);
LAYER_HANDLER(F_LayerTextCharspacing);
LAYER_HANDLER(F_LayerTextLinespacing);
LAYER_HANDLER(F_LayerTextFramew);
LAYER_HANDLER(F_LayerTextFrameh);
LAYER_HANDLER(F_LayerTextWrap);
LAYER_HANDLER(F_LayerTextGetX);
LAYER_HANDLER(F_LayerTextGetY);
LAYER_HANDLER(F_LayerTextGetXscale);
LAYER_HANDLER(F_LayerTextGetYscale);
LAYER_HANDLER(F_LayerTextGetAngle);
LAYER_HANDLER(F_LayerTextGetBlend);
LAYER_HANDLER(F_LayerTextGetAlpha);
LAYER_HANDLER(F_LayerTextGetFont);
LAYER_HANDLER(F_LayerTextGetXorigin);
LAYER_HANDLER(F_LayerTextGetYorigin);
LAYER_HANDLER(F_LayerTextGetText);
LAYER_HANDLER(F_LayerTextGetHalign);
LAYER_HANDLER(F_LayerTextGetValign);
LAYER_HANDLER(F_LayerTextGetCharspacing);
LAYER_HANDLER(F_LayerTextGetLinespacing);
LAYER_HANDLER(F_LayerTextGetFramew);
LAYER_HANDLER(F_LayerTextGetFrameh);
LAYER_HANDLER(F_LayerTextGetWrap);

// Legacy tile elements.
LAYER_HANDLER(F_LayerTileExists);
LAYER_HANDLER(F_LayerTileCreate);
LAYER_HANDLER(F_LayerTileDestroy);
LAYER_HANDLER(F_LayerTileChange);
LAYER_HANDLER(F_LayerTileXscale);
LAYER_HANDLER(F_LayerTileYscale);
LAYER_HANDLER(F_LayerTileBlend);
LAYER_HANDLER(F_LayerTileAlpha);
LAYER_HANDLER(F_LayerTileX);
LAYER_HANDLER(F_LayerTileY);
LAYER_HANDLER(F_LayerTileRegion);
LAYER_HANDLER(F_LayerTileVisible);
LAYER_HANDLER(F_LayerTileGetSprite);
LAYER_HANDLER(F_LayerTileGetXscale);
LAYER_HANDLER(F_LayerTileGetYscale);
LAYER_HANDLER(F_LayerTileGetBlend);
LAYER_HANDLER(F_LayerTileGetAlpha);
LAYER_HANDLER(F_LayerTileGetX);
LAYER_HANDLER(F_LayerTileGetY);
LAYER_HANDLER(F_LayerTileGetRegion);
LAYER_HANDLER(F_LayerTileGetVisible);

// Sequence elements.
LAYER_HANDLER(F_LayerSequenceCreate);
LAYER_HANDLER(F_LayerSequenceDestroy);
LAYER_HANDLER(F_LayerSequenceExists);
LAYER_HANDLER(F_LayerSequenceX);
LAYER_HANDLER(F_LayerSequenceY);
LAYER_HANDLER(F_LayerSequenceAngle);
LAYER_HANDLER(F_LayerSequenceXscale);
LAYER_HANDLER(F_LayerSequenceYscale);
LAYER_HANDLER(F_LayerSequenceHeadpos);
LAYER_HANDLER(F_LayerSequenceHeaddir);
LAYER_HANDLER(F_LayerSequencePause);
LAYER_HANDLER(F_LayerSequencePlay);
LAYER_HANDLER(F_LayerSequenceSpeedscale);
LAYER_HANDLER(F_LayerSequenceGetX);
LAYER_HANDLER(F_LayerSequenceGetY);
LAYER_HANDLER(F_LayerSequenceGetAngle);
LAYER_HANDLER(F_LayerSequenceGetXscale);
LAYER_HANDLER(F_LayerSequenceGetYscale);
LAYER_HANDLER(F_LayerSequenceGetHeadpos);
LAYER_HANDLER(F_LayerSequenceGetHeaddir);
LAYER_HANDLER(F_LayerSequenceGetSequence);
LAYER_HANDLER(F_LayerSequenceGetInstance);
LAYER_HANDLER(F_LayerSequenceIsPaused);
LAYER_HANDLER(F_LayerSequenceIsFinished);
LAYER_HANDLER(F_LayerSequenceGetSpeedscale);
LAYER_HANDLER(F_LayerSequenceGetLength);
LAYER_HANDLER(F_SequenceInstanceExists);

#undef LAYER_HANDLER

// Declared after the macro is gone because the function below is not a script built-in: C++ code
// calls it with an element it already holds.
class CLayerSpriteElement;
// Sets a sprite element's image index: counted in keyframes, with the
// matching head position, for a sprite driven by its sequence; as given
// otherwise (the next step wraps it).
void _SetLayerSpriteImageIndex(CLayerSpriteElement* element, float index);
