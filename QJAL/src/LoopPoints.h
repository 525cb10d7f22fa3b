// The clipping rules shared by the loop points of assets and voices; each
// clip that changes the value logs a warning.
#pragma once

// Into [0, limit].
double ClipLoopStart(double seconds, double limit);
// A positive end is kept at or above the loop start; then at most upper.
double ClipLoopEnd(double seconds, double loopStart, double upper);
