/*
 * Keeps its own copy of the hooks, so the caller's struct need not outlive the call.
 */
#include "Files/Room/RoomSeams.h"

namespace {
RoomSeams g_roomSeams;
}

void Room_SetSeams(const RoomSeams* seams) { g_roomSeams = seams != nullptr ? *seams : RoomSeams(); }
const RoomSeams& Room_Seams() { return g_roomSeams; }
