// Display names of events, used in error reports and by the debugger.
// Every function answers a text in a shared buffer that the next call to the
// same function overwrites, or a constant text.
#pragma once

const char* Get_Event_Name(int type, int subtype);
const char* KeyToStr(int code);
const char* MouseToStr(int number);
const char* OtherToStr(int number);
const char* WebToStr(int number);
const char* StepToStr(int number);
