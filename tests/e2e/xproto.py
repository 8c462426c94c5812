"""A minimal X11 client over a server's Unix socket, for what no installed
tool does: the harness's own requests and the events it listens for.

Only the requests the tests need are spoken, little-endian, with no
extensions. HarnessError is raised for an X error or a closed connection.
"""

import socket
import struct
import time


class HarnessError(AssertionError):
    """Something the end-to-end run depends on did not happen."""


SUBSTRUCTURE_NOTIFY = 0x80000
EXPOSURE_MASK = 0x8000
EXPOSE = 12
CLIENT_MESSAGE = 33


class XConnection:
    """A minimal little-endian X11 client over the server's Unix socket."""

    def __init__(self, number):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(5.0)
        self.events = []
        self.sock.connect(f"/tmp/.X11-unix/X{number}")
        self.sock.sendall(struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0))
        head = self._read(8)
        extra = self._read(4 * struct.unpack_from("<H", head, 6)[0])
        if head[0] != 1:
            raise HarnessError("X server refused the connection: "
                               + extra[: head[1]].decode(errors="replace"))
        # The setup: 32 bytes of fields, the vendor name, the pixmap formats,
        # then the screens, each starting with its root window.
        vendor_length, formats = struct.unpack_from("<H", extra, 16)[0], extra[21]
        self.root = struct.unpack_from("<I", extra, 32 + (vendor_length + 3) // 4 * 4
                                       + 8 * formats)[0]

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        self.sock.close()

    def _read(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise HarnessError("X server closed the connection")
            data += chunk
        return data

    def request(self, opcode, detail, body):
        body += b"\0" * (-len(body) % 4)
        self.sock.sendall(struct.pack("<BBH", opcode, detail, 1 + len(body) // 4) + body)

    def _reply(self):
        while True:
            packet = self._read(32)
            if packet[0] == 0:
                raise HarnessError(f"X error code {packet[1]} for request {packet[10]}")
            if packet[0] == 1:
                return packet + self._read(4 * struct.unpack_from("<I", packet, 4)[0])
            self.events.append(packet)  # an event, kept for whoever selected it

    def intern_atom(self, name):
        raw = name.encode()
        self.request(16, 0, struct.pack("<Hxx", len(raw)) + raw)  # InternAtom
        return struct.unpack_from("<I", self._reply(), 8)[0]

    def sync(self):
        self.request(43, 0, b"")  # GetInputFocus: its reply means all before it is done
        self._reply()

    def select_input(self, window, mask):
        """Asks for the events of `mask` on `window` (ChangeWindowAttributes)."""
        self.request(2, 0, struct.pack("<III", window, 0x800, mask))  # CWEventMask
        self.sync()

    def take_events(self):
        """The events received up to now, oldest first, as raw 32-byte packets."""
        self.sync()
        events, self.events = self.events, []
        return events

    def expose(self, window, width, height):
        """Tells the client of `window` that all of its `width` x `height`
        area is to be drawn again, as an uncovered window is told (Expose)."""
        event = struct.pack("<BxHIHHHHH14x", EXPOSE, 0, window, 0, 0, width, height, 0)
        self.request(25, 0, struct.pack("<II", window, EXPOSURE_MASK) + event)  # SendEvent
        self.sync()

    def buttons_held(self):
        """The pointer's buttons (1 to 5) the server holds down now."""
        self.request(38, 0, struct.pack("<I", self.root))  # QueryPointer
        mask = struct.unpack_from("<H", self._reply(), 24)[0]
        return {button for button in range(1, 6) if mask & (0x80 << button)}

    def ping(self, window, token, timeout):
        """Sends the client of `window` a _NET_WM_PING and waits for its answer,
        which it sends to the root window once it comes to the ping among its
        events. A client reads its events in order, so the answer means it has
        read every event the server gave it before the ping: input included.
        A window that is gone (its program ending) counts as answered; False
        when no answer came in `timeout` seconds."""
        protocols, ping = self.intern_atom("WM_PROTOCOLS"), self.intern_atom("_NET_WM_PING")
        self.select_input(self.root, SUBSTRUCTURE_NOTIFY)
        self.events = []
        # ClientMessage: WM_PROTOCOLS, format 32, [_NET_WM_PING, token, window].
        event = struct.pack("<BBHII5I", CLIENT_MESSAGE, 32, 0, window, protocols, ping, token,
                            window, 0, 0)
        self.request(25, 0, struct.pack("<II", window, 0) + event)  # SendEvent, to its owner
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            self.sock.settimeout(left)
            try:
                packet = self._read(32)
            except (socket.timeout, HarnessError):
                return False
            if packet[0] == 0:  # an error: the window is gone
                return True
            if packet[0] & 0x7F == CLIENT_MESSAGE and struct.unpack_from(
                    "<4I", packet, 8) == (protocols, ping, token, window):
                return True


class UnmapWatch(XConnection):
    def __init__(self, number):
        super().__init__(number)
        self.select_input(self.root, SUBSTRUCTURE_NOTIFY)
        self.unmaps = []

    def unmapped(self):
        # UnmapNotify from the server (the ones a client sends have bit 7 set)
        self.unmaps += [struct.unpack_from("<I", event, 8)[0] for event in self.take_events()
                        if event[0] == 18]
        return list(self.unmaps)
