// The motion module's part of start-up: built-in movement applies friction
// and gravity and advances paths through it.
#pragma once

void Motion_Init();
