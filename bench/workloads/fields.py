# A line split into its fields with find and slices in a while loop, the numbers read with
# int and summed: the same work as fields.twl (100,000 fields).
def main():
    record = "alpha,12,bravo,345,charlie,6789,delta,0,echo,42,foxtrot,31415,"
    record += "golf,27,hotel,1828,india,99,juliett,100000"
    fields = 0
    letters = 0
    total = 0
    for _ in range(5000):
        rest = record
        while rest != "":
            p = rest.find(",")
            if p < 0:
                field = rest
                rest = ""
            else:
                field = rest[:p]
                rest = rest[p + 1:]
            fields += 1
            if fields % 2 == 0:
                total += int(field)
            else:
                letters += len(field)
    print(fields, letters, total)

main()
