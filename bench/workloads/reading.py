# A per-file job that reads every file of a tree: walk it with os.scandir, read each file
# line by line and go through each line character by character, counting the lines, the
# characters, the words, the digits and the longest line: the same sums as reading.twl.
#   python3 reading.py DIR
import os
import sys

def main(root):
    files = lines = characters = words = digits = longest = 0
    directories = [root]
    while directories:
        with os.scandir(directories.pop()) as entries:
            for entry in entries:
                if entry.is_dir(follow_symlinks=False):
                    directories.append(entry.path)
                    continue
                files += 1
                with open(entry.path, encoding="latin-1") as source:
                    for line in source:
                        line = line.rstrip("\n")
                        lines += 1
                        characters += len(line)
                        if len(line) > longest:
                            longest = len(line)
                        blank = True
                        for c in line:
                            if c == " ":
                                blank = True
                            else:
                                if blank:
                                    words += 1
                                    blank = False
                                if "0" <= c <= "9":
                                    digits += 1
    print("files", files, "lines", lines, "characters", characters)
    print("words", words, "digits", digits, "longest", longest)

main(sys.argv[1])
