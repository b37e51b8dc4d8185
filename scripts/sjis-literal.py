#!/usr/bin/env python3
"""Prints a UTF-8 text as a C string literal of its Shift-JIS (CP932) bytes.

The engine compares and writes Shift-JIS bytes, so its Japanese literals are
written as byte escapes; this keeps them exact.  Usage: sjis-literal.py TEXT...
"""
import sys


def literal(text: str) -> str:
    out = []
    prev_hex = False
    for b in text.encode("cp932"):
        c = chr(b)
        if b == 0x0A:
            out.append("\\n")
            prev_hex = False
        elif 0x20 <= b < 0x7F and c not in '"\\':
            if prev_hex and c in "0123456789abcdefABCDEF":
                out.append('" "')  # end the escape before a hex digit
            out.append(c)
            prev_hex = False
        else:
            out.append("\\x%02X" % b)
            prev_hex = True
    return '"' + "".join(out) + '"'


if __name__ == "__main__":
    for arg in sys.argv[1:]:
        print(f"{literal(arg)}  // {arg!r}")
