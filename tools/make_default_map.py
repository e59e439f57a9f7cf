#!/usr/bin/env python3
"""Writes content/Maps/Default.qwm, the default map, in the map-file format.

The exterior (place 0): the ground, a grid of roads (5 x 5 crossings 80 m
apart, straight pieces between them), one building per block, a vehicle
waypoint on every crossing linked both ways to the neighbouring crossings,
and a player waypoint on a sidewalk corner of every crossing linked the same
way. The interior (place 1): a floor, four walls and a loop of player
waypoints. Grows as entity families land (doors, shops, spawn points).

Run from the repository root: python3 tools/make_default_map.py
"""
import binascii
import json
import os

GRID = 5
SPACING = 80
ROAD_WIDTH = 12
IDENTITY = {"x": 0, "y": 0, "z": 0, "w": 1}
# 90 degrees about y, as the shortest 32-bit float texts.
TURNED = {"x": 0, "y": "0.70710677", "z": 0, "w": "0.70710677"}


def index(name):
    v = binascii.crc32(name.encode("utf-8"))
    return v - (1 << 32) if v >= (1 << 31) else v


def vec(x, y, z):
    return {"x": x, "y": y, "z": z}


class Place:
    def __init__(self, number):
        self.number = number
        self.records = []

    def add(self, name, position, rotation=IDENTITY, **fields):
        self.records.append({"index": index(name), "placeIndex": self.number,
                             "position": position, "rotation": rotation, **fields})
        return len(self.records) - 1

    def prop(self, name, position, scale, rotation=IDENTITY):
        return self.add(name, position, rotation, scale=scale)


def text_of(value):
    # Compact JSON; quaternion components given as text are written as bare
    # numbers so they stay the shortest 32-bit float text.
    if isinstance(value, dict):
        return "{" + ",".join(json.dumps(k) + ":" + text_of(v) for k, v in value.items()) + "}"
    if isinstance(value, list):
        return "[" + ",".join(text_of(v) for v in value) + "]"
    if isinstance(value, str) and value.replace(".", "", 1).replace("-", "", 1).isdigit():
        return value
    if isinstance(value, float) and value.is_integer():
        return str(int(value))
    return json.dumps(value)


def coord(i):
    return i * SPACING - (GRID - 1) * SPACING // 2


def waypoint_grid(place, name, offset, first):
    """Adds one waypoint per crossing; returns the sibling index of (i, j)."""
    slots = {}
    for i in range(GRID):
        for j in range(GRID):
            slots[(i, j)] = first + len(slots)
    for i in range(GRID):
        for j in range(GRID):
            links = []
            for di, dj in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                if (i + di, j + dj) in slots:
                    links.append({"interiorIndex": place.number, "siblingIndex": slots[(i + di, j + dj)]})
            place.add(name, vec(coord(i) + offset, 0.5, coord(j) + offset), neighborIndices=links)
    return slots


def exterior():
    p = Place(0)
    extent = (GRID - 1) * SPACING + 2 * SPACING
    p.prop("Ground", vec(0, -0.5, 0), vec(extent, 1, extent))
    for i in range(GRID):
        for j in range(GRID):
            p.prop("RoadCross", vec(coord(i), 0.05, coord(j)), vec(ROAD_WIDTH, 0.1, ROAD_WIDTH))
    length = SPACING - ROAD_WIDTH
    for i in range(GRID - 1):
        for j in range(GRID):
            mid = coord(i) + SPACING // 2
            p.prop("RoadStraight", vec(mid, 0.05, coord(j)), vec(length, 0.1, ROAD_WIDTH))
            p.prop("RoadStraight", vec(coord(j), 0.05, mid), vec(length, 0.1, ROAD_WIDTH), TURNED)
    for i in range(GRID - 1):
        for j in range(GRID - 1):
            p.prop("Building", vec(coord(i) + SPACING // 2, 6, coord(j) + SPACING // 2), vec(40, 12, 40))
    waypoint_grid(p, "WaypointVehicle", 0, len(p.records))
    waypoint_grid(p, "WaypointPlayer", ROAD_WIDTH // 2 + 2, len(p.records))
    return p


def interior():
    p = Place(1)
    p.prop("InteriorFloor", vec(0, -0.1, 0), vec(12, 0.2, 12))
    p.prop("InteriorWall", vec(0, 1.5, 6), vec(12, 3, 0.2))
    p.prop("InteriorWall", vec(0, 1.5, -6), vec(12, 3, 0.2))
    p.prop("InteriorWall", vec(6, 1.5, 0), vec(0.2, 3, 12))
    p.prop("InteriorWall", vec(-6, 1.5, 0), vec(0.2, 3, 12))
    first = len(p.records)
    corners = [(-4, -4), (4, -4), (4, 4), (-4, 4)]
    for k, (x, z) in enumerate(corners):
        nxt = {"interiorIndex": 1, "siblingIndex": first + (k + 1) % 4}
        prev = {"interiorIndex": 1, "siblingIndex": first + (k - 1) % 4}
        p.add("WaypointPlayer", vec(x, 0.5, z), neighborIndices=[nxt, prev])
    return p


def main():
    lines = []
    for place in (exterior(), interior()):
        lines.extend(text_of(r) for r in place.records)
    path = os.path.join("content", "Maps", "Default.qwm")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        for line in lines:
            f.write(line + "\n")
    print(f"{path}: {len(lines)} records")


if __name__ == "__main__":
    main()
