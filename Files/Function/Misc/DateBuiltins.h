// The date built-ins: create, check, take apart, shift, compare, measure and
// print date values (Files/Support/DateTime.h), and the time-zone switch.
#pragma once

// Registers date_current_datetime ... date_get_timezone in their order.
void AddDateFunctions();
