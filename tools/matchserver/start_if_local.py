#!/usr/bin/env python3
"""Starts the match server in the background when the game's configured server address is on
this machine and nothing listens there yet. Prints the started server's process id (nothing when
none was started). Usage: start_if_local.py CONFIG_XML DATA_FOLDER"""

import os
import socket
import subprocess
import sys
import xml.etree.ElementTree as ET
from urllib.parse import urlsplit

LOCAL_HOSTS = ("127.0.0.1", "localhost")


def configured_address(config_path):
    try:
        root = ET.parse(config_path).getroot()
    except (OSError, ET.ParseError):
        return None
    node = root.find("multiplayerServerURL")
    if node is None or not (node.text or "").strip():
        return None
    parts = urlsplit(node.text.strip())
    if parts.scheme != "http" or parts.hostname not in LOCAL_HOSTS:
        return None
    try:
        port = parts.port or 80
    except ValueError:
        return None
    return "127.0.0.1", port


def listening(host, port):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.settimeout(0.5)
        return s.connect_ex((host, port)) == 0


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    address = configured_address(argv[1])
    if address is None or listening(*address):
        return 0
    os.makedirs(argv[2], exist_ok=True)
    here = os.path.dirname(os.path.abspath(__file__))
    log = open(os.path.join(argv[2], "matchserver.log"), "ab")
    process = subprocess.Popen(
        [sys.executable, os.path.join(here, "server.py"), "--host", address[0], "--port", str(address[1]),
         "--db", os.path.join(argv[2], "matchserver.sqlite3")],
        stdout=log, stderr=log, stdin=subprocess.DEVNULL, start_new_session=True)
    print(process.pid)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
