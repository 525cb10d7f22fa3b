// Stand-ins for the room and input layers the error report reaches into;
// they go when those modules land.
#pragma once

// Forgets the input state after an error was shown.
void IO_Clear();
