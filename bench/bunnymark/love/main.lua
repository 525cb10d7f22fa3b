-- The bunnymark, the same work as the runner's (tools/bunnymark):
--   love bench/bunnymark/love N [measured frames]
-- N bunnies from a fixed seed, x in [0, 1248), y in [0, 688), vx and vy in
-- [-5, 5); each frame every bunny moves, falls and bounces by the rule below
-- and is drawn at (x, y). 30 frames pass, then each of the next frames is
-- timed from one frame's start to the next; the median and the 90th
-- percentile (nearest rank) are printed as
--   bunnies=N median_frame_ms=... p90_ms=...
-- The loop is love.run's own without its 1 ms sleep: the runner's frame loop
-- does not sleep either.

local SEED = 20240601
local SIZE = 32
local MAX_X, MAX_Y = 1280 - SIZE, 720 - SIZE
local MAX_SPEED, GRAVITY, BOUNCE = 5, 0.75, 0.85
local SKIPPED = 30

-- The runner's sprite: a face on a light square with a dark border.
local function bunnyImage()
  local data = love.image.newImageData(SIZE, SIZE)
  local function fill(x, y, w, h, colour)
    local r, g, b = bit.rshift(colour, 16) / 255, bit.band(bit.rshift(colour, 8), 255) / 255, bit.band(colour, 255) / 255
    for py = y, y + h - 1 do
      for px = x, x + w - 1 do data:setPixel(px, py, r, g, b, 1) end
    end
  end
  fill(0, 0, SIZE, SIZE, 0x303030)
  fill(2, 2, SIZE - 4, SIZE - 4, 0xE8E8E8)
  fill(9, 10, 4, 4, 0x202020)
  fill(19, 10, 4, 4, 0x202020)
  fill(14, 18, 4, 4, 0xF07090)
  local image = love.graphics.newImage(data)
  -- The runner's game draws without interpolation (its window options leave
  -- it off): the same sampling here, so both shade the same work.
  image:setFilter("nearest", "nearest")
  return image
end

-- perf's control fifo when bench/bunnymark/compare profiles the run (its
-- recording starts paused): sampling covers the measured frames only, as the
-- runner's does.
local control = os.getenv("BUNNYMARK_PERF_CONTROL")
control = control and control ~= "" and io.open(control, "w") or nil
local function tellProfiler(command)
  if control then
    control:write(command, "\n")
    control:flush()
  end
end

local function report(count, times)
  table.sort(times)
  local n = #times
  local median = n % 2 == 1 and times[(n + 1) / 2] or (times[n / 2] + times[n / 2 + 1]) / 2
  local p90 = times[math.max(math.ceil(0.9 * n), 1)]
  print(string.format("bunnies=%d median_frame_ms=%.3f p90_ms=%.3f", count, median, p90))
  io.stdout:flush()
end

function love.run()
  local args = love.arg.parseGameArguments(arg)
  local count = tonumber(args[1]) or 1000
  local measured = math.max(tonumber(args[2]) or 300, 1)
  local image = bunnyImage()
  local random = love.math.newRandomGenerator(SEED)
  local function range(low, high) return low + random:random() * (high - low) end
  local bunnies = {}
  for i = 1, count do
    bunnies[i] = {x = range(0, MAX_X), y = range(0, MAX_Y), vx = range(-MAX_SPEED, MAX_SPEED),
                  vy = range(-MAX_SPEED, MAX_SPEED)}
  end

  local times, frame, last = {}, 0, 0
  return function()
    love.event.pump()
    for name in love.event.poll() do
      if name == "quit" then return 0 end
    end
    local now = love.timer.getTime()
    if frame == SKIPPED then tellProfiler("enable") end  -- the first measured frame starts now
    if frame > SKIPPED then
      times[#times + 1] = (now - last) * 1000
      if #times == measured then
        tellProfiler("disable")
        report(count, times)
        return 0
      end
    end
    last = now
    frame = frame + 1

    for i = 1, count do
      local b = bunnies[i]
      b.x = b.x + b.vx
      b.y = b.y + b.vy
      b.vy = b.vy + GRAVITY
      if b.x < 0 then
        b.x = 0
        b.vx = -b.vx
      elseif b.x > MAX_X then
        b.x = MAX_X
        b.vx = -b.vx
      end
      if b.y > MAX_Y then
        b.y = MAX_Y
        b.vy = -b.vy * BOUNCE
      elseif b.y < 0 then
        b.y = 0
        b.vy = 0
      end
    end

    love.graphics.origin()
    love.graphics.clear(0x18 / 255, 0x28 / 255, 0x40 / 255)
    for i = 1, count do
      local b = bunnies[i]
      love.graphics.draw(image, b.x, b.y)
    end
    love.graphics.present()
  end
end
