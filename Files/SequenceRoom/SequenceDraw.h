// Drawing sequence elements: the sequence's tracks walked beside the nodes
// the step evaluated, each node's matrix on the world matrix, and what each
// track kind holds at the play head drawn: sprite frames, nested sequences,
// instances, texts and clip masks (through the stencil).
#pragma once

class CLayer;
class CLayerElementBase;
class CSequence;
class CSprite;
struct TrackEval;

// The drawer of sequence elements (kind 8).
void DrawLayerSequenceElement(const float rect[4], CLayer* layer, CLayerElementBase* element);

// How many sprite frames one frame of the track's sequence moves: the
// sprite's own frame sequence's speed, or its playback speed (0 counts as 1),
// against the track's sequence speed.
float SequenceGraphicRate(const CSprite* sprite, const CSequence* trackSequence, double fps);

// The sprite frame a graphic track draws for a key spanning [keyStart,
// keyEnd] (keyEnd is the key's end, or its next key's position less 1 for a
// stretched key), with the node's image index and speed overrides. A sprite
// of fewer than 2 frames always draws frame 0.
int SequenceGraphicFrame(const CSprite* sprite, const TrackEval& values, float head, float lastHead,
                         float keyStart, float keyEnd, float rate);

// Nesting depth of the clip masks being drawn (0 outside them).
int SequenceDraw_ClipDepth();
