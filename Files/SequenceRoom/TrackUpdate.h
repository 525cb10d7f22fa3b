// The walk over a playing sequence's tracks: each track that is not a value
// track gets its evaluation node (values re-evaluated only when the head
// moved), a local and a world matrix, and acts on the world by its kind:
// graphic tracks pick their sprite, sequence tracks play a sub-sequence at
// its own time, audio tracks start, stop and move sounds, instance tracks
// move, turn, scale, tint, show and hide the instances the sequence made,
// text tracks switch their effects. Main thread only; g_SeqStack holds the
// path to the track being visited and is balanced on return, also when a
// script error leaves the walk.
#pragma once

#include <cstdint>

#include "Files/Base/qjMatrix.h"

class CLayerSequenceElement;
class CSequence;
class CSequenceBaseTrack;
class CSequenceInstance;
class QJObjectBase;
class TrackEvalNode;
struct TrackEval;

// One track list, from `last` back to the first track. `slot` is the link
// the first node of the list sits in; `owner` the sequence instance or the
// parent node; `matrix` the incoming world matrix.
void HandleUpdateTracks(CLayerSequenceElement* element, CSequence* sequence, CSequenceInstance* instance,
                        TrackEvalNode** slot, QJObjectBase* owner, float head, float lastHead,
                        float direction, const qjMatrix& matrix, CSequenceBaseTrack* parentTrack,
                        CSequenceBaseTrack* last, bool force);

// The node in the slot, made (child of owner when owner is a node) when the
// slot is empty; the slot then points at the node's `next`.
TrackEvalNode* GetOrEmplaceTrackEvalNode(QJObjectBase* owner, TrackEvalNode**& slot);

// The element's placement: the identity for an unmoved element of a
// sequence without origin, else T(-origin) x S x Rz x T(position + layer
// offset).
qjMatrix SequenceElementMatrix(const CLayerSequenceElement* element, const CSequence* sequence);

// The transform an instance takes from a world matrix: position, angle
// (degrees) and scales. A mirrored matrix is read as a negative x scale
// turned by 180 degrees when the angle differs from `nodeRotation`, else as
// a negative y scale.
struct InstanceTransform {
  float x = 0, y = 0, angle = 0, scalex = 1, scaley = 1;
};
InstanceTransform InstanceTransformFromMatrix(const qjMatrix& m, float nodeRotation);

// image_blend and image_alpha of a driven instance from the element's blend
// colour and alpha and the node's multiply factors.
void SequenceBlend(uint32_t elementColour, float elementAlpha, const float colormultiply[4], uint32_t* blend,
                   float* alpha);

// Where a sound of an audio keyframe starts, in seconds: from the key
// forward, from the keyframe's last frame backward, over `rate` frames a
// second when that is above 0.
double SequenceSoundStartOffset(int direction, float head, float key, float length, float rate);

// The text track's effect switches from the node's text values (nothing
// without a keyframe at the head).
void HandleTextTrackUpdate(TrackEval& values, CSequenceBaseTrack* track, float head, float length);
