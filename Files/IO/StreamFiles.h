// Gives the byte stream (CStream::LoadFromFile) its file reader: the save
// area's copy of a script-named file first, else the bundle's.
#pragma once

void StreamFiles_Init();
