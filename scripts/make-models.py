#!/usr/bin/env python3
"""Writes the shipped low-poly models as glTF files with their buffers inside (content/models/).
Each model is a few boxes; run it again after changing a shape."""
import base64, json, struct, sys, os

def box(cx, cy, cz, sx, sy, sz):
    h = (sx / 2, sy / 2, sz / 2)
    faces = [((1, 0, 0), (0, 0, 1), (0, 1, 0)), ((-1, 0, 0), (0, 0, -1), (0, 1, 0)),
             ((0, 1, 0), (1, 0, 0), (0, 0, 1)), ((0, -1, 0), (1, 0, 0), (0, 0, -1)),
             ((0, 0, 1), (-1, 0, 0), (0, 1, 0)), ((0, 0, -1), (1, 0, 0), (0, 1, 0))]
    verts, idx = [], []
    for n, u, v in faces:
        base = len(verts)
        for a, b in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            p = [cx + h[0] * (n[0] + a * u[0] + b * v[0]), cy + h[1] * (n[1] + a * u[1] + b * v[1]),
                 cz + h[2] * (n[2] + a * u[2] + b * v[2])]
            verts.append((p, n))
        idx += [base, base + 1, base + 2, base, base + 2, base + 3]
    return verts, idx

def model(parts):
    verts, idx = [], []
    for p in parts:
        v, i = box(*p)
        idx += [len(verts) + k for k in i]
        verts += v
    pos = b"".join(struct.pack("<3f", *p) for p, n in verts)
    nor = b"".join(struct.pack("<3f", *n) for p, n in verts)
    ind = b"".join(struct.pack("<H", k) for k in idx)
    data = pos + nor + ind
    lo = [min(p[k] for p, n in verts) for k in range(3)]
    hi = [max(p[k] for p, n in verts) for k in range(3)]
    return {
        "asset": {"version": "2.0", "generator": "scripts/make-models.py"},
        "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 2}]}],
        "buffers": [{"byteLength": len(data), "uri": "data:application/octet-stream;base64," + base64.b64encode(data).decode()}],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": len(pos)},
                        {"buffer": 0, "byteOffset": len(pos), "byteLength": len(nor)},
                        {"buffer": 0, "byteOffset": len(pos) + len(nor), "byteLength": len(ind)}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": len(verts), "type": "VEC3", "min": lo, "max": hi},
                      {"bufferView": 1, "componentType": 5126, "count": len(verts), "type": "VEC3"},
                      {"bufferView": 2, "componentType": 5123, "count": len(idx), "type": "SCALAR"}],
    }

# Metres, y up from the feet, facing +z: legs, torso, arms reaching forward, head.
ZOMBIE = [(-0.13, 0.42, 0, 0.18, 0.84, 0.2), (0.13, 0.42, 0, 0.18, 0.84, 0.2), (0, 1.15, 0, 0.5, 0.64, 0.28),
          (-0.33, 1.35, 0.25, 0.14, 0.14, 0.6), (0.33, 1.32, 0.27, 0.14, 0.14, 0.6), (0, 1.66, 0.03, 0.26, 0.3, 0.26)]
# Lying on its back along z.
PLAYER_DEAD = [(0, 0.15, 0, 0.5, 0.3, 1.2), (0, 0.15, 0.8, 0.28, 0.28, 0.3), (-0.15, 0.1, -1.0, 0.18, 0.18, 0.8),
               (0.15, 0.1, -1.0, 0.18, 0.18, 0.8)]

# The vehicles, about their objects' origins (the car's at the middle of its collider, the
# helicopter's at the middle of the cabin, 0.8 m above the skids; rotors and wheels about their hubs).
CAR_BODY = [(0, 0, 0, 1.7, 0.5, 4.2), (0, 0.45, -0.3, 1.5, 0.45, 2.0)]
WHEEL = [(0, 0, 0, 0.25, 0.68, 0.68)]
SEATED = [(0, 0.1, 0, 0.4, 0.6, 0.3), (0, 0.55, 0, 0.22, 0.24, 0.22)]  # the driver, the pilot
HELICOPTER_BODY = [(0, 0, 0.6, 2, 1.6, 3.2), (0, 0.3, -2.4, 0.4, 0.4, 3.2), (0, 0.8, -3.8, 0.1, 0.9, 0.5),
                   (-0.8, -0.75, 0.5, 0.1, 0.1, 3.4), (0.8, -0.75, 0.5, 0.1, 0.1, 3.4), (0, 0.9, 0, 0.3, 0.4, 0.3)]
HELICOPTER_WRECK = [(0, -0.1, 0.5, 2, 1.2, 3.0), (0.3, -0.4, -2.4, 0.4, 0.4, 2.8)]
ROTOR_BLADES = [(0, 0, 0, 8, 0.04, 0.25), (0, 0, 0, 0.25, 0.04, 8)]
TAIL_ROTOR = [(0, 0, 0, 0.04, 1.4, 0.15)]
# What goes off and what is carried, about their middles, long along z.
LAND_MINE = [(0, 0, 0, 0.5, 0.08, 0.5), (0, 0.06, 0, 0.14, 0.05, 0.14)]
HAND_GRENADE = [(0, 0, 0, 0.07, 0.1, 0.07), (0, 0.07, 0, 0.02, 0.04, 0.02)]
ROCKET = [(0, 0, 0, 0.1, 0.1, 0.5), (0, 0, 0.3, 0.06, 0.06, 0.12)]
ROCKET_LAUNCHER = [(0, 0, 0.1, 0.15, 0.15, 1.1), (0, -0.12, 0.1, 0.05, 0.12, 0.08)]
SHOTGUN = [(0, 0, 0.15, 0.06, 0.08, 0.9), (0, -0.05, -0.35, 0.06, 0.14, 0.3)]
KNIFE = [(0, 0, 0.1, 0.02, 0.04, 0.2), (0, 0, -0.1, 0.03, 0.04, 0.12)]
SNIPER_RIFLE = [(0, 0, 0.2, 0.06, 0.08, 1.1), (0, 0.09, 0.05, 0.05, 0.05, 0.3), (0, -0.06, -0.4, 0.06, 0.14, 0.3)]
CRATE = [(0, 0, 0, 1.2, 1.2, 1.2)]
# The enemies, from the feet up, facing +z: a beast on four legs, a chaser on two.
BEAST = [(0, 0.65, 0, 0.8, 0.5, 1.3), (0, 0.8, 0.8, 0.4, 0.4, 0.45), (-0.3, 0.2, 0.5, 0.15, 0.4, 0.15),
         (0.3, 0.2, 0.5, 0.15, 0.4, 0.15), (-0.3, 0.2, -0.5, 0.15, 0.4, 0.15), (0.3, 0.2, -0.5, 0.15, 0.4, 0.15)]
CHASER = [(-0.12, 0.4, 0, 0.16, 0.8, 0.18), (0.12, 0.4, 0, 0.16, 0.8, 0.18), (0, 1.1, 0.05, 0.46, 0.6, 0.26),
          (0, 1.58, 0.1, 0.24, 0.28, 0.24)]

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content", "models")
for name, parts in (("zombie", ZOMBIE), ("player-dead", PLAYER_DEAD), ("car-body", CAR_BODY), ("wheel", WHEEL),
                    ("seated", SEATED), ("helicopter-body", HELICOPTER_BODY), ("helicopter-wreck", HELICOPTER_WRECK),
                    ("rotor-blades", ROTOR_BLADES), ("tail-rotor", TAIL_ROTOR), ("land-mine", LAND_MINE),
                    ("hand-grenade", HAND_GRENADE), ("rocket", ROCKET), ("rocket-launcher", ROCKET_LAUNCHER),
                    ("shotgun", SHOTGUN), ("knife", KNIFE), ("sniper-rifle", SNIPER_RIFLE), ("crate", CRATE),
                    ("beast", BEAST), ("chaser", CHASER)):
    with open(os.path.join(out, name + ".gltf"), "w") as f:
        json.dump(model(parts), f, indent=1)
        f.write("\n")
