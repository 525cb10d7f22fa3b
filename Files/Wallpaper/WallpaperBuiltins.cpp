/*
 * Connects the script names of the wallpaper feature to the functions that do the work. The two
 * built-ins set their result to undefined and pass on their first argument; the two getters answer
 * whatever the stored settings hold at that moment.
 */
#include "Files/Wallpaper/WallpaperBuiltins.h"

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RValue.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Wallpaper/WallpaperConfig.h"

void F_WallpaperSetConfig(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
  // A call without arguments passes on undefined, which is no array, so WallpaperSetConfig reports
  // it like any other wrong argument.
  RValue missing;
  RValue_SetUndefined(&missing);
  Wallpaper::WallpaperSetConfig(argumentCount >= 1 ? arguments[0] : missing);
}

void F_WallpaperSetSubscriptions(RValue& result, CInstance*, CInstance*, int argumentCount,
                                 RValue* arguments) {
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
  RValue missing;
  RValue_SetUndefined(&missing);
  Wallpaper::WallpaperSetSubscriptions(argumentCount >= 1 ? arguments[0] : missing);
}

bool GV_WallpaperConfig(CInstance*, int, RValue* value) { return Wallpaper::GetConfigValues(value); }

bool GV_WallpaperSubscriptionData(CInstance*, int, RValue* value) {
  return Wallpaper::GetSubscriptionData(value);
}

void Wallpaper::InitWallpaperFunctions() {
  Function_Add("wallpaper_set_config", F_WallpaperSetConfig, 1, true);
  Function_Add("wallpaper_set_subscriptions", F_WallpaperSetSubscriptions, 1, true);
  Variable_BuiltIn_Replace("wallpaper_config", GV_WallpaperConfig, nullptr);
  Variable_BuiltIn_Replace("wallpaper_subscription_data", GV_WallpaperSubscriptionData, nullptr);
  Config_InstallRoots();
}
