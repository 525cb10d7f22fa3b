// The wallpaper built-ins ("wallpaper_set_config",
// "wallpaper_set_subscriptions") and the getters of "wallpaper_config" and
// "wallpaper_subscription_data".
#pragma once

class CInstance;
struct RValue;

void F_WallpaperSetConfig(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                          RValue* arguments);
void F_WallpaperSetSubscriptions(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                                 RValue* arguments);
// No value (false) before the first definition or subscriptions.
bool GV_WallpaperConfig(CInstance* self, int arrayIndex, RValue* value);
bool GV_WallpaperSubscriptionData(CInstance* self, int arrayIndex, RValue* value);

namespace Wallpaper {
// Registers the built-ins, gives the two built-in variables their getters
// and keeps the stored settings alive through collections.
void InitWallpaperFunctions();
}  // namespace Wallpaper
