-- Routines calling routines with string parameters: the same work as calls.twl, with
-- string.sub where the command file has copy.
local sub = string.sub

local function blanks(n)
  return sub("          ", 1, n)
end

local function framed(s, n)
  return blanks(n) .. s .. blanks(n)
end

local function trimmed(s)
  while sub(s, 1, 1) == " " do
    s = sub(s, 2)
  end
  while sub(s, -1) == " " do
    s = sub(s, 1, -2)
  end
  return s
end

local function joined(line, piece)
  if line == "" then return piece end
  return line .. "/" .. piece
end

local alpha = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
local line = ""
local total, lines = 0, 0
for i = 0, 99999 do
  local start = i % 26 + 1
  local piece = trimmed(framed(sub(alpha, start, start + i % 7), i % 4))
  total = total + #piece
  line = joined(line, piece)
  if #line > 200 then
    lines = lines + 1
    line = ""
  end
end
print(total .. " " .. lines .. " " .. #line)
