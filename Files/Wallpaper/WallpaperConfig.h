// What a wallpaper game declares and reads: its settings (a definition of
// named entries and sections, the values object built from it, which the
// host may replace or reset) and the data feeds it subscribes to (with the
// feed data object the host fills). Settings changes run "other" event 79 of
// every active instance, feed data changes event 81. Errors of calls from
// game code are script errors; the same errors caused by the host are
// console lines, so a peer can never stop the game.
#pragma once

#include "Files/Code/RValue.h"

namespace Wallpaper {

constexpr int kConfigChangedEvent = 79;
constexpr int kSubscriptionDataEvent = 81;
// Sections nested deeper than this are refused (a section holding itself
// would otherwise recurse without end).
constexpr int kMaxSectionDepth = 64;

enum class ErrorSink { Script, Console };

// "wallpaper_set_config": builds the values from the definition array,
// stores them and the texts the host gets, runs event 79 and, in the
// wallpaper mode, sends definition and values. A failed definition keeps
// everything as it was.
void WallpaperSetConfig(const RValue& definition);
// "wallpaper_set_subscriptions": in the wallpaper mode only, stores the feed
// names (strings), starts an empty feed data object and sends the list.
void WallpaperSetSubscriptions(const RValue& names);

// Replaces the values object (a struct) and runs event 79; nothing before
// the first definition.
void WallpaperUpdateConfig(const RValue& values, ErrorSink sink);
void WallpaperUpdateConfig(const char* json, ErrorSink sink);
// Back to the values the last definition built; sends them in the mode.
void WallpaperResetConfig(ErrorSink sink);
// Replaces the feed data object (a struct) and runs event 81; nothing
// before the first subscriptions.
void WallpaperUpdateSubscriptionData(const RValue& data, ErrorSink sink);
void WallpaperUpdateSubscriptionData(const char* json, ErrorSink sink);

// In the wallpaper mode, each stored message that exists goes to the link.
void WallpaperSendCurrentConfigDefinition();
void WallpaperSendCurrentConfig();
void WallpaperSendCurrentSubscriptions();

// The values object and the feed data object; false (value left as it is)
// while there is none.
bool GetConfigValues(RValue* value);
bool GetSubscriptionData(RValue* value);

// Keeps the stored structs alive through collections (start-up, once).
void Config_InstallRoots();
// Forgets every setting, subscription and stored text.
void Config_Reset();

}  // namespace Wallpaper

// Entry points for a host embedding the runner: the same updates as the
// link's messages, with script errors.
extern "C" {
void wallpaper_update_config(const char* json);
void wallpaper_reset_config();
void wallpaper_update_subscription_data(const char* json);
}
