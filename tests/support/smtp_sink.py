#!/usr/bin/python3
"""A local SMTP server for the tests and benchmarks: every message it accepts is written to
FOLDER/NNNN.json (envelope, decoded subject and body, the raw bytes as latin-1). Prints
"PORTA <n>" once it listens on 127.0.0.1. Options make it slow (--atraso seconds before each
answer to RCPT and DATA), refuse every message (--recusar) or require a login (--login u:p)."""
import argparse
import asyncio
import email
import email.header
import email.policy
import json
import logging
import os
import socket
import sys
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def porta_livre():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Coletor:
    def __init__(self, pasta, atraso, recusar):
        self.pasta, self.atraso, self.recusar, self.n = pasta, atraso, recusar, 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.atraso:
            await asyncio.sleep(self.atraso)
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.atraso:
            await asyncio.sleep(self.atraso)
        if self.recusar:
            return "554 Transaction failed: message refused"
        msg = email.message_from_bytes(envelope.content, policy=email.policy.default)
        corpo = msg.get_payload(decode=True)
        self.n += 1
        registro = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "login": session.auth_data.login.decode() if isinstance(session.auth_data, LoginPassword) else None,
            "subject": str(msg["Subject"] or ""),
            "to": str(msg["To"] or ""),
            "from": str(msg["From"] or ""),
            "content_type": msg.get_content_type(),
            "charset": msg.get_content_charset(),
            "body": corpo.decode(msg.get_content_charset() or "utf-8") if corpo is not None else None,
            "raw": envelope.original_content.decode("latin-1"),
        }
        caminho = os.path.join(self.pasta, "%04d.json" % self.n)
        with open(caminho + ".tmp", "w", encoding="utf-8") as f:
            json.dump(registro, f, ensure_ascii=False)
        os.replace(caminho + ".tmp", caminho)
        return "250 Message accepted for delivery"


def main():
    # A test server on a loopback port: login without TLS is what the tests want.
    warnings.filterwarnings("ignore")
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    p = argparse.ArgumentParser()
    p.add_argument("pasta")
    p.add_argument("--atraso", type=float, default=0)
    p.add_argument("--recusar", action="store_true")
    p.add_argument("--login")
    a = p.parse_args()
    os.makedirs(a.pasta, exist_ok=True)
    extra = {}
    if a.login:
        usuario, senha = a.login.split(":", 1)

        def autenticar(server, session, envelope, mechanism, dados):
            ok = isinstance(dados, LoginPassword) and dados.login == usuario.encode() and \
                dados.password == senha.encode()
            if ok:
                return AuthResult(success=True, auth_data=dados)
            return AuthResult(success=False, handled=False, message="535 5.7.8 Authentication credentials invalid")

        extra = dict(authenticator=autenticar, auth_require_tls=False, auth_required=True)
    porta = porta_livre()
    c = Controller(Coletor(a.pasta, a.atraso, a.recusar), hostname="127.0.0.1", port=porta,
                   server_hostname="sink.local", **extra)
    c.start()
    print("PORTA %d" % porta, flush=True)
    try:
        while sys.stdin.readline():
            pass
    finally:
        c.stop()


if __name__ == "__main__":
    main()
