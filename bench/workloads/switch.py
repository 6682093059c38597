# A match of 20 whole-number cases and a default, 200,000 turns, tried in order: the same
# work as switch.twl.
def main():
    total = 0
    others = 0
    for i in range(200000):
        match (i * 7) % 23:
            case 0:
                total += 1
            case 1:
                total += 4
            case 2:
                total += 7
            case 3:
                total += 10
            case 4:
                total += 13
            case 5:
                total += 16
            case 6:
                total += 19
            case 7:
                total += 22
            case 8:
                total += 25
            case 9:
                total += 28
            case 10:
                total += 31
            case 11:
                total += 34
            case 12:
                total += 37
            case 13:
                total += 40
            case 14:
                total += 43
            case 15:
                total += 46
            case 16:
                total += 49
            case 17:
                total += 52
            case 18:
                total += 55
            case 19:
                total += 58
            case _:
                others += 1
    print(total, others)

main()
