#!/usr/bin/python3
"""Network peers of the end-to-end tests.

    peer.py MODE OUTDIR [SCENARIO.json]

Every peer binds 127.0.0.1 on port 0, writes its port to OUTDIR/port (made
whole by a rename), records what it receives in OUTDIR, serves a bounded
number of connections and exits by itself at the latest after the scenario's
"limit" seconds (default 10). Texts in a scenario are byte strings written as
Latin-1 JSON strings.
"""
import json
import os
import socket
import struct
import sys
import time


def b(text):
    return text.encode("latin-1")


class Peer:
    def __init__(self, outdir, scenario):
        self.outdir = outdir
        self.scenario = scenario
        self.deadline = time.monotonic() + scenario.get("limit", 10)

    def left(self):
        return max(self.deadline - time.monotonic(), 0.01)

    def path(self, name):
        return os.path.join(self.outdir, name)

    def save(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def tell_port(self, port):
        with open(self.path("port.tmp"), "w") as f:
            f.write(str(port))
        os.rename(self.path("port.tmp"), self.path("port"))

    def listener(self, backlog=8):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind(("127.0.0.1", 0))
        s.listen(backlog)
        return s

    def accept(self, server):
        server.settimeout(self.left())
        conn, _ = server.accept()
        conn.settimeout(self.left())
        return conn

    def recv_until(self, conn, data, marker):
        while marker not in data:
            chunk = conn.recv(65536)
            if not chunk:
                break
            data += chunk
        return data

    def recv_exactly(self, conn, data, count):
        while len(data) < count:
            chunk = conn.recv(65536)
            if not chunk:
                break
            data += chunk
        return data

    def recv_all(self, conn):
        data = b""
        while True:
            chunk = conn.recv(65536)
            if not chunk:
                return data
            data += chunk

    def recv_idle(self, conn, data, idle):
        # What else arrives before the line goes quiet.
        conn.settimeout(idle)
        try:
            while True:
                chunk = conn.recv(65536)
                if not chunk:
                    break
                data += chunk
        except socket.timeout:
            pass
        conn.settimeout(self.left())
        return data


def reset(conn):
    # A close with unread data or SO_LINGER 0 sends a reset instead of a FIN.
    conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    conn.close()


def run_http(peer):
    """One canned reply per connection, after the whole request was read."""
    server = peer.listener()
    port = server.getsockname()[1]
    peer.tell_port(port)
    for i, reply in enumerate(peer.scenario["replies"]):
        conn = peer.accept(server)
        head = peer.recv_until(conn, b"", b"\r\n\r\n")
        length = 0
        for line in head.split(b"\r\n\r\n")[0].split(b"\r\n")[1:]:
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"content-length":
                length = int(value.strip())
        end = head.find(b"\r\n\r\n") + 4 if b"\r\n\r\n" in head else len(head)
        data = peer.recv_exactly(conn, head, end + length)
        data = peer.recv_idle(conn, data, peer.scenario.get("idle", 0.1))
        peer.save("req%d.bin" % i, data)
        if isinstance(reply, str):
            reply = {"send": reply}
        for piece in reply.get("pieces", [[reply.get("send", ""), 0]]):
            time.sleep(piece[1])
            conn.sendall(b(piece[0].replace("{port}", str(port))))
        time.sleep(reply.get("hold", 0))
        if reply.get("reset"):
            reset(conn)
        else:
            conn.close()


def run_ftp(peer):
    """A scripted FTP server: a reply per command, data for RETR, STOR kept."""
    scenario = peer.scenario
    server = peer.listener()
    data_server = peer.listener()
    data_port = data_server.getsockname()[1]
    peer.tell_port(server.getsockname()[1])
    conn = peer.accept(server)
    conn.sendall(b(scenario["greeting"]))
    commands = []
    buffer = b""
    while True:
        buffer = peer.recv_until(conn, buffer, b"\r\n")
        if b"\r\n" not in buffer:
            break
        line, _, buffer = buffer.partition(b"\r\n")
        commands.append(line)
        peer.save("control.txt", b"\n".join(commands) + b"\n")
        verb = line.split(b" ")[0].decode("latin-1").lower()
        if verb == "quit":
            break
        reply = scenario["replies"].get(verb, "502 not here\r\n")
        reply = reply.replace("{h}", scenario.get("pasv_host", "127,0,0,1"))
        reply = reply.replace("{p1}", str(data_port // 256)).replace("{p2}", str(data_port % 256))
        conn.sendall(b(reply))
        if verb in ("retr", "stor") and reply.startswith("1"):
            data = peer.accept(data_server)
            if verb == "retr":
                data.sendall(b(scenario.get("data", "")))
                data.close()
            else:
                peer.save("stor.bin", peer.recv_all(data))
                data.close()
            conn.sendall(b(scenario.get("done", "226 done\r\n")))
    conn.close()


def run_tcp(peer):
    """A scripted stream peer: accepts connections and runs their steps."""
    server = peer.listener()
    peer.tell_port(server.getsockname()[1])
    for n, steps in enumerate(peer.scenario["connections"]):
        conn = peer.accept(server)
        received = b""
        for step in steps:
            kind = step[0]
            if kind == "send":
                conn.sendall(b(step[1]))
            elif kind == "sleep":
                time.sleep(step[1])
            elif kind == "recv":
                received = peer.recv_exactly(conn, received, len(received) + step[1])
            elif kind == "recvall":
                received += peer.recv_all(conn)
            elif kind == "reset":
                reset(conn)
            elif kind == "close":
                conn.close()
            peer.save("recv%d.bin" % n, received)
        conn.close()


def run_udp(peer):
    """Answers the n-th datagram with the n-th list of replies."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    peer.tell_port(s.getsockname()[1])
    got = []
    for replies in peer.scenario["replies"]:
        s.settimeout(peer.left())
        data, sender = s.recvfrom(65536)
        got.append(data)
        peer.save("datagrams.json", json.dumps([g.decode("latin-1") for g in got]).encode())
        for r in replies:
            s.sendto(b(r), sender)


def run_backlog(peer):
    """A listener whose queue is full and never drained: connects hang."""
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(0)
    port = server.getsockname()[1]
    fillers = []
    for _ in range(3):
        c = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        c.setblocking(False)
        try:
            c.connect(("127.0.0.1", port))
        except BlockingIOError:
            pass
        fillers.append(c)
    time.sleep(0.2)
    peer.tell_port(port)
    time.sleep(peer.left())


def run_httpserver(peer):
    """Python's own HTTP server on a folder, for a bounded number of requests."""
    import functools
    import http.server
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=peer.scenario["root"])
    http.server.SimpleHTTPRequestHandler.log_message = lambda *args: None
    server = http.server.HTTPServer(("127.0.0.1", 0), handler)
    peer.tell_port(server.server_address[1])
    for _ in range(peer.scenario.get("requests", 1)):
        server.timeout = peer.left()
        if time.monotonic() >= peer.deadline:
            break
        server.handle_request()
    server.server_close()


def run_ftpserver(peer):
    """pyftpdlib serving a folder: user "user" with password "12345" may
    write everywhere but below "ro"; anonymous logins may read."""
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
    import logging
    logging.disable(logging.CRITICAL)
    root = peer.scenario["root"]
    authorizer = DummyAuthorizer()
    authorizer.add_user("user", "12345", root, perm="elradfmw")
    if os.path.isdir(os.path.join(root, "ro")):
        authorizer.override_perm("user", os.path.join(root, "ro"), perm="elr", recursive=True)
    authorizer.add_anonymous(root)
    sessions = {"ended": 0}

    class Handler(FTPHandler):
        def on_disconnect(self):
            sessions["ended"] += 1

    Handler.authorizer = authorizer
    Handler.auth_failed_timeout = 0
    server = FTPServer(("127.0.0.1", 0), Handler)
    peer.tell_port(server.address[1])
    while time.monotonic() < peer.deadline and sessions["ended"] < peer.scenario.get("sessions", 1):
        server.serve_forever(timeout=0.05, blocking=False)
    server.close_all()


def main():
    mode, outdir = sys.argv[1], sys.argv[2]
    scenario = {}
    if len(sys.argv) > 3:
        with open(sys.argv[3], encoding="utf-8") as f:
            scenario = json.load(f)
    peer = Peer(outdir, scenario)
    runners = {"http": run_http, "ftp": run_ftp, "tcp": run_tcp, "udp": run_udp,
               "backlog": run_backlog, "httpserver": run_httpserver, "ftpserver": run_ftpserver}
    try:
        runners[mode](peer)
    except (socket.timeout, ConnectionError, BrokenPipeError) as e:
        peer.save("error.txt", repr(e).encode())
        sys.exit(3)


if __name__ == "__main__":
    main()
