// Reading sequences from the game data: the SEQN chunk that fills the
// sequence table at start-up, the sequence records sprites embed, and the
// binding of event functions once every script is known. Every offset,
// count, text and alignment is checked against the image; a malformed record
// is refused with a message and leaves no half-made sequence behind.
#pragma once

#include <cstdint>

class CSequence;

// Deepest sub-track nesting a record may use.
constexpr int kMaxTrackDepth = 32;

// Fills the sequence table from the SEQN chunk (the table is emptied
// first): entry i becomes sequence i, an entry without a record an empty
// sequence. False, with a message and an empty table, for a malformed chunk.
// Afterwards g_CurrSequenceID holds the number of entries.
bool Sequence_Load(uint8_t* chunk, uint32_t length, uint8_t* base);
// Fills a sequence from the record at `record`; false, with a message, when
// the record is malformed (the sequence is then left as constructed: the
// tracks, keys and curves read so far are released).
bool LoadSequence(CSequence* sequence, uint8_t* record);
// Binds the event functions of every sequence in the table as methods and
// the function names of their moment keys; true.
bool Sequence_Prepare();
// Registers the SEQN loader and installs the sequence table in the asset
// lookup.
void Sequence_InitTable();
