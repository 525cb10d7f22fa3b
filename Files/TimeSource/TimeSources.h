// The time-source module as the built-ins, the step and the frame loop use
// it: the three built-in sources, the id registry, and the operations by id.
// A missing id writes "Error: Index %d does not correspond to an existing
// time source" to the debug console and gives the failure value; so do
// operations on sources of the wrong type, each with its own line.
#pragma once

#include <cstdint>

#include "Files/TimeSource/TimeSource.h"

// The ids of the built-in sources (the call_later parent is not addressable).
enum eTimeSource : int { TIME_SOURCE_GLOBAL = 0, TIME_SOURCE_GAME = 1, TIME_SOURCE_CALL_LATER = 2 };

extern CTimeSource* g_GlobalTimeSource;
extern CStatefulTimeSource* g_GameTimeSource;
extern CTimeSource* g_SDTimeSourceParent;

// Makes the three built-in sources (once) and installs the time-source
// handle check.
void TimeSources_Init();
// Deletes every source and makes the built-in ones afresh, ids from 0.
void TimeSources_Reset();

// Once per frame: the real time elapsed since the previous frame.
void TimeSources_TickFrame(int64_t microseconds);
// The step's time-source phase: tick the trees (the game source by the
// step's delta time), then check them.
void HandleTimeSources(int64_t gameMicroseconds);

// The source an id names in the registry (the global and game sources and
// the created ones), or null.
CTimeSource* TimeSource_Find(int id);

int TimeSource_Create(int parent, double period, int units, const RValue& callback, const RValue* arguments,
                      int64_t repetitions, int expiryType);
void TimeSource_Destroy(int id);
void TimeSource_DestroyTree(int id);
void TimeSource_Start(int id);
void TimeSource_Pause(int id);
void TimeSource_Resume(int id);
void TimeSource_Stop(int id);
void TimeSource_Reset(int id);
void TimeSource_Reconfigure(int id, double period, int units, const RValue& callback, const RValue* arguments,
                            int64_t repetitions, int expiryType);
// -1 when missing or of a type the getter does not serve.
double TimeSource_GetPeriod(int id);
double TimeSource_GetTimeRemaining(int id);
int64_t TimeSource_GetRepsCompleted(int id);
int64_t TimeSource_GetRepsRemaining(int id);
int TimeSource_GetUnits(int id);
int TimeSource_GetParent(int id);
int TimeSource_GetState(int id);
// Null when missing.
const std::vector<CConfigurableTimeSource*>* TimeSource_GetChildren(int id);
bool TimeSource_Exists(int id);

// A self-destructing source under the call_later parent; not in the
// registry. -1 when creation failed.
int CallLater(double period, int units, const RValue& callback, bool loop);
void CallCancel(int id);
// Created sources and pending call_later sources (0 before TimeSources_Init).
int CountTimeSources();

// Program exit, and the end of a game: each built-in source destroys all its
// children (the game end only those of the call_later parent).
void FINALIZE_Time_Main();
void TimeSources_EndGame();

double Time_SecondsToBPM(double seconds);
double Time_BPMToSeconds(double beatsPerMinute);
