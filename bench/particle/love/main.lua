-- LÖVE's ParticleSystem:update on the runner's bench configuration
-- (bench/particle/ParticleUpdateBench.cpp, particle_update/runner):
--   love bench/particle/love [count] [measured updates]
-- A stream of count / 50 particles an update, each living 50 updates of
-- 1/60 s, from a 100 x 100 area, speed 1..2 pixels an update in any
-- direction, gravity 0.1 pixels an update squared, tangential and radial
-- accelerations standing in for the wiggles, sizes shrinking, three colours
-- with alphas 1, 0.5, 0. After 100 warm-up updates the measured ones are
-- timed together and the time divided by the particles they updated:
--   particles=N ns_per_particle_step=...

local STEP = 1 / 60
local LIFE = 50
local WARM_UP = 2 * LIFE

function love.run()
  local args = love.arg.parseGameArguments(arg)
  local count = tonumber(args[1]) or 100000
  local measured = math.max(tonumber(args[2]) or 300, 1)
  local pixel = love.image.newImageData(1, 1)
  pixel:setPixel(0, 0, 1, 1, 1, 1)
  local ps = love.graphics.newParticleSystem(love.graphics.newImage(pixel), count + count / LIFE)
  ps:setParticleLifetime(LIFE * STEP)
  ps:setEmissionRate(count / LIFE / STEP)
  ps:setEmissionArea("uniform", 50, 50)
  ps:setSpeed(1 / STEP, 2 / STEP)
  ps:setDirection(0)
  ps:setSpread(2 * math.pi)
  local gravity = 0.1 / (STEP * STEP)
  ps:setLinearAcceleration(0, gravity, 0, gravity)
  ps:setTangentialAcceleration(-5 / STEP, 5 / STEP)
  ps:setRadialAcceleration(-0.2 / STEP, 0.2 / STEP)
  ps:setSizes(1.5, 1)
  ps:setSizeVariation(1)
  ps:setColors(1, 0, 0, 1, 0, 1, 0, 0.5, 0, 0, 1, 0)
  ps:start()
  for _ = 1, WARM_UP do ps:update(STEP) end

  local particles = 0
  local start = love.timer.getTime()
  for _ = 1, measured do
    particles = particles + ps:getCount()
    ps:update(STEP)
  end
  local elapsed = love.timer.getTime() - start
  print(string.format("particles=%d ns_per_particle_step=%.3f", ps:getCount(), elapsed * 1e9 / particles))
  io.stdout:flush()
  return function() return 0 end
end
