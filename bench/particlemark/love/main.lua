-- The particle benchmark, the same work as the runner's (tools/bunnymark's
-- particlemark):
--   love bench/particlemark/love N [measured frames] [shape.png]
-- One ParticleSystem of N particles of the runner's 64 x 64 disc shape
-- (make_particlemark writes it as shape.png), drawn at a quarter of its
-- size, emitted at once evenly over the 1280 x 720 window, living longer
-- than the run and drifting 0.1 to 0.2 pixels a frame in any direction.
-- Each frame the system is updated by one step and drawn. 30 frames pass,
-- then each of the next frames is timed from one frame's start to the next;
-- the median and the 90th percentile (nearest rank) are printed as
--   particles=N median_frame_ms=... p90_ms=...
-- The loop is love.run's own without its 1 ms sleep, as the bunnymark's.

local WIDTH, HEIGHT = 1280, 720
local SCALE = 0.25
local STEP = 1 / 60
local MIN_SPEED, MAX_SPEED = 0.1 / STEP, 0.2 / STEP
local LIFE = 1e6
local SKIPPED = 30

local function report(count, times)
  table.sort(times)
  local n = #times
  local median = n % 2 == 1 and times[(n + 1) / 2] or (times[n / 2] + times[n / 2 + 1]) / 2
  local p90 = times[math.max(math.ceil(0.9 * n), 1)]
  print(string.format("particles=%d median_frame_ms=%.3f p90_ms=%.3f", count, median, p90))
  io.stdout:flush()
end

local function shapeImage(path)
  local file = assert(io.open(path, "rb"), "cannot open the shape " .. path)
  local bytes = file:read("*a")
  file:close()
  local image = love.graphics.newImage(love.image.newImageData(love.filesystem.newFileData(bytes, "shape.png")))
  -- The runner samples particle shapes without interpolation by default.
  image:setFilter("nearest", "nearest")
  return image
end

function love.run()
  local args = love.arg.parseGameArguments(arg)
  local count = tonumber(args[1]) or 100000
  local measured = math.max(tonumber(args[2]) or 300, 1)
  local system = love.graphics.newParticleSystem(shapeImage(args[3] or "shape.png"), count)
  system:setParticleLifetime(LIFE, LIFE)
  system:setSizes(SCALE)
  system:setSpeed(MIN_SPEED, MAX_SPEED)
  system:setDirection(0)
  system:setSpread(2 * math.pi)
  system:setPosition(WIDTH / 2, HEIGHT / 2)
  system:setEmissionArea("uniform", WIDTH / 2, HEIGHT / 2)
  system:emit(count)

  local times, frame, last = {}, 0, 0
  return function()
    love.event.pump()
    for name in love.event.poll() do
      if name == "quit" then return 0 end
    end
    local now = love.timer.getTime()
    if frame > SKIPPED then
      times[#times + 1] = (now - last) * 1000
      if #times == measured then
        report(count, times)
        return 0
      end
    end
    last = now
    frame = frame + 1

    system:update(STEP)
    love.graphics.origin()
    love.graphics.clear(0x18 / 255, 0x28 / 255, 0x40 / 255)
    love.graphics.draw(system, 0, 0)
    love.graphics.present()
  end
end
