"""A local SMTP server for the mail tests: prints READY and its port once listening, then
serves until standard input closes, writing what it received as JSON to the output file.

    smtp_fixture.py MODE OUT   MODE: plain, auth, authplain, rcpt550, data554, starttls, tls

It picks its own free loopback port and tries another when that one is taken before it binds
it (tests run in parallel, so a port found free a moment ago may not be free any more).

starttls offers STARTTLS with OUT.crt and OUT.key, requires it, and then asks for AUTH; tls
speaks TLS from the first byte with the same certificate.
"""
import base64
import errno
import json
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

mode, out = sys.argv[1], sys.argv[2]
seen = {"auth": None, "ehlo": None}


class Handler:
    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        seen["ehlo"] = hostname
        session.host_name = hostname
        return responses

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if mode == "rcpt550":
            return "550 No such user"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if mode == "data554":
            return "554 Message rejected"
        with open(out, "w") as f:
            json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos, "auth": seen["auth"],
                       "ehlo": seen["ehlo"],
                       "content": base64.b64encode(envelope.original_content).decode()}, f)
        return "250 OK"


def authenticator(server, session, envelope, mechanism, auth_data):
    seen["auth"] = mechanism
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login == b"ann"
          and auth_data.password == b"s3cret-pw")
    return AuthResult(success=ok)


kwargs = {}
if mode in ("auth", "authplain"):
    kwargs = dict(authenticator=authenticator, auth_require_tls=False, auth_required=True)
    if mode == "authplain":
        kwargs["auth_exclude_mechanism"] = ["LOGIN"]
if mode == "starttls":
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(out + ".crt", out + ".key")
    kwargs = dict(authenticator=authenticator, auth_required=True, tls_context=context,
                  require_starttls=True)
if mode == "tls":
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(out + ".crt", out + ".key")
    kwargs = dict(ssl_context=context)


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


for attempt in range(50):
    port = free_port()
    controller = Controller(Handler(), hostname="127.0.0.1", port=port, **kwargs)
    try:
        controller.start()
        break
    except OSError as error:
        if error.errno != errno.EADDRINUSE:
            raise
else:
    sys.exit("no free loopback port after 50 tries")
print(f"READY {port}", flush=True)
sys.stdin.read()
controller.stop()
