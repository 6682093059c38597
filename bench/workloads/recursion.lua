-- Deep recursion with many small calls: ack(2, 300), then 40 descents of 5,000 calls
-- each: the same work as recursion.twl.
local function ack(m, n)
  if m == 0 then return n + 1 end
  if n == 0 then return ack(m - 1, 1) end
  return ack(m - 1, ack(m, n - 1))
end

local function descent(n)
  if n == 0 then return 0 end
  return descent(n - 1) + n % 7
end

print(ack(2, 300))
local total = 0
for turn = 1, 40 do
  total = total + descent(5000 - turn)
end
print(total)
