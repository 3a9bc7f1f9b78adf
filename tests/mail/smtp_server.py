#!/usr/bin/python3
"""A real SMTP server on 127.0.0.1 for the mail tests and benchmark, built on aiosmtpd.

Modes:
  store   aiosmtpd with a handler that keeps each message in the spool folder: <n>.json (envelope,
          decoded subject, header names), <n>.eml (the bytes received), <n>.body (the decoded text
          before the attachment) and <n>.attachment (the uuencoded attachment decoded line by line).
          Optional STARTTLS (--cert/--key), login (--auth user:password, --exclude PLAIN) and a
          recipient answered with 550 (--reject address); --raw keeps the bytes received only.
  silent  accepts connections and never answers.
  drop    answers up to DATA, then closes the connection after the first bytes of the message.
  endless greets with "220-" continuation lines as fast as the client takes them, never ending the reply.
  trickle sends its greeting one byte every 1.5 s.

Prints "PORT <n>" once it listens; runs until its standard input closes or it is terminated.
"""
import argparse
import asyncio
import binascii
import email
import email.header
import email.policy
import json
import os
import socket
import ssl
import sys
import threading


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def decode_uu(text):
    """The first uuencoded block of `text`: (name, bytes), or (None, None)."""
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line.startswith("begin "):
            name = line.split(" ", 2)[2] if line.count(" ") >= 2 else ""
            data = bytearray()
            for body in lines[i + 1:]:
                if body == "end":
                    return name, bytes(data), "\n".join(lines[:i])
                if not body:
                    continue
                # As uudecode does, only the characters the length asks for are read: the padding of the
                # last group is not looked at.
                count = (ord(body[0]) - 32) & 63
                data += binascii.a2b_uu(body[:1 + (count * 4 + 2) // 3])
            return name, bytes(data), "\n".join(lines[:i])
    return None, None, text


class Store:
    def __init__(self, spool, reject, keep_raw_only=False):
        self.spool = spool
        self.reject = reject
        self.keep_raw_only = keep_raw_only
        self.count = 0
        self.lock = threading.Lock()

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.reject and address.lower() == self.reject.lower():
            return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            self.count += 1
            n = self.count
        raw = envelope.original_content or envelope.content
        base = os.path.join(self.spool, str(n))
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        if self.keep_raw_only:
            return "250 OK: queued as %d" % n
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        text = msg.get_content() if not msg.is_multipart() else ""
        name, data, before = decode_uu(text)
        with open(base + ".body", "w", encoding="utf-8") as f:
            f.write(before)
        if data is not None:
            with open(base + ".attachment", "wb") as f:
                f.write(data)
        info = {
            "from": envelope.mail_from,
            "rcpt": envelope.rcpt_tos,
            "subject": str(msg["Subject"]) if msg["Subject"] is not None else None,
            "fromHeader": str(msg["From"]) if msg["From"] is not None else None,
            "headers": list(msg.keys()),
            "contentType": msg.get_content_type(),
            "charset": msg.get_content_charset(),
            "attachmentName": name,
        }
        with open(base + ".json.part", "w", encoding="utf-8") as f:
            json.dump(info, f)
        os.rename(base + ".json.part", base + ".json")
        return "250 OK: queued as %d" % n


def run_store(args, port):
    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import AuthResult, LoginPassword

    params = {"data_size_limit": 200 * 1024 * 1024}
    if args.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
        params["tls_context"] = context
    if args.auth:
        user, password = args.auth.split(":", 1)

        def authenticator(server, session, envelope, mechanism, auth_data):
            ok = (isinstance(auth_data, LoginPassword)
                  and auth_data.login == user.encode() and auth_data.password == password.encode())
            return AuthResult(success=ok, handled=False)

        params["authenticator"] = authenticator
        params["auth_require_tls"] = True
        if args.exclude:
            params["auth_exclude_mechanism"] = [args.exclude]
    controller = Controller(Store(args.spool, args.reject, args.raw), hostname="127.0.0.1", port=port,
                            server_hostname="clinora-test", **params)
    controller.start()
    return controller


async def silent(reader, writer):
    await asyncio.sleep(3600)


async def drop(reader, writer):
    writer.write(b"220 clinora-test ESMTP\r\n")
    await writer.drain()
    while True:
        line = await reader.readline()
        if not line:
            break
        command = line.strip().upper()
        if command.startswith(b"EHLO") or command.startswith(b"HELO"):
            writer.write(b"250 clinora-test\r\n")
        elif command.startswith(b"MAIL") or command.startswith(b"RCPT"):
            writer.write(b"250 OK\r\n")
        elif command == b"DATA":
            writer.write(b"354 End data with <CR><LF>.<CR><LF>\r\n")
            await writer.drain()
            await reader.read(16)
            writer.transport.abort()
            return
        else:
            writer.write(b"502 5.5.2 Error: command not recognized\r\n")
        await writer.drain()


async def endless(reader, writer):
    line = b"220-clinora-test " + b"x" * 60 + b"\r\n"
    try:
        while True:
            writer.write(line * 64)
            await writer.drain()
    except (ConnectionError, OSError):
        pass


async def trickle(reader, writer):
    try:
        for byte in b"220 clinora-test ESMTP\r\n":
            writer.write(bytes([byte]))
            await writer.drain()
            await asyncio.sleep(1.5)
        await asyncio.sleep(3600)
    except (ConnectionError, OSError):
        pass


def run_raw(handler, port):
    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(asyncio.start_server(handler, "127.0.0.1", port))
    threading.Thread(target=loop.run_forever, daemon=True).start()
    return server


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--mode", default="store", choices=["store", "silent", "drop", "endless", "trickle"])
    p.add_argument("--spool", default=".")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--auth")
    p.add_argument("--exclude")
    p.add_argument("--reject")
    p.add_argument("--raw", action="store_true", help="keep only the bytes received (benchmarks)")
    args = p.parse_args()
    port = free_port()
    if args.mode == "store":
        run_store(args, port)
    else:
        run_raw({"silent": silent, "drop": drop, "endless": endless, "trickle": trickle}[args.mode], port)
    print("PORT %d" % port, flush=True)
    sys.stdin.read()  # until the test closes our input
    os._exit(0)


if __name__ == "__main__":
    main()
