// A tiled navigation mesh built from NavInput triangles (Recast), with
// NavCut footprints left out where they are applied, and
// searched over its polygons (Detour's mesh and funnel), with per-area
// costs and an integer penalty per polygon that searches add to a path's
// cost. It saves itself as bytes and loads them back only after checking
// them: a format tag and version, the key of the input and settings it was
// built from, a digest of the content, bounded sizes and the mesh
// library's own checks; anything else is refused with a reason.
// Nothing outside NavMesh.cpp includes the libraries. Main thread only:
// one search runs at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/nav/NavInput.h"

namespace qw::engine {

// A polygon of the mesh; 0 is none. Valid until the mesh is rebuilt.
using NavPolyRef = std::uint64_t;

// Sizes in metres and degrees.
struct NavBuildSettings {
  float cellSize = 0.3f;
  float cellHeight = 0.2f;
  float agentHeight = 2.0f;
  float agentRadius = 0.4f;
  float agentClimb = 0.5f;
  float maxSlope = 45.0f;
  int tileCells = 128;  // tile side in cells; grown for very large bounds
  float maxEdgeLength = 12.0f;
  float maxSimplificationError = 1.3f;
  int minRegionCells = 8;
  int mergeRegionCells = 20;
  float detailSampleDistance = 6.0f;
  float detailSampleMaxError = 1.0f;
};

// What a search may cross and what crossing costs: a mask with bit
// (1 << area) per allowed area (-1: every area) and a cost factor per
// metre in each area; a search leaves out an area whose factor is below
// zero or not a number.
struct NavQueryFilter {
  int areaMask = -1;
  std::array<float, kNavAreaCount> areaCost{1.0f, 1.0f};
};

struct NavPoint {
  NavPolyRef poly = 0;
  Vector3 position;
};

struct NavPath {
  // Whether the search reached the end's polygon; otherwise the polygons
  // lead to the reachable one nearest the end.
  bool complete = false;
  std::vector<NavPolyRef> polys;
  // Start, turning points, end; start and end on the first and last polygon.
  std::vector<Vector3> corners;
  // Metres times the area cost of each polygon crossed, plus the penalties
  // of the polygons on the path (NavMesh::kPenaltyPerMetre units a metre).
  double cost = 0;
};

class NavMesh {
 public:
  // Penalty units that cost as much as one metre of ground.
  static constexpr double kPenaltyPerMetre = 1000;
  // Files larger than this are refused unread.
  static constexpr std::size_t kMaxBytes = std::size_t{256} << 20;

  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Builds the mesh of the input inside the bounds; null (with the reason)
  // when the bounds are empty or the library fails.
  static std::unique_ptr<NavMesh> Build(const NavInput& input, const Bounds& bounds,
                                        const NavBuildSettings& settings,
                                        std::string* whyNot = nullptr);
  // Rebuilds, from the input the mesh was built from, every tile that a
  // cut reaches, leaving the cuts' footprints out; other tiles stay as they
  // are. A tile rebuilt this way loses its earlier cuts, copies and
  // penalties. False (with the reason) when the bounds or settings are not
  // the mesh's own or the library fails; the tiles done so far stay done.
  // The key changes with the cuts, so a saved cut mesh never loads as the
  // uncut one.
  bool ApplyCuts(const NavInput& input, const Bounds& bounds, const NavBuildSettings& settings,
                 std::span<const NavCut> cuts, std::string* whyNot = nullptr);
  // The key a mesh of this input, bounds and settings is saved under.
  static std::uint64_t KeyOf(const NavInput& input, const Bounds& bounds,
                             const NavBuildSettings& settings);

  std::vector<std::uint8_t> Save() const;
  // A mesh from saved bytes whose key matches; null with the reason for
  // any mismatch, damage or truncation.
  static std::unique_ptr<NavMesh> Load(std::span<const std::uint8_t> bytes,
                                       std::uint64_t expectedKey, std::string* whyNot = nullptr);

  std::uint64_t key() const { return key_; }
  int tileCount() const;
  int polyCount() const;

  // The point of the mesh nearest to p within halfExtents of it.
  std::optional<NavPoint> NearestPoint(Vector3 p, Vector3 halfExtents = {2, 4, 2},
                                       const NavQueryFilter& filter = {}) const;
  // The cheapest path from start to end, each snapped to the mesh within
  // halfExtents; none when either has no polygon near it.
  std::optional<NavPath> FindPath(Vector3 start, Vector3 end, const NavQueryFilter& filter = {},
                                  Vector3 halfExtents = {2, 4, 2});

  // The polygons a polygon links to, its centre (none for a polygon that is
  // not there), and whether it is an off-mesh link between two points.
  std::vector<NavPolyRef> Connections(NavPolyRef poly) const;
  std::optional<Vector3> PolyCenter(NavPolyRef poly) const;
  bool IsOffMeshLink(NavPolyRef poly) const;

  // Penalties add up per polygon; removing takes off exactly what was
  // added (never below zero: false when more is removed than is there).
  void AddPenalty(NavPolyRef poly, std::uint32_t amount);
  bool RemovePenalty(NavPolyRef poly, std::uint32_t amount);
  std::uint64_t Penalty(NavPolyRef poly) const;
  std::size_t penalisedPolyCount() const { return penalties_.size(); }

  // Tile columns x and rows z, both inclusive, of the tiles whose ground
  // rectangle touches the bounds; tiles in it may be missing (no ground).
  struct TileRange {
    int xmin = 0, xmax = -1, zmin = 0, zmax = -1;
  };
  TileRange TilesTouching(const Bounds& bounds) const;
  // Replaces tile (x, z) with itself and `copies` copies of its polygons
  // that lie wholly inside `keep`, copy c lowered by drop * (c + 1)
  // metres; copies keep their links to each other and to the same copies
  // in neighbouring tiles. Anything but Copied leaves the tile unchanged.
  // Penalties on the tile's polygons are dropped (their references end).
  enum class TileCopies { Copied, NoTile, NoneAsked, NothingInside, TooBig, Refused };
  TileCopies AddTileCopies(int x, int z, const Bounds& keep, int copies, float drop);
  // Why copies were not made, for a log line.
  static const char* Describe(TileCopies result);

 private:
  struct Impl;
  explicit NavMesh(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  std::uint64_t key_ = 0;
  std::unordered_map<NavPolyRef, std::uint64_t> penalties_;
};

}  // namespace qw::engine
