"""Local FTPS server and member web site for the online tests (loopback only).

Arguments: state folder. Reads the accounts from <state>/accounts (user
password home, one per line), serves <state>/site over HTTP and HTTPS (with
<state>/cert.pem) and writes the chosen ports to <state>/ports once all listen.
"""
import http.server
import os
import signal
import ssl
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

state = sys.argv[1]

authorizer = DummyAuthorizer()
with open(os.path.join(state, "accounts"), encoding="utf-8") as f:
    for line in f:
        user, password, home = line.split()
        authorizer.add_user(user, password, home, perm="elradfmw")



class EarlyTlsDTP(TLS_DTPHandler):
    """Lets a client start TLS on a data connection before its transfer
    command arrives (libcurl does); the stock handler closes such a
    connection as unexpectedly readable."""

    def readable(self):
        if getattr(self, "_ssl_accepting", False):
            return True
        return super().readable()


# Accounts that misbehave once an upload passes this many bytes: "staller"
# stops reading (the client's time limit runs out), "dropper" hangs up, and
# so does "cutter", which then refuses the first delete of the copy it cut
# off, as a server gone before the client could clean up; "stopper" stops
# the whole server process (SIGSTOP: connections are still taken by the
# system, but nothing answers), until the test continues it. "slow" takes
# uploads at SLOW_BYTES_PER_SECOND. "quitter" never answers QUIT in a session
# that stored or deleted a file, nor closes it, as the client's clean-up of
# each step waits for that reply.
MISBEHAVE_AFTER = 1 << 20
SLOW_BYTES_PER_SECOND = 1 << 20
cut_off = set()


class MisbehavingDTP(EarlyTlsDTP):
    def _past_limit(self, user):
        return (self.receive and self.cmd_channel.username == user
                and self.tot_bytes_received > MISBEHAVE_AFTER)

    def readable(self):
        if self._past_limit("staller"):
            return False
        return super().readable()

    def handle_read_event(self):
        super().handle_read_event()
        if self._past_limit("cutter") and self.file_obj is not None:
            cut_off.add(os.path.realpath(self.file_obj.name))
        if self._past_limit("dropper") or self._past_limit("cutter"):
            self.cmd_channel.close()
        if self._past_limit("stopper") and not getattr(self, "_stopped", False):
            self._stopped = True  # once: continued, the server goes on
            os.kill(os.getpid(), signal.SIGSTOP)
        if self.receive and self.cmd_channel.username == "slow" and not self._closed:
            if not hasattr(self, "_slow_start"):
                self._slow_start = time.monotonic()
            due = self._slow_start + self.tot_bytes_received / SLOW_BYTES_PER_SECOND
            wait = due - time.monotonic()
            if wait > 0 and getattr(self, "_slow_timer", None) is None:
                self.del_channel()
                self._slow_timer = self.ioloop.call_later(
                    wait, self._read_again, _errback=self.handle_error)

    def _read_again(self):
        self._slow_timer = None
        if not self._closed:
            self.add_channel(events=self.ioloop.READ)

    def close(self):
        timer = getattr(self, "_slow_timer", None)
        if timer is not None and not timer.cancelled:
            timer.cancel()
        super().close()


class Handler(TLS_FTPHandler):
    def ftp_STOR(self, file, mode="w"):
        """For "racer", another client stores each MP3 name between the
        client's check and its store, and the server refuses to overwrite."""
        if self.username == "racer" and file.endswith(".mp3"):
            with open(file, "wb") as f:
                f.write(b"stored by another client")
            self.respond("550 File exists; overwrite not allowed.")
            return None
        return super().ftp_STOR(file, mode)

    def ftp_DELE(self, path):
        if self.username == "cutter" and os.path.realpath(path) in cut_off:
            cut_off.discard(os.path.realpath(path))
            self.respond("421 Service not available, closing control connection.")
            self.close_when_done()
            return None
        self._changed = True
        return super().ftp_DELE(path)

    def on_file_received(self, file):
        self._changed = True

    def ftp_QUIT(self, line):
        if self.username == "quitter" and getattr(self, "_changed", False):
            return None
        return super().ftp_QUIT(line)


handler = Handler
handler.dtp_handler = MisbehavingDTP
handler.certfile = os.path.join(state, "cert.pem")
handler.keyfile = os.path.join(state, "key.pem")
handler.tls_control_required = True
handler.tls_data_required = True
handler.authorizer = authorizer
handler.passive_ports = None
ftp = FTPServer(("127.0.0.1", 0), handler)

site = os.path.join(state, "site")


class Quiet(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=site, **kwargs)

    def log_message(self, *args):
        pass


web = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Quiet)
threading.Thread(target=web.serve_forever, daemon=True).start()

tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
tls.load_cert_chain(os.path.join(state, "cert.pem"), os.path.join(state, "key.pem"))
secure_web = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Quiet)
secure_web.socket = tls.wrap_socket(secure_web.socket, server_side=True)
threading.Thread(target=secure_web.serve_forever, daemon=True).start()

with open(os.path.join(state, "ports.tmp"), "w") as f:
    f.write("FTP_PORT=%d\nHTTP_PORT=%d\nHTTPS_PORT=%d\n"
            % (ftp.address[1], web.server_address[1], secure_web.server_address[1]))
os.replace(os.path.join(state, "ports.tmp"), os.path.join(state, "ports"))
ftp.serve_forever(handle_exit=True)
