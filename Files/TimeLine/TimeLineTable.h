// The timeline table: timeline index -> timeline and its name, filled from
// the "TMLN" chunk of the game data file and changed by the timeline
// built-ins while the game runs. Invalid indices give neutral answers.
#pragma once

#include <cstdint>
#include <vector>

class CTimeLine;
struct NameKey;

// Empties the table (deleting its timelines and the names made at run time),
// registers the TMLN loader with the chunk-loader table and names timelines
// in the error report.
void TimeLine_Init();
void TimeLine_Quit();
void FINALIZE_Timeline_Main();
// The TMLN loader. False, with a message on the debug console, when the chunk
// or a timeline record is damaged.
bool TimeLine_Load(uint8_t* chunk, uint32_t length, uint8_t* base);
bool TimeLine_Prepare();

int TimeLine_Number();
bool TimeLine_Exists(int index);
const char* TimeLine_Name(int index);
int TimeLine_Find(const char* name);
int TimeLine_Find(const NameKey& key);
void TimeLine_List(std::vector<int>& indices);
CTimeLine* TimeLine_Data(int index);
int TimeLine_Add();
bool TimeLine_Delete(int index);
int CountTimelines();
