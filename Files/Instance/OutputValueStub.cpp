// Replaced when global variables land: prints the value's text form.
#include "Files/Instance/OutputValueStub.h"

#include "Files/Base/Console.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/TextForm.h"

void OutputValue(tagIConsole* console, RValue* value) {
  char* start = nullptr;
  char* position = nullptr;
  int capacity = 0;
  STRING_RValue(&position, &start, &capacity, value);
  console->Output("%s", start != nullptr ? start : "");
  QJFree(start);
}
