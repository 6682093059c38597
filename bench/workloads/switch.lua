-- A chain of 20 whole-number tests and an else, 200,000 turns, tried in order (Lua has
-- no switch): the same work as switch.twl.
local total, others = 0, 0
for i = 0, 199999 do
  local k = (i * 7) % 23
  if k == 0 then total = total + 1
  elseif k == 1 then total = total + 4
  elseif k == 2 then total = total + 7
  elseif k == 3 then total = total + 10
  elseif k == 4 then total = total + 13
  elseif k == 5 then total = total + 16
  elseif k == 6 then total = total + 19
  elseif k == 7 then total = total + 22
  elseif k == 8 then total = total + 25
  elseif k == 9 then total = total + 28
  elseif k == 10 then total = total + 31
  elseif k == 11 then total = total + 34
  elseif k == 12 then total = total + 37
  elseif k == 13 then total = total + 40
  elseif k == 14 then total = total + 43
  elseif k == 15 then total = total + 46
  elseif k == 16 then total = total + 49
  elseif k == 17 then total = total + 52
  elseif k == 18 then total = total + 55
  elseif k == 19 then total = total + 58
  else others = others + 1
  end
end
print(total .. " " .. others)
