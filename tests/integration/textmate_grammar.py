#!/usr/bin/env python3
"""The generated TextMate grammar is valid JSON, and its rules scope the pieces of a
command file as an editor would: each case is a text, the scope its first piece gets,
and how much of the text that piece covers.

    textmate_grammar.py GRAMMAR
"""
import json
import re
import sys


def rules_of(grammar, rule):
    """The rules a rule stands for, with includes of the repository resolved."""
    if "include" in rule:
        return rules_of(grammar, grammar["repository"][rule["include"].lstrip("#")])
    if "match" in rule or "begin" in rule:
        return [rule]
    return [found for inner in rule["patterns"] for found in rules_of(grammar, inner)]


def first_piece(grammar, text):
    """The scope and the text of the piece that starts the text: the first rule that
    matches at its start, a begin/end rule running to the earliest end that no inner
    match covers, as editors read TextMate grammars."""
    for rule in rules_of(grammar, {"patterns": grammar["patterns"]}):
        start = re.compile(rule.get("match", rule.get("begin"))).match(text)
        if not start:
            continue
        if "match" in rule:
            return rule["name"], start.group(0)
        end = re.compile(rule["end"])
        inner = [re.compile(item["match"]) for item in rule.get("patterns", [])]
        position = start.end()
        while True:
            closing = end.search(text, position)
            covered = [found for found in (pattern.search(text, position) for pattern in inner) if found]
            earliest = min(covered, key=lambda found: found.start(), default=None)
            if earliest and (not closing or earliest.start() < closing.start()):
                position = max(earliest.end(), position + 1)
                continue
            return rule["name"], text[: closing.end() if closing else len(text)]
    return None, ""


CASES = [
    ("ENDPROC", "keyword.control.twl", "ENDPROC"),
    ("writeln(x)", "keyword.control.twl", "writeln"),
    ("ENDIFS := 1", None, ""),
    ("INTEGER;", "storage.type.twl", "INTEGER"),
    ("xor b", "keyword.operator.word.twl", "xor"),
    ("NIL", "constant.language.twl", "NIL"),
    ("copy(s, 1, 2)", "support.function.builtin.twl", "copy"),
    ("CURRENTNAMEEXT", "support.function.host.twl", "CURRENTNAMEEXT"),
    ("reset(source)", "support.function.procedure.twl", "reset"),
    ("1.5e-3 * 2", "constant.numeric.twl", "1.5e-3"),
    ("2E+4", "constant.numeric.twl", "2E+4"),
    ("'it''s' + x", "string.quoted.single.twl", "'it''s'"),
    ('"say ""hi""" + x', "string.quoted.double.twl", '"say ""hi"""'),
    ("'open to the line end", "string.quoted.single.twl", "'open to the line end"),
    ("{ IF 'x' } ENDIF", "comment.block.twl", "{ IF 'x' }"),
    (":= 1", "keyword.operator.twl", ":="),
    ("<> b", "keyword.operator.twl", "<>"),
    ("% 2", "keyword.operator.twl", "%"),
]


def main():
    with open(sys.argv[1], encoding="utf-8") as source:
        grammar = json.load(source)
    failures = []
    for text, scope, piece in CASES:
        found = first_piece(grammar, text)
        if found != (scope, piece):
            failures.append(f"{text!r}: got {found}, expected {(scope, piece)}")
    for failure in failures:
        print(failure)
    if not failures:
        print("the TextMate grammar scopes words, remarks, strings, numbers and operators")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
