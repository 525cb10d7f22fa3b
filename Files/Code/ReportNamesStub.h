// Stand-in for the input layer the error report reaches into; it goes when
// the input module lands.
#pragma once

// Forgets the input state after an error was shown.
void IO_Clear();
