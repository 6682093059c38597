-- A per-file job that reads every file of a tree: the same sums as reading.twl. Lua has
-- no directory listing of its own, so the paths come from find; each file is read line
-- by line and each line gone through character by character.
--   lua5.4 reading.lua DIR
local files, lines, characters, words, digits, longest = 0, 0, 0, 0, 0, 0
local sub = string.sub
local list = io.popen("find '" .. arg[1] .. "' -type f")
for path in list:lines() do
  files = files + 1
  for line in io.lines(path) do
    lines = lines + 1
    characters = characters + #line
    if #line > longest then longest = #line end
    local blank = true
    for i = 1, #line do
      local c = sub(line, i, i)
      if c == " " then
        blank = true
      else
        if blank then
          words = words + 1
          blank = false
        end
        if c >= "0" and c <= "9" then digits = digits + 1 end
      end
    end
  end
end
list:close()
print("files " .. files .. " lines " .. lines .. " characters " .. characters)
print("words " .. words .. " digits " .. digits .. " longest " .. longest)
