#!/usr/bin/python3
"""Reads a recorded HTTP request and prints what Python's email package
recovers of its multipart body, one line each:

    length <Content-Length> <bytes after the head>
    part <name> <filename or -> <content type or -> <payload in hex>
"""
import email.parser
import email.policy
import sys

data = open(sys.argv[1], "rb").read()
head, _, body = data.partition(b"\r\n\r\n")
fields = {}
for line in head.split(b"\r\n")[1:]:
    name, _, value = line.partition(b":")
    fields[name.strip().lower().decode()] = value.strip().decode("latin-1")
print("length", fields.get("content-length"), len(body))
message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
    b"Content-Type: " + fields["content-type"].encode("latin-1") + b"\r\n\r\n" + body)
for part in message.iter_parts():
    disposition = part.get("Content-Disposition")
    name = part.get_param("name", header="content-disposition")
    filename = part.get_param("filename", header="content-disposition")
    ctype = part.get("Content-Type")
    payload = part.get_payload(decode=True)
    print("part", name, filename or "-", ctype or "-", payload.hex())
