#!/usr/bin/python3
"""A mail server for the tests: aiosmtpd on a loopback port, every message it accepts written to a
folder as the server received it. Prints the port once it listens."""
import argparse
import asyncio
import os
import socket
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Store:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        path = os.path.join(self.folder, "mail%d" % self.count)
        with open(path + ".tmp", "wb") as f:
            f.write(("FROM %s\r\nTO %s\r\nAUTH %s\r\nTLS %s\r\n\r\n" % (
                envelope.mail_from, ",".join(envelope.rcpt_tos),
                session.authenticated and "yes" or "no",
                session.ssl is not None and "yes" or "no")).encode())
            f.write(envelope.original_content)
        os.rename(path + ".tmp", path)
        return "250 OK"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--auth", help="user:password")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()

    kwargs = {}
    if args.auth:
        user, password = args.auth.split(":", 1)

        def check(server, session, envelope, mechanism, auth_data):
            ok = isinstance(auth_data, LoginPassword) and \
                auth_data.login.decode() == user and auth_data.password.decode() == password
            return AuthResult(success=ok)

        kwargs["authenticator"] = check
        kwargs["auth_require_tls"] = args.cert is not None
    if args.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
        kwargs["tls_context"] = context
    # The port is taken here and held from then on: one only learnt free and let go could be taken
    # by a run beside this one before the server bound it.
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    store = Store(args.folder)
    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(loop.create_server(
        lambda: SMTP(store, enable_SMTPUTF8=True, loop=loop, **kwargs), sock=listener))
    print(listener.getsockname()[1], flush=True)
    # Serves until its standard input ends.
    loop.add_reader(sys.stdin.fileno(), lambda: os.read(sys.stdin.fileno(), 4096) or loop.stop())
    loop.run_forever()
    server.close()
    loop.run_until_complete(server.wait_closed())


if __name__ == "__main__":
    main()
