# Deep recursion with many small calls: ack(2, 300), then 40 descents of 5,000 calls
# each: the same work as recursion.twl. The descents need a recursion limit above
# the default 1,000.
import sys

def ack(m, n):
    if m == 0:
        return n + 1
    if n == 0:
        return ack(m - 1, 1)
    return ack(m - 1, ack(m, n - 1))

def descent(n):
    if n == 0:
        return 0
    return descent(n - 1) + n % 7

def main():
    print(ack(2, 300))
    total = 0
    for turn in range(1, 41):
        total += descent(5000 - turn)
    print(total)

sys.setrecursionlimit(10000)
main()
