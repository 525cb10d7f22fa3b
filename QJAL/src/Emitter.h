// The part of an emitter the mixer routes: the bus its voices play on.
#pragma once

class AudioBus;

class CEmitter {
 public:
  AudioBus* GetBus() const { return m_bus; }
  // Routes the emitter, and with it its voices, to the bus.
  void SetBus(AudioBus* bus);

 private:
  AudioBus* m_bus = nullptr;
};
