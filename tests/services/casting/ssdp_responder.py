#!/usr/bin/python3
"""A media renderer stand-in on one test LAN host: answers an SSDP M-SEARCH for MediaRenderer devices with a
series of good, repeated, nameless, broken and garbage answers, and serves the device descriptions over HTTP.
Prints "ready" when listening; runs until killed.

    ssdp_responder.py <host address>
"""
import http.server
import socket
import struct
import sys
import threading

address = sys.argv[1]
RENDERER = "urn:schemas-upnp-org:device:MediaRenderer:1"

descriptions = {
    8080: (200, "<?xml version=\"1.0\"?><root><device><deviceType>%s</deviceType>"
                "<friendlyName>  Bedroom Speaker </friendlyName><modelName>R1</modelName></device></root>" % RENDERER),
    8081: (200, "<?xml version=\"1.0\"?><root><device><modelName>Box</modelName></device></root>"),
    8082: (200, "<root><device><friendlyName><![CDATA[x]]"),
    8083: (404, "<root><friendlyName>Not Found Box</friendlyName></root>"),
}


def serve(port, status, body):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            data = body.encode()
            self.send_response(status)
            self.send_header("Content-Type", "text/xml")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer((address, port), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()


for port, (status, body) in descriptions.items():
    serve(port, status, body)


def answer(location=None, server=None, usn=None, st=RENDERER):
    lines = ["HTTP/1.1 200 OK", "CACHE-CONTROL: max-age=1800", "EXT:"]
    if location is not None:
        lines.append("LOCATION: " + location)
    if server is not None:
        lines.append("SERVER: " + server)
    if st is not None:
        lines.append("ST: " + st)
    if usn is not None:
        lines.append("USN: " + usn)
    return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")


base = "http://%s:" % address
answers = [
    b"\xff\xfe\x00garbage\x00\x80\x81",
    answer(base + "8080/renderer.xml", "Linux/6.1 UPnP/1.0 Renderer/2.0", "uuid:renderer-1"),
    answer(base + "8080/renderer.xml", "Linux/6.1 UPnP/1.0 Renderer/2.0", "uuid:renderer-1::" + RENDERER),
    answer(base + "8081/nameless.xml", "NamelessBox/1.0", "uuid:nameless"),
    answer(base + "8082/broken.xml", None, "uuid:broken"),
    answer(base + "8083/gone.xml", "GoneBox/1.0", "uuid:gone"),
    answer("file:///etc/hostname", "FileBox/1.0", "uuid:file"),
    answer(None, "Bare/1.0", "uuid:bare"),
]

sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
sock.bind(("0.0.0.0", 1900))
sock.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                struct.pack("4s4s", socket.inet_aton("239.255.255.250"), socket.inet_aton(address)))
print("ready", flush=True)
while True:
    data, sender = sock.recvfrom(65536)
    text = data.decode("latin-1")
    if text.startswith("M-SEARCH") and RENDERER in text:
        for packet in answers:
            sock.sendto(packet, sender)
