# The everyday pass over a tree: walk it with os.scandir, stat each file, and sum the count
# and the bytes of each extension, count the files above 50,000 bytes and keep the largest
# (the first by name among equals): the same sums as files.twl, printed the same way.
#   python3 files.py DIR
import os
import sys

EXTENSIONS = ("txt", "c", "h", "log", "dat", "md", "gz")

def extension(name):
    # The part after the last dot; a leading dot starts no extension.
    dot = name.rfind(".")
    return name[dot + 1:] if dot > 0 else ""

def main(root):
    sums = {ext: [0, 0] for ext in EXTENSIONS}
    other = [0, 0]
    files = bytes_ = large = 0
    largest, largest_name = -1, ""
    directories = [root]
    while directories:
        with os.scandir(directories.pop()) as entries:
            for entry in entries:
                if entry.is_dir(follow_symlinks=False):
                    directories.append(entry.path)
                    continue
                name = entry.name
                size = entry.stat(follow_symlinks=False).st_size
                files += 1
                bytes_ += size
                counted = sums.get(extension(name), other)
                counted[0] += 1
                counted[1] += size
                if size > 50000:
                    large += 1
                if size > largest or size == largest and name < largest_name:
                    largest, largest_name = size, name
    for ext in EXTENSIONS:
        print(ext, sums[ext][0], sums[ext][1])
    print("other", other[0], other[1])
    print("files", files, "bytes", bytes_, "large", large)
    print("largest", largest_name, largest)

main(sys.argv[1])
