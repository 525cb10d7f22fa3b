-- A small window (the particle system needs the graphics module); no audio.
function love.conf(t)
  t.identity = "particlebench"
  t.window.title = "particlebench"
  t.window.width = 320
  t.window.height = 240
  t.window.vsync = 0
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
  t.modules.physics = false
  t.modules.touch = false
  t.modules.video = false
end
