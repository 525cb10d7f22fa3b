// The in-window message box in the game window: painted with the runner's
// own drawing functions, its frames taking the window's input events and
// showing one drawing pass each.
#pragma once

class ShellGLView;

// Installs the frame of InWindowMessage.h over the view; the view outlives
// every box.
void MessageBox_InstallWindowFrame(ShellGLView* view);
