// The platform group's registration: the interaction names (dialogs, high
// scores, keyboard and mouse), the platform-service names with every name
// other platforms provide (answering fixed values here, so a game calling
// them still runs), the Windows tile names, the group's built-in variables,
// and the service companions start-up and the step call.
#pragma once

// The "Interaction.." entry; takes the dialog caption from the game's
// displayed name.
void InitInteractionFunctions();
// The "Quja.." entry, then the Windows 8 and UWP names.
void InitQujaFunctions();
void InitMetroFunctions();
// The 22 gesture setting built-ins, setters then getters.
void AddGestureFunctions();
