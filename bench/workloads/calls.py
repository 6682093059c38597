# Routines calling routines with string parameters: the same work as calls.twl, with
# slices where the command file has copy.
def blanks(n):
    return "          "[:n]

def framed(s, n):
    return blanks(n) + s + blanks(n)

def trimmed(s):
    while s[:1] == " ":
        s = s[1:]
    while s[-1:] == " ":
        s = s[:-1]
    return s

def joined(line, piece):
    if line == "":
        return piece
    return line + "/" + piece

def main():
    alpha = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    line = ""
    total = 0
    lines = 0
    for i in range(100000):
        start = i % 26
        piece = trimmed(framed(alpha[start:start + i % 7 + 1], i % 4))
        total += len(piece)
        line = joined(line, piece)
        if len(line) > 200:
            lines += 1
            line = ""
    print(total, lines, len(line))

main()
