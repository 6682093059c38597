# Loops over the locals of a function: the Collatz sequences of 1 to 10,000, the same
# work as locals.twl.
def collatz(last):
    steps = longest = longest_start = 0
    for n in range(1, last + 1):
        x = n
        count = 0
        while x != 1:
            if x % 2 == 0:
                x = x // 2
            else:
                x = 3 * x + 1
            count += 1
        steps += count
        if count > longest:
            longest = count
            longest_start = n
    print(steps, longest_start, longest)

collatz(10000)
