// The handler of platform-group names whose modules are not built yet (the
// video built-ins): it raises "<name> is not available yet" with the name it
// was called by. The registration binds those names to
// it; the module that builds a handler puts it in the registration's table in
// place of this one, and this file goes with the last of them.
#pragma once

struct RValue;
class CInstance;

void F_PlatformNotAvailableYet(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                               RValue* arguments);
