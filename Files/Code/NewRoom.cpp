/*
 * Defines the pending room change, which starts as none requested.
 */
#include "Files/Code/NewRoom.h"

int New_Room = ROOM_CHANGE_NONE;
