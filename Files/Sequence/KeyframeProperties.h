// The script view of keyframe stores, keyframes and keys: the store's
// "keyframes" member, the keyframe's properties and each key class's.
#pragma once

#include "Files/Code/RValue.h"

class IKeyframeStore;
class QJObjectBase;

// The store's keyframes as a new array, or keyframe `index` of them.
void KeyframeStore_GetKeyframes(RValue& result, IKeyframeStore* store, const RValue* index);
// Replaces the store's keyframes by the array in arguments[0] (arguments[1]
// is the index, which is refused). A missing store raises `noStoreError`.
// Keyframes of another key class than the store's are refused.
void KeyframeStore_AssignKeyframes(IKeyframeStore* store, const RValue* arguments, const char* noStoreError);
// Adds the "keyframes" accessor member to a new store.
void KeyframeStore_AddKeyframesProperty(QJObjectBase* store);
