-- A state machine over the characters of a line of program text: the same work as
-- machine.twl, with if-chains on the character, on the state's name and on the class.
local line = "count := width * 12 + area(left, 7) { half done } - 3; x2 := x2 / 16 {end}  "
local state = "blank"
local words, numbers, operators, remarks, remarked = 0, 0, 0, 0, 0
local sub = string.sub
for _ = 1, 3000 do
  for i = 1, #line do
    local c = sub(line, i, i)
    -- The class: 1 letter, 2 digit, 3 blank, 4 and 5 the braces of a remark, 6 other
    local kind
    if c == " " then kind = 3
    elseif c == "{" then kind = 4
    elseif c == "}" then kind = 5
    elseif c >= "a" and c <= "z" then kind = 1
    elseif c >= "0" and c <= "9" then kind = 2
    else kind = 6 end
    if state == "blank" then
      if kind == 1 then state = "word"; words = words + 1
      elseif kind == 2 then state = "number"; numbers = numbers + 1
      elseif kind == 3 then
      elseif kind == 4 then state = "remark"; remarks = remarks + 1
      else state = "operator"; operators = operators + 1 end
    elseif state == "word" then
      if kind == 1 then
      elseif kind == 2 then
      elseif kind == 3 then state = "blank"
      elseif kind == 4 then state = "remark"; remarks = remarks + 1
      else state = "operator"; operators = operators + 1 end
    elseif state == "number" then
      if kind == 2 then
      elseif kind == 1 then state = "word"; words = words + 1
      elseif kind == 3 then state = "blank"
      elseif kind == 4 then state = "remark"; remarks = remarks + 1
      else state = "operator"; operators = operators + 1 end
    elseif state == "operator" then
      if kind == 6 then
      elseif kind == 1 then state = "word"; words = words + 1
      elseif kind == 2 then state = "number"; numbers = numbers + 1
      elseif kind == 3 then state = "blank"
      elseif kind == 4 then state = "remark"; remarks = remarks + 1
      else operators = operators + 1 end
    elseif state == "remark" then
      if kind == 5 then state = "blank"
      else remarked = remarked + 1 end
    end
  end
end
print(words .. " " .. numbers .. " " .. operators .. " " .. remarks .. " " .. remarked .. " " .. state)
