-- The same three sorts with lua5.1's table.sort on the same data.
local function load(name, convert)
  local t = {}
  for line in io.lines(name) do t[#t + 1] = convert(line) end
  return t
end

local function timed(label, t, cmp)
  local start = os.clock()
  table.sort(t, cmp)
  print(label, math.floor((os.clock() - start) * 1000 + 0.5))
end

local n = load('numbers.txt', tonumber)
local w = load('words.txt', function(s) return s end)
local c = {}
for i = 1, #n do c[i] = n[i] end
timed('numbers', n)
timed('strings', w)
timed('function', c, function(a, b) return a > b end)
print('check', n[1], n[#n], w[1], w[#w], c[1], c[#c])
