# A state machine over the characters of a line of program text: the same work as
# machine.twl, with match on the character, on the state's name and on the class.
def main():
    line = "count := width * 12 + area(left, 7) { half done } - 3; x2 := x2 / 16 {end}  "
    state = "blank"
    words = numbers = operators = remarks = remarked = 0
    for _ in range(3000):
        for c in line:
            # The class: 1 letter, 2 digit, 3 blank, 4 and 5 the braces of a remark, 6 other
            match c:
                case " ":
                    kind = 3
                case "{":
                    kind = 4
                case "}":
                    kind = 5
                case _:
                    if "a" <= c <= "z":
                        kind = 1
                    elif "0" <= c <= "9":
                        kind = 2
                    else:
                        kind = 6
            match state:
                case "blank":
                    match kind:
                        case 1:
                            state = "word"
                            words += 1
                        case 2:
                            state = "number"
                            numbers += 1
                        case 3:
                            pass
                        case 4:
                            state = "remark"
                            remarks += 1
                        case _:
                            state = "operator"
                            operators += 1
                case "word":
                    match kind:
                        case 1:
                            pass
                        case 2:
                            pass
                        case 3:
                            state = "blank"
                        case 4:
                            state = "remark"
                            remarks += 1
                        case _:
                            state = "operator"
                            operators += 1
                case "number":
                    match kind:
                        case 2:
                            pass
                        case 1:
                            state = "word"
                            words += 1
                        case 3:
                            state = "blank"
                        case 4:
                            state = "remark"
                            remarks += 1
                        case _:
                            state = "operator"
                            operators += 1
                case "operator":
                    match kind:
                        case 6:
                            pass
                        case 1:
                            state = "word"
                            words += 1
                        case 2:
                            state = "number"
                            numbers += 1
                        case 3:
                            state = "blank"
                        case 4:
                            state = "remark"
                            remarks += 1
                        case _:
                            operators += 1
                case "remark":
                    match kind:
                        case 5:
                            state = "blank"
                        case _:
                            remarked += 1
    print(words, numbers, operators, remarks, remarked, state)

main()
