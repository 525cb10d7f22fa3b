// The script properties of sequences, sequence instances and tracks, and
// the table of every sequence script class (class, prototype, property
// list) that the constructors and the tests read.
#pragma once

#include <cstdint>

#include "Files/Code/SharedPrototypes.h"

// One script class of the sequence objects.
struct SequenceScriptClass {
  const char* className;
  const char* prototypeName;
  PropListEntry* properties;
  int count;
};

// Indices into SequenceScriptClasses().
enum SequenceScriptClassId : int {
  SEQ_CLASS_SEQUENCE,
  SEQ_CLASS_INSTANCE,
  SEQ_CLASS_TRACK,
  SEQ_CLASS_CLIPMASK_TRACK,
  SEQ_CLASS_REAL_TRACK,
  SEQ_CLASS_COLOUR_TRACK,
  SEQ_CLASS_AUDIO_EFFECT_TRACK,
  SEQ_CLASS_KEYFRAME,
  SEQ_CLASS_KEY,  // moment-event keys and the base key class
  SEQ_CLASS_GRAPHIC_KEY,
  SEQ_CLASS_INSTANCE_KEY,
  SEQ_CLASS_PARTICLE_KEY,
  SEQ_CLASS_SEQUENCE_KEY,
  SEQ_CLASS_AUDIO_KEY,
  SEQ_CLASS_TEXT_KEY,
  SEQ_CLASS_SPRITE_FRAMES_KEY,
  SEQ_CLASS_BOOL_KEY,
  SEQ_CLASS_STRING_KEY,
  SEQ_CLASS_COLOUR_KEY,
  SEQ_CLASS_REAL_KEY,
  SEQ_CLASS_AUDIO_EFFECT_KEY,
  SEQ_CLASS_MESSAGE_EVENT_KEY,
  SEQ_CLASS_EVAL_NODE,
  SEQ_CLASS_COUNT,
};

const SequenceScriptClass& SequenceScriptClassOf(SequenceScriptClassId id);

// Gives the object the class's name, shared prototype (made on first use)
// and property list.
void SequenceScript_Share(QJObjectBase* object, QJObjectBase** cache, SequenceScriptClassId id);

// The property lists (defined with their handlers).
PropListEntry* Sequence_PropertyList();
PropListEntry* SequenceInstance_PropertyList();
PropListEntry* SequenceTrack_PropertyList();
PropListEntry* SequenceClipMaskTrack_PropertyList();
PropListEntry* SequenceParameterTrack_PropertyList();
PropListEntry* SequenceKeyframe_PropertyList();
// The key lists by class (SEQ_CLASS_KEY .. SEQ_CLASS_MESSAGE_EVENT_KEY).
PropListEntry* SequenceKey_PropertyList(SequenceScriptClassId id);
PropListEntry* SequenceEvalNode_PropertyList();
