// The platform's part of os_get_info: a new ds_map with the OpenGL vendor,
// renderer and version strings (empty before a GL context exists), to which
// os_get_info adds its own keys.
#pragma once

// The new map's index.
int Os_Get_Info();
