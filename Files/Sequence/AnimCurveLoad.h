// Reading animation curves from the game data: the ACRV chunk that fills the
// curve table at start-up, and the curve records embedded in sequence track
// records. Every offset, count and point record is checked against the image
// before anything is made; a malformed record is refused with a message.
#pragma once

#include <cstdint>

class CAnimCurve;

// Fills the curve table from the ACRV chunk (the table is emptied first);
// false, with a message and an empty table, for a malformed chunk. Afterwards
// g_CurrAnimCurveID holds the number of entries.
bool AnimCurve_Load(uint8_t* chunk, uint32_t length, uint8_t* base);
// Reads the embedded curve record at *position (a skipped word, the channel
// count, the channel records) and moves *position just past the last point.
// inTable: the curve takes a table slot (a track's own curve); otherwise it
// stands alone (a keyframe's). Null, with a message and *position unmoved,
// when the record runs outside the image.
CAnimCurve* SequenceRealCurve_Load(uint8_t** position, uint8_t* base, bool inTable);
// Empties the sequence and curve tables and registers the SEQN and ACRV
// loaders.
void Sequence_Init();
