#!/usr/bin/env python3
"""Writes the HUD's pictures (content/templates/textures/hud/*.png): the crosshair bars, the
launcher's ring, the hit marker and the blood overlay. Plain shapes, made here so that nothing
is drawn from files we do not have; run it again after changing one."""
import math, os, struct, sys, zlib

def png(path, w, h, pixel):
    rows = b"".join(b"\0" + b"".join(struct.pack("4B", *pixel(x, y)) for x in range(w)) for y in range(h))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))

def clamp(v):
    return max(0, min(255, int(round(v))))

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content", "templates", "textures", "hud")
os.makedirs(out, exist_ok=True)
png(os.path.join(out, "crosshair-h.png"), 16, 4, lambda x, y: (255, 255, 255, 230))
png(os.path.join(out, "crosshair-v.png"), 4, 16, lambda x, y: (255, 255, 255, 230))

def ring(x, y):
    d = math.hypot(x - 31.5, y - 31.5)
    a = max(0.0, 1 - abs(d - 26) / 2.5) + (1 if abs(x - 31.5) < 1.5 and abs(y - 31.5) < 1.5 else 0)
    return (255, 255, 255, clamp(230 * min(a, 1)))
png(os.path.join(out, "crosshair-launcher.png"), 64, 64, ring)

def cross(x, y):
    c = 23.5
    on = (abs((x - c) - (y - c)) < 2.5 or abs((x - c) + (y - c)) < 2.5) and 6 < math.hypot(x - c, y - c) < 22
    return (255, 255, 255, 255 if on else 0)
png(os.path.join(out, "hit-marker.png"), 48, 48, cross)

def blood(x, y):
    # Red at the edges of the screen, clear in the middle.
    dx, dy = (x - 639.5) / 640, (y - 359.5) / 360
    r = math.sqrt(dx * dx + dy * dy) / math.sqrt(2)
    return (150, 0, 0, clamp(255 * max(0.0, (r - 0.45) / 0.55) ** 1.5))
png(os.path.join(out, "blood-overlay.png"), 1280, 720, blood)
