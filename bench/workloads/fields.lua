-- A line split into its fields with string.find and string.sub in a while loop, the
-- numbers read with tonumber and summed: the same work as fields.twl (100,000 fields).
local find, sub = string.find, string.sub
local record = "alpha,12,bravo,345,charlie,6789,delta,0,echo,42,foxtrot,31415,"
record = record .. "golf,27,hotel,1828,india,99,juliett,100000"
local fields, letters, total = 0, 0, 0
for _ = 1, 5000 do
  local rest = record
  while rest ~= "" do
    local field
    local p = find(rest, ",", 1, true)
    if p == nil then
      field = rest
      rest = ""
    else
      field = sub(rest, 1, p - 1)
      rest = sub(rest, p + 1)
    end
    fields = fields + 1
    if fields % 2 == 0 then
      total = total + tonumber(field)
    else
      letters = letters + #field
    end
  end
end
print(fields .. " " .. letters .. " " .. total)
