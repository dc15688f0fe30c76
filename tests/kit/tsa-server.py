#!/usr/bin/python3
"""A throw-away RFC 3161 time-stamp server on 127.0.0.1 for the signing test:
each request is answered by `openssl ts -reply` with the given TSA
certificate and key. Prints the port it listens on, then serves until killed.

  tsa-server.py CONFIG TSA-CERT TSA-KEY
"""
import http.server
import subprocess
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        reply = subprocess.run(
            ["openssl", "ts", "-reply", "-config", CONFIG, "-queryfile", "/dev/stdin",
             "-signer", CERT, "-inkey", KEY, "-out", "/dev/stdout"],
            input=query, capture_output=True)
        if reply.returncode != 0 or not reply.stdout:
            sys.stderr.write(reply.stderr.decode(errors="replace"))
            self.send_error(500)
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply.stdout)))
        self.end_headers()
        self.wfile.write(reply.stdout)

    def log_message(self, *args):
        pass


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    CONFIG, CERT, KEY = sys.argv[1:]
    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()
