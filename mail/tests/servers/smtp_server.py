#!/usr/bin/python3
"""A local SMTP server for the mail client's tests, on aiosmtpd.

Listens on a free port of 127.0.0.1 and prints "PORT <n>" once it accepts
connections. Each message is written to <dump>/<n>.eml as received (dots
already removed); every EHLO, AUTH, DATA and QUIT is logged to <dump>/log
with whether the connection was encrypted at that moment.
"""
import argparse
import asyncio
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult

parser = argparse.ArgumentParser()
parser.add_argument("--dump", required=True)
parser.add_argument("--login", help="user:password accepted by AUTH LOGIN")
parser.add_argument("--cert", help="certificate and key files, comma separated")
parser.add_argument("--implicit", action="store_true", help="TLS from the first byte")
parser.add_argument("--reject", action="append", default=[], help="recipient answered with 550")
args = parser.parse_args()

log_path = os.path.join(args.dump, "log")


def log(server, session, text):
    # Encrypted by STARTTLS (session.ssl) or from the first byte (the transport).
    secured = session.ssl or server.transport.get_extra_info("ssl_object") is not None
    with open(log_path, "a") as f:
        f.write("%s tls=%d\n" % (text, 1 if secured else 0))


class Handler:
    count = 0

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        log(server, session, "EHLO " + hostname)
        return responses

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in args.reject:
            return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
        envelope.rcpt_tos.append(address)
        return "250 2.1.5 Ok"

    async def handle_DATA(self, server, session, envelope):
        Handler.count += 1
        with open(os.path.join(args.dump, "%d.eml" % Handler.count), "wb") as f:
            f.write(envelope.original_content)
        log(server, session, "DATA")
        return "250 2.0.0 Ok: queued"

    async def handle_QUIT(self, server, session, envelope):
        log(server, session, "QUIT")
        return "221 2.0.0 Bye"


def authenticator(server, session, envelope, mechanism, auth_data):
    log(server, session, "AUTH " + mechanism)
    user, _, password = (args.login or ":").partition(":")
    ok = auth_data.login == user.encode() and auth_data.password == password.encode()
    return AuthResult(success=ok, handled=False)


async def main():
    context = None
    if args.cert:
        cert, key = args.cert.split(",")
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(cert, key)
    handler = Handler()

    def factory():
        kwargs = dict(authenticator=authenticator if args.login else None,
                      auth_require_tls=False, ident="test-smtp")
        if context and not args.implicit:
            kwargs["tls_context"] = context
        return SMTP(handler, **kwargs)

    loop = asyncio.get_running_loop()
    server = await loop.create_server(factory, host="127.0.0.1", port=0,
                                      ssl=context if args.implicit else None)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    # Ends when the test closes standard input.
    reader = asyncio.StreamReader()
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
    await reader.read()
    server.close()


asyncio.run(main())
