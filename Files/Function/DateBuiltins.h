// The date built-ins: create, check, take apart, shift, compare, measure and
// print date values (Files/Support/DateTime.h), and the time-zone switch.
#pragma once

// Registers date_current_datetime ... date_get_timezone in their order.
void AddDateFunctions();
// The date names from the "Misc.." group entry while the miscellaneous
// registration is not built.
void InitDateFunctions();
