// Sequences named by script values.
#pragma once

struct RValue;
class CSequence;

// The sequence arguments[index] names: a string by name, a struct when it
// is a sequence object, anything else as a sequence reference or number,
// which must lie inside the sequence table (else the reference's
// out-of-range error). Null when no such sequence exists.
CSequence* GetSequenceFromRValue(RValue* arguments, int index);
