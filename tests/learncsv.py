#!/usr/bin/env python3
"""Reads the Lernstand's CSV export as a spreadsheet would: checks the byte-order mark, parses it
with Python's csv module (';' between fields) and writes it out again as RFC 4180 says (CRLF line
ends, quotes only where needed), which must give the very same bytes. Prints the rows as JSON.
    learncsv.py FILE"""
import csv
import io
import json
import sys

data = open(sys.argv[1], "rb").read()
bom = b"\xef\xbb\xbf"
if not data.startswith(bom):
    sys.exit("no UTF-8 byte-order mark")
text = data[len(bom):].decode("utf-8")
rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=";", strict=True))
again = io.StringIO(newline="")
csv.writer(again, delimiter=";", lineterminator="\r\n", quoting=csv.QUOTE_MINIMAL).writerows(rows)
if again.getvalue() != text:
    sys.exit("not the CSV that Python writes of the same rows:\n%r\n%r" % (text, again.getvalue()))
json.dump(rows, sys.stdout, ensure_ascii=False)
