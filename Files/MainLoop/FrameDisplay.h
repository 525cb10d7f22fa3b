// What the frame loop asks of the display: its refresh rate and the swap
// interval the next buffer swap should wait for. The platform installs its
// own (SDL2); the null display reports 60 Hz and ignores the interval.
#pragma once

class IFrameDisplay {
 public:
  virtual ~IFrameDisplay() = default;
  // Hz; 0 or less when the display does not say (the last known rate stays).
  virtual float RefreshRate() = 0;
  // Vertical blanks the next swap waits for.
  virtual void SetSwapInterval(int blanks) = 0;
};

IFrameDisplay* FrameDisplay_Get();              // never null
void FrameDisplay_Set(IFrameDisplay* display);  // null: back to the null display
