#!/usr/bin/python3
"""Announces casting services with python3-zeroconf on one test LAN host, and keeps sending malformed mDNS
responses to the group beside them. Prints "ready" once the services are registered; runs until killed.

    mdns_responder.py <host address>
"""
import socket
import struct
import sys
import time

from zeroconf import IPVersion, ServiceInfo, Zeroconf

address = sys.argv[1]
packed = socket.inet_aton(address)


def service(service_type, instance, port, server, properties):
    return ServiceInfo(service_type, instance + "." + service_type, addresses=[packed], port=port,
                       properties=properties, server=server)


services = [
    service("_googlecast._tcp.local.", "Chromecast-1a2b3c4d", 8009, "nursery-tv.local.",
            {"id": "1a2b3c4d", "fn": "Nursery TV", "md": "Chromecast"}),
    service("_googlecast._tcp.local.", "Google-Home-77", 8010, "speaker.local.",
            {"fn": "Google Home", "md": "Google Home"}),
    service("_airplay._tcp.local.", "Living Room TV", 7000, "apple-tv.local.", {"model": "AppleTV6,2"}),
    service("_raop._tcp.local.", "A1B2C3D4E5F6@Living Room TV", 7000, "apple-tv.local.", {"am": "AppleTV6,2"}),
    service("_raop._tcp.local.", "0011AABBCCDD@Kitchen", 7001, "kitchen.local.", {"am": "AudioAccessory1,1"}),
]

zc = Zeroconf(interfaces=[address], ip_version=IPVersion.V4Only)
for info in services:
    zc.register_service(info, cooperating_responders=True)


def name(*labels):
    return b"".join(bytes([len(label)]) + label for label in labels) + b"\0"


RESPONSE = struct.pack("!HHHHHH", 0, 0x8400, 0, 1, 0, 0)
GOOGLECAST = name(b"_googlecast", b"_tcp", b"local")
malformed = [
    RESPONSE,                                                        # claims an answer, has none
    RESPONSE + b"\xc0\x0c" + struct.pack("!HHIH", 12, 1, 120, 2) + b"\xc0\x0c",   # name points at itself
    RESPONSE + b"\xc0\x0e\xc0\x0c" + struct.pack("!HHIH", 12, 1, 120, 0),         # two pointers in a ring
    RESPONSE + GOOGLECAST + struct.pack("!HHIH", 12, 1, 120, 330)
    + name(*([b"x" * 63] * 5)),                                      # PTR target longer than 255 bytes
    RESPONSE + GOOGLECAST + struct.pack("!HHIH", 12, 1, 120, 200) + b"\x05Ghost",  # data runs past the end
    RESPONSE + b"\x45" + b"y" * 69 + struct.pack("!HHIH", 12, 1, 120, 0),         # bad label type
    b"\x00\x01\x84",                                                 # shorter than a header
]

sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sender.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, packed)
print("ready", flush=True)
try:
    while True:
        for packet in malformed:
            sender.sendto(packet, ("224.0.0.251", 5353))
        time.sleep(0.2)
finally:
    zc.close()
