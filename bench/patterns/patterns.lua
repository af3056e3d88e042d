-- The same operations with lua5.1's string.gmatch, find and gsub:
-- lua5.1 patterns.lua TEXT OP CASE
local patterns = {"%a+", "%d+", "(%w+)=(%w+)", "%s+", "[aeiou]", "%f[%w]%w+", "needle", '"[^"]*"'}
local f = assert(io.open(arg[1], "rb"))
local text = f:read("*a")
f:close()
local op, p = arg[2], patterns[tonumber(arg[3]) + 1]
local n = 0
if op == "gmatch" then
  for a in string.gmatch(text, p) do n = n + 1 end
elseif op == "find" then
  local init, len = 1, #text
  while init <= len + 1 do
    local s, e = string.find(text, p, init)
    if not s then break end
    n = n + 1
    if e >= s then init = e + 1 else init = s + 1 end
  end
elseif op == "gsub" then
  local r, k = string.gsub(text, p, "<%0>")
  n = k + #r
end
print(n)
