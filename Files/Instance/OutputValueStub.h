// The console value printer. Replaced when global variables land.
#pragma once

struct RValue;
struct tagIConsole;

void OutputValue(tagIConsole* console, RValue* value);
