-- Loops over locals: the Collatz sequences of 1 to 10,000, the same work as locals.twl.
local function collatz(last)
  local steps, longest, longestStart = 0, 0, 0
  for n = 1, last do
    local x = n
    local count = 0
    while x ~= 1 do
      if x % 2 == 0 then x = x // 2 else x = 3 * x + 1 end
      count = count + 1
    end
    steps = steps + count
    if count > longest then
      longest = count
      longestStart = n
    end
  end
  print(steps .. " " .. longestStart .. " " .. longest)
end

collatz(10000)
