// The owners a handle can name that are not built yet. Each answers
// "nothing exists" until its module lands and takes its place: the debug
// references.
#pragma once

int HandleOwner_DebugRefCapacity();
