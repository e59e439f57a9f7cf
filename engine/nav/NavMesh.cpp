/*
 * Builds, cuts, saves, loads and searches a tiled walkable mesh on top of Recast and Detour. Build
 * and ApplyCuts send triangles through the same layout, source and tile helpers, so a rebuilt tile
 * lines up with its neighbours. Save writes the live tiles behind a head with a key and a digest,
 * and Load checks both and the tiles' contents before the mesh library gets them. Path search runs
 * its own A* over the library's links, because it adds the per-polygon penalties kept beside the
 * mesh. Steps that replace a tile also drop the penalties of its polygons, whose references die
 * with it.
 */
#include "engine/nav/NavMesh.h"

#include <fmt/format.h>
#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <queue>

namespace qw::engine {

namespace {

// Polygon references leave this class as NavPolyRef and are cast back to dtPolyRef for the
// library, so the wider type has to hold every library reference without loss.
static_assert(sizeof(dtPolyRef) <= sizeof(NavPolyRef));

// Saved files start with this tag and version; a new layout of the file or
// of the tiles' build gets a new version, so old files are rebuilt.
constexpr char kTag[8] = {'Q', 'W', 'N', 'A', 'V', 'M', 'S', 'H'};
// Also hashed into KeyOf, so a new version changes the key of every mesh as well as the number in
// the file head.
constexpr std::uint32_t kVersion = 1;
// At most this many tiles; larger bounds get larger tiles. With 32-bit
// polygon references, 10 tile bits leave 12 for the polygons of a tile.
constexpr int kMaxTiles = 1024;
// Ten tile bits and twelve polygon bits use 22 of 32; the ten left over hold the tile's salt,
// which makes references to a removed tile fail the checked lookups.
constexpr int kMaxPolysPerTile = 1 << 12;
// Bounds the number of polygons one FindPath call may remember. Beyond it no new polygons are
// entered, and the search can end with a partial path.
constexpr int kMaxSearchNodes = 65536;
constexpr int kMaxCorners = 512;
// Node pool of the library's own query object. FindPath keeps its search nodes in its own map, so
// this does not limit path length.
constexpr int kMaxQueryNodes = 4096;

// Written and read as raw bytes. The reserved word fills the gap before the 64-bit fields, so key
// starts at byte 16 and the struct has no padding with unset contents.
struct FileHead {
  char tag[8];
  std::uint32_t version;
  std::uint32_t reserved;
  std::uint64_t key;
  // Covers the payload alone, not this head; Load compares tag, version, key and size one by one.
  std::uint64_t digest;
  std::uint64_t payloadSize;
};

// Takes the running hash as its first argument, so calls can be chained over several pieces of
// data. An empty piece returns the hash unchanged, which is why variable-length data needs its
// count hashed too.
std::uint64_t Fnv(std::uint64_t h, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}
constexpr std::uint64_t kFnvBasis = 1469598103934665603ull;

// Appends raw bytes in memory order. The size test matters for an empty source, whose pointer may
// be null and must not reach memcpy.
void Put(std::vector<std::uint8_t>& out, const void* data, std::size_t size) {
  const std::size_t at = out.size();
  out.resize(at + size);
  if (size) std::memcpy(out.data() + at, data, size);
}

// Reads fixed-size values from a byte span; false once past its end.
struct Cursor {
  std::span<const std::uint8_t> bytes;
  // Never passes bytes.size(), so the unsigned subtractions below cannot wrap round.
  std::size_t at = 0;
  template <class T>
  bool Get(T& value) {
    // A failed read changes neither the value nor the position. T must be a type that may be
    // filled by memcpy.
    if (bytes.size() - at < sizeof(T)) return false;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
  }
  std::size_t left() const { return bytes.size() - at; }
};

// Rounds up to a multiple of four, as the library does for each section of a tile: 5 becomes 8,
// and 8 stays 8.
constexpr int Align4(int x) { return (x + 3) & ~3; }

// The mesh library trusts a tile's counts; they are checked against the
// tile's size and each other before it sees them.
std::string CheckTile(const std::uint8_t* data, std::size_t size) {
  // Returns an empty string for a tile that passes. The pointer must be aligned for floats and the
  // library's structs, since the sections are read in place further down; Load hands in a copy
  // from dtAlloc for that reason.
  if (size < sizeof(dtMeshHeader)) return "a tile is shorter than its header";
  dtMeshHeader h;
  std::memcpy(&h, data, sizeof h);
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION)
    return "a tile has the wrong tag or version";
  const int counts[] = {h.vertCount,       h.polyCount,      h.maxLinkCount, h.detailMeshCount,
                        h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
  // The upper limit also keeps the int products below from overflowing: the largest element, a
  // 32-byte dtPoly, times 2^24 is 2^29 bytes.
  for (int c : counts)
    if (c < 0 || c > (1 << 24)) return "a tile has an impossible count";
  if (h.offMeshConCount != 0 || h.offMeshBase != h.polyCount)
    return "a tile has links this mesh never makes";
  // A polygon's index has to fit the bits that a reference reserves for it.
  if (h.polyCount > kMaxPolysPerTile) return "a tile has too many polygons";
  const std::uint64_t expected =
      std::uint64_t{static_cast<unsigned>(Align4(sizeof(dtMeshHeader)))} +
      Align4(static_cast<int>(sizeof(float)) * 3 * h.vertCount) +
      Align4(static_cast<int>(sizeof(dtPoly)) * h.polyCount) +
      Align4(static_cast<int>(sizeof(dtLink)) * h.maxLinkCount) +
      Align4(static_cast<int>(sizeof(dtPolyDetail)) * h.detailMeshCount) +
      Align4(static_cast<int>(sizeof(float)) * 3 * h.detailVertCount) +
      Align4(4 * h.detailTriCount) + Align4(static_cast<int>(sizeof(dtBVNode)) * h.bvNodeCount);
  // Once the sum matches exactly, each section pointer derived from the counts stays inside the
  // data, so this test must come before any section is read.
  if (expected != size) return "a tile's size does not match its counts";
  // The sections lie in the library's fixed order: header, vertices, polygons, links, detail
  // meshes, detail vertices, detail triangles, search tree. Each step must use the same rounded
  // size as the sum above.
  const std::uint8_t* p = data + Align4(sizeof(dtMeshHeader));
  const float* verts = reinterpret_cast<const float*>(p);
  p += Align4(static_cast<int>(sizeof(float)) * 3 * h.vertCount);
  const dtPoly* polys = reinterpret_cast<const dtPoly*>(p);
  p += Align4(static_cast<int>(sizeof(dtPoly)) * h.polyCount);
  // Links are stepped over unread, because addTile sets up the link array afresh and connects the
  // polygons itself.
  p += Align4(static_cast<int>(sizeof(dtLink)) * h.maxLinkCount);
  const dtPolyDetail* details = reinterpret_cast<const dtPolyDetail*>(p);
  p += Align4(static_cast<int>(sizeof(dtPolyDetail)) * h.detailMeshCount);
  p += Align4(static_cast<int>(sizeof(float)) * 3 * h.detailVertCount);
  const std::uint8_t* detailTris = p;
  p += Align4(4 * h.detailTriCount);
  const dtBVNode* nodes = reinterpret_cast<const dtBVNode*>(p);
  for (int i = 0; i < h.vertCount * 3; ++i)
    if (!std::isfinite(verts[i])) return "a tile has a vertex that is not a number";
  // The loop below reads details[i] for each polygon i, so the two counts must agree first.
  if (h.detailMeshCount != h.polyCount) return "a tile's detail meshes do not match its polygons";
  for (int i = 0; i < h.polyCount; ++i) {
    const dtPoly& poly = polys[i];
    if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON ||
        poly.getType() != DT_POLYTYPE_GROUND)
      return "a tile has a malformed polygon";
    for (int k = 0; k < poly.vertCount; ++k) {
      // Checked for the used corners only; slots past vertCount are not read.
      if (poly.verts[k] >= h.vertCount) return "a polygon names a vertex the tile lacks";
      // Neighbours inside the tile are stored plus one, with 0 for none: a value of 1 means
      // polygon 0. With DT_EXT_LINK set, the low byte is instead the side of the tile the edge
      // opens on, from 0 to 7.
      const unsigned short nei = poly.neis[k];
      if (nei && !(nei & DT_EXT_LINK) && nei - 1 >= h.polyCount)
        return "a polygon names a neighbour the tile lacks";
      if ((nei & DT_EXT_LINK) && (nei & 0xff) > 7) return "a polygon names a side no tile has";
    }
    const dtPolyDetail& d = details[i];
    // Summed in 64 bits, so a huge base plus a count cannot wrap round to a small number and pass.
    if (std::uint64_t{d.vertBase} + d.vertCount > static_cast<std::uint64_t>(h.detailVertCount) ||
        std::uint64_t{d.triBase} + d.triCount > static_cast<std::uint64_t>(h.detailTriCount))
      return "a detail mesh reaches past the tile's data";
    // Corner indices count the polygon's own vertices first and then its extra detail vertices. A
    // polygon of 5 corners with 2 extra ones allows 0 to 6. Each triangle takes four bytes, of
    // which the first three are corners.
    for (unsigned t = 0; t < d.triCount; ++t)
      for (int k = 0; k < 3; ++k)
        if (detailTris[(d.triBase + t) * 4 + k] >= poly.vertCount + d.vertCount)
          return "a detail triangle names a vertex the tile lacks";
  }
  for (int i = 0; i < h.bvNodeCount; ++i) {
    // A leaf holds a polygon index. A negative value is the distance to skip when the node's box
    // is missed: node 0 with -5 in a tree of 5 nodes leads to 5, just past the end, which is how a
    // walk finishes and so is allowed.
    const int link = nodes[i].i;
    if (link >= 0 ? link >= h.polyCount : i - link > h.bvNodeCount)
      return "a tile's search tree reaches past its nodes";
  }
  return {};
}

float Distance(const float* a, const float* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

dtQueryFilter MakeFilter(const NavQueryFilter& f) {
  dtQueryFilter d;
  // The library's polygon flags have 16 bits. BuildTile gives each polygon the single bit of its
  // area, so the area mask can serve directly as the include flags.
  d.setIncludeFlags(static_cast<unsigned short>(f.areaMask & 0xffff));
  d.setExcludeFlags(0);
  for (int a = 0; a < kNavAreaCount; ++a) d.setAreaCost(a, f.areaCost[a]);
  return d;
}

}  // namespace

// Owns the two library objects. The query keeps a pointer to the mesh, so it is freed first.
struct NavMesh::Impl {
  dtNavMesh* mesh = dtAllocNavMesh();
  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  ~Impl() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
  // Call only after the mesh itself has been initialised; Build and Load rely on the left-to-right
  // order of || for this.
  bool StartQuery() { return dtStatusSucceed(query->init(mesh, kMaxQueryNodes)); }
};

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because the unique_ptr member needs the complete Impl to destroy it.
NavMesh::~NavMesh() = default;

// Hashes everything that shapes a mesh: version, input, bounds and settings. Two equal keys let a
// saved mesh stand in for a new build, so a setting that changes the tiles has to be added here
// too.
std::uint64_t NavMesh::KeyOf(const NavInput& input, const Bounds& bounds,
                             const NavBuildSettings& s) {
  std::uint64_t h = Fnv(kFnvBasis, &kVersion, sizeof kVersion);
  const std::uint64_t digest = input.Digest();
  h = Fnv(h, &digest, sizeof digest);
  // Values are gathered into plain arrays so that only the numbers are hashed, never struct
  // padding. Floats go in bit for bit, so the smallest change gives another key.
  const float b[6] = {bounds.center.x, bounds.center.y, bounds.center.z,
                      bounds.size.x,   bounds.size.y,   bounds.size.z};
  h = Fnv(h, b, sizeof b);
  const float f[] = {s.cellSize,
                     s.cellHeight,
                     s.agentHeight,
                     s.agentRadius,
                     s.agentClimb,
                     s.maxSlope,
                     s.maxEdgeLength,
                     s.maxSimplificationError,
                     s.detailSampleDistance,
                     s.detailSampleMaxError};
  h = Fnv(h, f, sizeof f);
  const int n[] = {s.tileCells, s.minRegionCells, s.mergeRegionCells};
  return Fnv(h, n, sizeof n);
}

namespace {

// How a mesh of these bounds and settings is cut into tiles, and the
// builder's settings for one tile.
struct Layout {
  rcConfig cfg{};
  Vector3 lo, hi;
  // Size of the tile grid; tile indices run from 0 to one less than these.
  int tilesX = 0, tilesZ = 0;
  // Side of a tile in world units, without its border.
  float tileWorld = 0;

  // The tile's box, with the border its build also looks at.
  rcConfig Tile(int tx, int tz) const {
    rcConfig c = cfg;
    // With lo.x at 0, tiles of 32 and a border of 5 cells of 0.25, tile 2 spans 62.75 to 97.25
    // instead of 64 to 96. Neighbours thus see 1.25 of each other's ground, which lets their
    // shared edges come out alike.
    c.bmin[0] = lo.x + tx * tileWorld - cfg.borderSize * cfg.cs;
    c.bmin[1] = lo.y;
    c.bmin[2] = lo.z + tz * tileWorld - cfg.borderSize * cfg.cs;
    c.bmax[0] = lo.x + (tx + 1) * tileWorld + cfg.borderSize * cfg.cs;
    c.bmax[1] = hi.y;
    c.bmax[2] = lo.z + (tz + 1) * tileWorld + cfg.borderSize * cfg.cs;
    return c;
  }
};

// Must give the same result for the same bounds and settings, because ApplyCuts compares its
// layout with the one the mesh was built on. Returns an empty string on success.
std::string MakeLayout(const Bounds& bounds, const NavBuildSettings& s, Layout& l) {
  l.lo = bounds.min();
  l.hi = bounds.max();
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(l.lo[i]) || !std::isfinite(l.hi[i])) return "the bounds are not finite";
  // The height may be zero, as for flat ground; only the ground area has to be positive.
  if (bounds.size.x <= 0 || bounds.size.z <= 0) return "the bounds are empty";
  if (s.cellSize <= 0 || s.cellHeight <= 0 || s.tileCells < 16)
    return "the settings are out of range";
  int tileCells = s.tileCells;
  // Doubles the tile side until the grid fits. Cells of 0.25 and 64 per tile make tiles of 16;
  // bounds of 1000 by 1000 then need 63 x 63 = 3969 tiles, too many. With 128 cells the side is 32
  // and the grid 32 x 32 = 1024, which just fits. The counts stay doubles until they are known to
  // be small enough for an int.
  for (;;) {
    const float tileWorld = static_cast<float>(tileCells) * s.cellSize;
    const double x = std::ceil(bounds.size.x / tileWorld), z = std::ceil(bounds.size.z / tileWorld);
    if (x * z <= kMaxTiles) {
      l.tilesX = static_cast<int>(x);
      l.tilesZ = static_cast<int>(z);
      break;
    }
    tileCells *= 2;
  }
  l.tileWorld = static_cast<float>(tileCells) * s.cellSize;
  rcConfig& cfg = l.cfg;
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlope;
  // Rounded against the character, so that the mesh does not promise room that is missing. With
  // cells 0.25 high, a height of 1.8 becomes 8 cells and a climb of 0.4 becomes 1; with cells 0.25
  // wide, a radius of 0.4 becomes 2.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / s.cellSize);
  cfg.maxSimplificationError = s.maxSimplificationError;
  // The settings give the side of a square in cells while the builder wants an area: 8 becomes 64
  // cells.
  cfg.minRegionArea = s.minRegionCells * s.minRegionCells;
  cfg.mergeRegionArea = s.mergeRegionCells * s.mergeRegionCells;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.tileSize = tileCells;
  // The border must be wider than the radius, or the erosion that starts at the edge of the tile's
  // box would eat into the tile proper. With a radius of 2 the border is 5, and a 64-cell tile is
  // built on a grid of 74.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.height = tileCells + 2 * cfg.borderSize;
  // A distance of 0 switches off height sampling inside polygons; other values are given in cells
  // and turned into world units here.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : s.cellSize * s.detailSampleDistance;
  cfg.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;
  return {};
}

// The input in the builder's form: flat vertices, and each triangle's
// extent on the ground so a tile looks only at the triangles over it.
struct Source {
  // Borrowed, so the NavInput must outlive this Source; BuildTile reads indices and areas through
  // it.
  const NavInput* input = nullptr;
  std::vector<float> verts;
  int vertCount = 0;
  // One entry per triangle as {min x, min z, max x, max z}; BuildTile's overlap test depends on
  // this order.
  std::vector<std::array<float, 4>> extent;
};

std::string MakeSource(const NavInput& input, Source& src) {
  // One area per triangle and three indices per triangle; later code indexes both arrays without
  // checking again.
  if (input.indices.size() != input.areas.size() * 3) return "the input is malformed";
  src.input = &input;
  src.verts.reserve(input.vertices.size() * 3);
  for (const Vector3& v : input.vertices) src.verts.insert(src.verts.end(), {v.x, v.y, v.z});
  src.vertCount = static_cast<int>(input.vertices.size());
  const std::size_t triCount = input.triangleCount();
  src.extent.resize(triCount);
  for (std::size_t t = 0; t < triCount; ++t) {
    float x0 = std::numeric_limits<float>::max(), z0 = x0, x1 = -x0, z1 = -x0;
    for (int k = 0; k < 3; ++k) {
      const int i = input.indices[t * 3 + k];
      // The one place where indices are checked. BuildTile passes them straight on to the
      // rasteriser.
      if (i < 0 || i >= src.vertCount) return "the input names a vertex it lacks";
      x0 = std::min(x0, input.vertices[i].x);
      x1 = std::max(x1, input.vertices[i].x);
      z0 = std::min(z0, input.vertices[i].z);
      z1 = std::max(z1, input.vertices[i].z);
    }
    src.extent[t] = {x0, z0, x1, z1};
  }
  return {};
}

// Boxes that merely touch count as overlapping. Height is left out because the marking call gets
// the cut's own height range.
bool Overlaps(const Bounds& b, const float* bmin, const float* bmax) {
  const Vector3 lo = b.min(), hi = b.max();
  return lo.x <= bmax[0] && hi.x >= bmin[0] && lo.z <= bmax[2] && hi.z >= bmin[2];
}

// Builds tile (tx, tz) with the cuts' footprints left out. Leaves data null
// when the tile has no ground; an error text when the library fails.
std::string BuildTile(const Layout& l, const Source& src, const NavBuildSettings& s, int tx, int tz,
                      std::span<const NavCut> cuts, unsigned char** data, int* size) {
  *data = nullptr;
  *size = 0;
  // On success with ground, *data is a block from the library's allocator that the caller must
  // give to addTile or release with dtFree. An empty string with null data is a normal result for
  // a tile without ground, so callers have to test both.
  const NavInput& input = *src.input;
  const rcConfig c = l.Tile(tx, tz);
  std::vector<int> tris;
  std::vector<std::size_t> tileTris;
  for (std::size_t t = 0; t < src.extent.size(); ++t) {
    const auto& e = src.extent[t];
    // Tested against the box with its border, so a triangle near an edge goes into several tiles.
    if (e[0] > c.bmax[0] || e[2] < c.bmin[0] || e[1] > c.bmax[2] || e[3] < c.bmin[2]) continue;
    tris.insert(tris.end(), input.indices.begin() + static_cast<std::ptrdiff_t>(t * 3),
                input.indices.begin() + static_cast<std::ptrdiff_t>(t * 3 + 3));
    tileTris.push_back(t);
  }
  // Leaves before any builder object is allocated; also spares the calls below an empty triangle
  // list.
  if (tileTris.empty()) return {};
  const int nt = static_cast<int>(tileTris.size());
  std::vector<unsigned char> areas(tileTris.size(), 0);
  rcContext ctx(false);
  // Walkable faces keep their area, shifted by one: the builder's 0 is
  // "not walkable".
  rcMarkWalkableTriangles(&ctx, c.walkableSlopeAngle, src.verts.data(), src.vertCount, tris.data(),
                          nt, areas.data());
  // An area of 2 is carried through the build as 3 and brought back to 2 near the end. Faces too
  // steep to walk on stay 0 and keep that meaning.
  for (std::size_t k = 0; k < tileTris.size(); ++k)
    if (areas[k]) areas[k] = static_cast<unsigned char>(input.areas[tileTris[k]] + 1);

  // Frees the builder's objects on every way out, including the early returns for errors and empty
  // tiles.
  struct Owned {
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcContourSet* cset = rcAllocContourSet();
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    ~Owned() {
      rcFreeHeightField(solid);
      rcFreeCompactHeightfield(chf);
      rcFreeContourSet(cset);
      rcFreePolyMesh(pmesh);
      rcFreePolyMeshDetail(dmesh);
    }
  } o;
  if (!rcCreateHeightfield(&ctx, *o.solid, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch) ||
      !rcRasterizeTriangles(&ctx, src.verts.data(), src.vertCount, tris.data(), areas.data(), nt,
                            *o.solid, c.walkableClimb))
    return "the builder could not rasterise a tile";
  // This filter can make spans walkable again, such as a kerb low enough to step on, while the
  // next two only take spans away. It therefore runs first, so that what it restores is still
  // tested for ledges and headroom.
  rcFilterLowHangingWalkableObstacles(&ctx, c.walkableClimb, *o.solid);
  rcFilterLedgeSpans(&ctx, c.walkableHeight, c.walkableClimb, *o.solid);
  rcFilterWalkableLowHeightSpans(&ctx, c.walkableHeight, *o.solid);
  if (!rcBuildCompactHeightfield(&ctx, c.walkableHeight, c.walkableClimb, *o.solid, *o.chf))
    return "the builder could not outline a tile";
  // Cut before the walls are pushed back by the radius, so the edge of a
  // cut keeps characters as far off as a wall does.
  std::vector<float> outline;
  for (const NavCut& cut : cuts) {
    // Fewer than three points enclose nothing.
    if (cut.outline.size() < 3 || !Overlaps(cut.Extent(), c.bmin, c.bmax)) continue;
    outline.clear();
    // The outline is flat: the point's y is the world's z. Its height here is a dummy, since the
    // range is passed separately.
    for (const Vector2& p : cut.outline) outline.insert(outline.end(), {p.x, 0, p.y});
    // A floor's height is rounded up to a whole cell and the library rounds
    // the range down: a cell's grace below, two above.
    rcMarkConvexPolyArea(&ctx, outline.data(), static_cast<int>(cut.outline.size()),
                         cut.minY - c.ch, cut.maxY + 2 * c.ch, RC_NULL_AREA, *o.chf);
  }
  // Each step needs the one before: regions grow from the distance field, which must be measured
  // on the eroded ground, and contours follow the regions. The border size makes the regions leave
  // the border out of the finished tile.
  if (!rcErodeWalkableArea(&ctx, c.walkableRadius, *o.chf) || !rcBuildDistanceField(&ctx, *o.chf) ||
      !rcBuildRegions(&ctx, *o.chf, c.borderSize, c.minRegionArea, c.mergeRegionArea) ||
      !rcBuildContours(&ctx, *o.chf, c.maxSimplificationError, c.maxEdgeLen, *o.cset))
    return "the builder could not outline a tile";
  // Nothing walkable was left, for instance when a cut covers all the ground. This is success with
  // null data.
  if (o.cset->nconts == 0) return {};
  if (!rcBuildPolyMesh(&ctx, *o.cset, c.maxVertsPerPoly, *o.pmesh) ||
      !rcBuildPolyMeshDetail(&ctx, *o.pmesh, *o.chf, c.detailSampleDist, c.detailSampleMaxError,
                             *o.dmesh))
    return "the builder could not make a tile's polygons";
  if (o.pmesh->npolys == 0) return {};
  if (o.pmesh->npolys > kMaxPolysPerTile) return "a tile has too many polygons";
  // Undoes the shift by one and gives each polygon the bit that query filters test: area 2 was
  // stored as 3, and gets flag 1 << 2 = 4.
  for (int i = 0; i < o.pmesh->npolys; ++i) {
    const int area = o.pmesh->areas[i] - 1;
    o.pmesh->areas[i] = static_cast<unsigned char>(area);
    o.pmesh->flags[i] = static_cast<unsigned short>(1u << area);
  }
  dtNavMeshCreateParams p{};
  p.verts = o.pmesh->verts;
  p.vertCount = o.pmesh->nverts;
  p.polys = o.pmesh->polys;
  p.polyAreas = o.pmesh->areas;
  p.polyFlags = o.pmesh->flags;
  p.polyCount = o.pmesh->npolys;
  p.nvp = o.pmesh->nvp;
  p.detailMeshes = o.dmesh->meshes;
  p.detailVerts = o.dmesh->verts;
  p.detailVertsCount = o.dmesh->nverts;
  p.detailTris = o.dmesh->tris;
  p.detailTriCount = o.dmesh->ntris;
  // World units here, unlike the builder's settings above, which are whole cells.
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.agentClimb;
  p.tileX = tx;
  // The library's second grid axis is called y but runs along the world's z.
  p.tileY = tz;
  p.tileLayer = 0;
  // The polygon mesh's own box, from which the contour step has already taken the border. The box
  // in c is larger and would shift the vertices.
  rcVcopy(p.bmin, o.pmesh->bmin);
  rcVcopy(p.bmax, o.pmesh->bmax);
  p.cs = c.cs;
  p.ch = c.ch;
  p.buildBvTree = true;
  if (!dtCreateNavMeshData(&p, data, size)) return "the mesh library refused a tile";
  return {};
}

std::uint64_t CutsDigest(std::span<const NavCut> cuts) {
  std::uint64_t h = kFnvBasis;
  for (const NavCut& cut : cuts) {
    // The count goes in before the points, so that moving a point from one cut to the next changes
    // the digest. The order of the cuts matters as well.
    const std::uint64_t n = cut.outline.size();
    h = Fnv(h, &n, sizeof n);
    for (const Vector2& p : cut.outline) {
      const float f[2] = {p.x, p.y};
      h = Fnv(h, f, sizeof f);
    }
    const float y[2] = {cut.minY, cut.maxY};
    h = Fnv(h, y, sizeof y);
  }
  return h;
}

}  // namespace

// Makes the whole mesh without cuts. On failure it returns null, writes the reason if the caller
// gave a place for it, and lets the half-built mesh free its tiles.
std::unique_ptr<NavMesh> NavMesh::Build(const NavInput& input, const Bounds& bounds,
                                        const NavBuildSettings& s, std::string* whyNot) {
  auto fail = [whyNot](std::string why) -> std::unique_ptr<NavMesh> {
    if (whyNot) *whyNot = std::move(why);
    return nullptr;
  };
  Layout layout;
  if (std::string why = MakeLayout(bounds, s, layout); !why.empty()) return fail(why);
  Source src;
  if (std::string why = MakeSource(input, src); !why.empty()) return fail(why);

  auto impl = std::make_unique<Impl>();
  dtNavMeshParams params{};
  params.orig[0] = layout.lo.x;
  params.orig[1] = layout.lo.y;
  params.orig[2] = layout.lo.z;
  params.tileWidth = layout.tileWorld;
  params.tileHeight = layout.tileWorld;
  // The full limits are used even for a small grid, so that reference bits are split the same way
  // in every mesh and Load can insist on these values.
  params.maxTiles = kMaxTiles;
  params.maxPolys = kMaxPolysPerTile;
  if (!dtStatusSucceed(impl->mesh->init(&params)) || !impl->StartQuery())
    return fail("the mesh library could not start a mesh");

  for (int tz = 0; tz < layout.tilesZ; ++tz)
    for (int tx = 0; tx < layout.tilesX; ++tx) {
      unsigned char* data = nullptr;
      int size = 0;
      if (std::string why = BuildTile(layout, src, s, tx, tz, {}, &data, &size); !why.empty())
        return fail(why);
      if (!data) continue;
      // With DT_TILE_FREE_DATA the mesh owns the block once addTile succeeds. If it fails,
      // ownership stays here and the block has to be freed by hand.
      if (!dtStatusSucceed(impl->mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data);
        return fail("the mesh library refused a tile");
      }
    }
  auto mesh = std::unique_ptr<NavMesh>(new NavMesh(std::move(impl)));
  mesh->key_ = KeyOf(input, bounds, s);
  return mesh;
}

// Needs the input, bounds and settings of the original build. A tile rebuilt here holds only the
// cuts passed in this call, so cuts from an earlier call that should remain there must be passed
// again.
bool NavMesh::ApplyCuts(const NavInput& input, const Bounds& bounds, const NavBuildSettings& s,
                        std::span<const NavCut> cuts, std::string* whyNot) {
  auto fail = [whyNot](std::string why) {
    if (whyNot) *whyNot = std::move(why);
    return false;
  };
  // With nothing to cut, the mesh and its key stay as they are.
  if (cuts.empty()) return true;
  Layout layout;
  if (std::string why = MakeLayout(bounds, s, layout); !why.empty()) return fail(why);
  dtNavMesh& m = *impl_->mesh;
  const dtNavMeshParams* params = m.getParams();
  // Exact float comparison is meant: both sides come from the same MakeLayout arithmetic, so equal
  // arguments give equal bits.
  if (params->orig[0] != layout.lo.x || params->orig[1] != layout.lo.y ||
      params->orig[2] != layout.lo.z || params->tileWidth != layout.tileWorld)
    return fail("the mesh was not built within these bounds and settings");
  Source src;
  if (std::string why = MakeSource(input, src); !why.empty()) return fail(why);

  // Every tile whose build (its border included) reaches a cut, each once.
  const float border = static_cast<float>(layout.cfg.borderSize) * layout.cfg.cs;
  std::vector<std::pair<int, int>> tiles;
  for (const NavCut& cut : cuts) {
    if (cut.outline.size() < 3) continue;
    const Bounds e = cut.Extent();
    auto column = [&](float x, float origin) {
      return static_cast<int>(std::floor((x - origin) / layout.tileWorld));
    };
    // Clamping to the grid also handles cuts wholly outside it: a cut far to the left gives an x1
    // below 0 while x0 is 0, so the loop adds nothing.
    const int x0 = std::max(0, column(e.min().x - border, layout.lo.x));
    const int x1 = std::min(layout.tilesX - 1, column(e.max().x + border, layout.lo.x));
    const int z0 = std::max(0, column(e.min().z - border, layout.lo.z));
    const int z1 = std::min(layout.tilesZ - 1, column(e.max().z + border, layout.lo.z));
    for (int x = x0; x <= x1; ++x)
      for (int z = z0; z <= z1; ++z) tiles.emplace_back(x, z);
  }
  // std::unique removes only neighbouring duplicates, so the list has to be sorted first.
  std::sort(tiles.begin(), tiles.end());
  tiles.erase(std::unique(tiles.begin(), tiles.end()), tiles.end());

  for (auto [x, z] : tiles) {
    unsigned char* data = nullptr;
    int size = 0;
    // The new tile is built before the old one is removed, so a failed build leaves the old tile
    // in place. All cuts are passed; BuildTile skips those that miss the tile.
    if (std::string why = BuildTile(layout, src, s, x, z, cuts, &data, &size); !why.empty())
      return fail(why);
    if (const dtMeshTile* old = m.getTileAt(x, z, 0); old && old->header) {
      // Both values are taken while the tile is still in the mesh, since removal changes its salt
      // and with it its reference.
      const dtTileRef ref = m.getTileRef(old);
      const unsigned int tileIndex = m.decodePolyIdTile(ref);
      if (dtStatusFailed(m.removeTile(ref, nullptr, nullptr))) {
        dtFree(data);
        return fail("the mesh library would not give up a tile");
      }
      // The rebuilt tile numbers its polygons anew, so penalties held under old references no
      // longer mean anything. Those of other tiles stay.
      std::erase_if(penalties_, [&](const auto& e) {
        return m.decodePolyIdTile(static_cast<dtPolyRef>(e.first)) == tileIndex;
      });
    }
    // Null data means that the cuts left no ground, and the tile's place stays empty.
    if (data && dtStatusFailed(m.addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(data);
      return fail("the mesh library refused a tile");
    }
  }
  // Saved now, the mesh no longer passes for the uncut one.
  const std::uint64_t digest = CutsDigest(cuts);
  // The old key is hashed in too, so the result still depends on the geometry, bounds and settings
  // as well as on the cuts.
  key_ = Fnv(Fnv(kFnvBasis, &key_, sizeof key_), &digest, sizeof digest);
  return true;
}

// Writes the head and then the payload: origin, tile width and height, the two limits, the tile
// count, and for each tile its size and bytes. Load reads in exactly this order. Penalties are not
// saved.
std::vector<std::uint8_t> NavMesh::Save() const {
  const dtNavMesh& m = *impl_->mesh;
  std::vector<std::uint8_t> payload;
  const dtNavMeshParams* p = m.getParams();
  Put(payload, p->orig, sizeof p->orig);
  Put(payload, &p->tileWidth, sizeof p->tileWidth);
  Put(payload, &p->tileHeight, sizeof p->tileHeight);
  // Copied to fixed-width integers so that the file does not depend on the size of int.
  const std::int32_t maxTiles = p->maxTiles, maxPolys = p->maxPolys;
  Put(payload, &maxTiles, sizeof maxTiles);
  Put(payload, &maxPolys, sizeof maxPolys);
  std::uint32_t count = 0;
  // Must use the same test as the writing loop below, or the count would not match the tiles that
  // follow.
  for (int i = 0; i < m.getMaxTiles(); ++i)
    if (const dtMeshTile* t = m.getTile(i); t->header && t->dataSize > 0) ++count;
  Put(payload, &count, sizeof count);
  for (int i = 0; i < m.getMaxTiles(); ++i) {
    const dtMeshTile* t = m.getTile(i);
    if (!t->header || t->dataSize <= 0) continue;
    const std::uint32_t size = static_cast<std::uint32_t>(t->dataSize);
    Put(payload, &size, sizeof size);
    Put(payload, t->data, size);
  }
  FileHead head{};
  std::memcpy(head.tag, kTag, sizeof kTag);
  head.version = kVersion;
  head.key = key_;
  head.digest = Fnv(kFnvBasis, payload.data(), payload.size());
  head.payloadSize = payload.size();
  std::vector<std::uint8_t> out;
  out.reserve(sizeof head + payload.size());
  Put(out, &head, sizeof head);
  Put(out, payload.data(), payload.size());
  return out;
}

// Accepts only the exact mesh the caller expects, whose key comes from KeyOf. Any failure returns
// null with a reason, and the tiles added so far are freed along with impl.
std::unique_ptr<NavMesh> NavMesh::Load(std::span<const std::uint8_t> bytes,
                                       std::uint64_t expectedKey, std::string* whyNot) {
  auto fail = [whyNot](std::string why) -> std::unique_ptr<NavMesh> {
    if (whyNot) *whyNot = std::move(why);
    return nullptr;
  };
  if (bytes.size() > kMaxBytes) return fail(fmt::format("it is larger than {} bytes", kMaxBytes));
  Cursor in{bytes};
  FileHead head{};
  if (!in.Get(head) || std::memcmp(head.tag, kTag, sizeof kTag) != 0)
    return fail("it is not a navigation mesh file");
  if (head.version != kVersion)
    return fail(fmt::format("it has format version {}, not {}", head.version, kVersion));
  if (head.key != expectedKey) return fail("it was built from other geometry or settings");
  // Compared with what follows the head, so both a short file and one with extra bytes are
  // refused.
  if (head.payloadSize != in.left()) return fail("it is truncated or has bytes past its end");
  // Checked before the payload is parsed, so a damaged file is reported as such and not as some
  // odd count.
  if (Fnv(kFnvBasis, bytes.data() + in.at, in.left()) != head.digest) return fail("it is damaged");

  dtNavMeshParams params{};
  std::int32_t maxTiles = 0, maxPolys = 0;
  std::uint32_t count = 0;
  if (!in.Get(params.orig) || !in.Get(params.tileWidth) || !in.Get(params.tileHeight) ||
      !in.Get(maxTiles) || !in.Get(maxPolys) || !in.Get(count))
    return fail("it is truncated");
  // Needed before the range test below, because a NaN fails every comparison and would slip
  // through it.
  for (float f :
       {params.orig[0], params.orig[1], params.orig[2], params.tileWidth, params.tileHeight})
    if (!std::isfinite(f)) return fail("its mesh parameters are not numbers");
  if (params.tileWidth <= 0 || params.tileHeight <= 0 || maxTiles != kMaxTiles ||
      maxPolys != kMaxPolysPerTile || count > static_cast<std::uint32_t>(kMaxTiles))
    return fail("its mesh parameters are out of range");
  params.maxTiles = maxTiles;
  params.maxPolys = maxPolys;
  auto impl = std::make_unique<Impl>();
  if (!dtStatusSucceed(impl->mesh->init(&params)) || !impl->StartQuery())
    return fail("the mesh library could not start a mesh");
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t size = 0;
    // The size is compared with what is left before anything is allocated for it.
    if (!in.Get(size) || size > in.left()) return fail("it is truncated");
    if (size < sizeof(dtMeshHeader)) return fail("a tile is shorter than its header");
    // Checked in its own (aligned) copy, which the mesh then owns.
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(size), DT_ALLOC_PERM));
    if (!data) return fail("out of memory");
    std::memcpy(data, bytes.data() + in.at, size);
    in.at += size;
    if (std::string why = CheckTile(data, size); !why.empty()) {
      dtFree(data);
      return fail(why);
    }
    if (!dtStatusSucceed(
            impl->mesh->addTile(data, static_cast<int>(size), DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(data);
      return fail("the mesh library refused a tile");
    }
  }
  if (in.left() != 0) return fail("it has bytes past its last tile");
  auto mesh = std::unique_ptr<NavMesh>(new NavMesh(std::move(impl)));
  mesh->key_ = expectedKey;
  return mesh;
}

int NavMesh::tileCount() const {
  const dtNavMesh& m = *impl_->mesh;
  int n = 0;
  // Slots without a header are free; getTile returns the slot either way.
  for (int i = 0; i < m.getMaxTiles(); ++i)
    if (m.getTile(i)->header) ++n;
  return n;
}

int NavMesh::polyCount() const {
  const dtNavMesh& m = *impl_->mesh;
  int n = 0;
  for (int i = 0; i < m.getMaxTiles(); ++i)
    if (const dtMeshTile* t = m.getTile(i); t->header) n += t->header->polyCount;
  return n;
}

// Returns the nearest point on a polygon that the filter allows, within the box around p, or
// nothing.
std::optional<NavPoint> NavMesh::NearestPoint(Vector3 p, Vector3 halfExtents,
                                              const NavQueryFilter& filter) const {
  const dtQueryFilter f = MakeFilter(filter);
  const float c[3] = {p.x, p.y, p.z}, e[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
  dtPolyRef ref = 0;
  float at[3];
  // The library reports success even when it finds no polygon, leaving the reference at 0, so both
  // have to be tested.
  if (!dtStatusSucceed(impl_->query->findNearestPoly(c, e, &f, &ref, at)) || !ref)
    return std::nullopt;
  // The library clamps the search box to each tile's height range, so it
  // can answer a floor far above or below the box; that is no answer.
  if (std::abs(at[1] - p.y) > halfExtents.y) return std::nullopt;
  return NavPoint{ref, {at[0], at[1], at[2]}};
}

// Finds the cheapest chain of polygons with A*, then has the library pull it tight into corners.
// If the end cannot be reached, the result is a path to the polygon that came closest, with
// complete set to false. Nothing is returned only when start or end has no allowed polygon nearby.
std::optional<NavPath> NavMesh::FindPath(Vector3 start, Vector3 end, const NavQueryFilter& given,
                                         Vector3 halfExtents) {
  // An area whose cost is not a number of zero or more is not crossed: a
  // negative cost would let the search go round in circles.
  NavQueryFilter filter = given;
  // Done before the two lookups, so that neither end of the path is placed in such an area.
  for (int a = 0; a < kNavAreaCount; ++a)
    if (!std::isfinite(filter.areaCost[a]) || filter.areaCost[a] < 0) filter.areaMask &= ~(1 << a);
  const auto from = NearestPoint(start, halfExtents, filter);
  const auto to = NearestPoint(end, halfExtents, filter);
  if (!from || !to) return std::nullopt;
  const dtNavMesh& m = *impl_->mesh;
  dtNavMeshQuery& q = *impl_->query;

  // Each polygon is entered once; crossing it costs the metres from where
  // the path enters to where it leaves, times its area's cost, plus its
  // penalty. Positions are the middles of the edges crossed.
  auto crossing = [&](const dtPoly* poly, NavPolyRef ref, const float* a, const float* b) {
    // Crossing 3 metres of an area with cost 2 and a penalty of twice kPenaltyPerMetre costs 3 * 2
    // + 2 = 8. The penalty is charged in full however short the crossing is, in the first and last
    // polygon too.
    return static_cast<double>(Distance(a, b)) * filter.areaCost[poly->getArea()] +
           static_cast<double>(Penalty(ref)) / kPenaltyPerMetre;
  };
  auto allowed = [&](const dtPoly* poly) {
    // The area is compared with kNavAreaCount before it indexes the cost table.
    return (poly->flags & filter.areaMask & 0xffff) != 0 && poly->getArea() < kNavAreaCount &&
           std::isfinite(filter.areaCost[poly->getArea()]) && filter.areaCost[poly->getArea()] >= 0;
  };
  // Straight distance times the lowest area cost can't exceed the area cost of any real way to the
  // end, and penalties only add to it. Costs of 1, 2 and 0.5 give 0.5. A NaN drops out through the
  // order of the arguments to min and max.
  float cheapest = 1;
  for (float c : filter.areaCost) cheapest = std::min(cheapest, std::max(c, 0.0f));

  struct Node {
    // Cost up to pos, the point where the path enters this polygon. Crossing the polygon itself is
    // added only when the path leaves it.
    double cost = 0;
    float pos[3];
    // 0 marks the start.
    NavPolyRef parent = 0;
    bool closed = false;
  };
  // References to elements of an unordered_map survive later insertions. The main loop depends on
  // this: it holds one node while adding others.
  std::unordered_map<NavPolyRef, Node> nodes;
  using Entry = std::pair<double, NavPolyRef>;
  // std::greater puts the lowest estimate on top. Entries are not updated when a cheaper way is
  // found; a second one is pushed, and leftovers are skipped once the node is closed.
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
  const float endPos[3] = {to->position.x, to->position.y, to->position.z};
  // The start keeps cost 0 and parent 0 throughout: no way back to it can be cheaper, so the walk
  // along the parents ends here.
  Node& first = nodes[from->poly];
  first.pos[0] = from->position.x;
  first.pos[1] = from->position.y;
  first.pos[2] = from->position.z;
  open.push({Distance(first.pos, endPos) * cheapest, from->poly});
  // The polygon whose entry point lies nearest the end so far; it becomes the goal if the real one
  // is never reached.
  NavPolyRef best = from->poly;
  float bestLeft = Distance(first.pos, endPos);
  // Stays negative until the end is reached. Real costs are never negative, since areas with
  // negative costs were masked out above.
  double endCost = -1;
  while (!open.empty()) {
    const auto [f, ref] = open.top();
    open.pop();
    Node& node = nodes[ref];
    if (node.closed) continue;
    node.closed = true;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    // The unchecked lookup does no validation; each reference here comes from the nearest-point
    // query or from the mesh's own links.
    m.getTileAndPolyByRefUnsafe(static_cast<dtPolyRef>(ref), &tile, &poly);
    if (ref == to->poly) {
      // Adds the last stretch, from the entry point to the end position. When start and end share
      // a polygon, this is the whole cost.
      endCost = node.cost + crossing(poly, ref, node.pos, endPos);
      best = ref;
      break;
    }
    for (unsigned int l = poly->firstLink; l != DT_NULL_LINK; l = tile->links[l].next) {
      const NavPolyRef next = tile->links[l].ref;
      // Skips empty links and the step straight back to where the path came from.
      if (!next || next == node.parent) continue;
      const dtMeshTile* nextTile = nullptr;
      const dtPoly* nextPoly = nullptr;
      m.getTileAndPolyByRefUnsafe(static_cast<dtPolyRef>(next), &nextTile, &nextPoly);
      if (!allowed(nextPoly)) continue;
      // The middle of the edge (or, between tiles, of the part of it)
      // that the link crosses.
      const dtLink& link = tile->links[l];
      const float* v0 = &tile->verts[poly->verts[link.edge] * 3];
      const float* v1 = &tile->verts[poly->verts[(link.edge + 1) % poly->vertCount] * 3];
      // Links between tiles store the shared part of the edge as fractions of 255. With bmin 51
      // and bmax 153, t is 204 / 510 = 0.4. Links inside a tile have side 0xff and use the middle
      // of the edge.
      float t = 0.5f;
      if (link.side != 0xff && (link.bmin != 0 || link.bmax != 255))
        t = (static_cast<float>(link.bmin) + static_cast<float>(link.bmax)) / (2 * 255.0f);
      const float mid[3] = {v0[0] + (v1[0] - v0[0]) * t, v0[1] + (v1[1] - v0[1]) * t,
                            v0[2] + (v1[2] - v0[2]) * t};
      const double cost = node.cost + crossing(poly, ref, node.pos, mid);
      auto found = nodes.find(next);
      if (found != nodes.end() && found->second.cost <= cost) continue;
      // The limit stops new polygons only; those already known can still get a cheaper way.
      if (found == nodes.end() && nodes.size() >= kMaxSearchNodes) continue;
      Node& n = nodes[next];
      n.cost = cost;
      std::memcpy(n.pos, mid, sizeof mid);
      n.parent = ref;
      // A cheaper way reopens a closed polygon, because its entry point has moved and the costs
      // beyond it must be worked out again.
      n.closed = false;
      const float leftToGo = Distance(mid, endPos);
      if (leftToGo < bestLeft) {
        bestLeft = leftToGo;
        best = next;
      }
      open.push({cost + leftToGo * cheapest, next});
    }
  }

  NavPath path;
  path.complete = endCost >= 0;
  // Follows the parents from the goal back to the start, so the list is reversed afterwards. The
  // size test bounds the walk by the number of nodes.
  for (NavPolyRef r = best; r && path.polys.size() <= nodes.size(); r = nodes[r].parent)
    path.polys.push_back(r);
  std::reverse(path.polys.begin(), path.polys.end());
  // For a partial path this is the cost of reaching the entry point of the last polygon, without
  // crossing it.
  path.cost = path.complete ? endCost : nodes[best].cost;

  float last[3];
  std::memcpy(last, endPos, sizeof last);
  // A partial path ends at the point of its last polygon nearest the wished-for end, because the
  // corner search needs an end that lies on the chain.
  if (!path.complete) q.closestPointOnPoly(static_cast<dtPolyRef>(best), endPos, last, nullptr);
  std::vector<dtPolyRef> polys(path.polys.begin(), path.polys.end());
  std::vector<float> corners(kMaxCorners * 3);
  int cornerCount = 0;
  const float startPos[3] = {from->position.x, from->position.y, from->position.z};
  // At most kMaxCorners corners are written. A longer path gets its first ones only, while
  // path.polys still names every polygon.
  q.findStraightPath(startPos, last, polys.data(), static_cast<int>(polys.size()), corners.data(),
                     nullptr, nullptr, &cornerCount, kMaxCorners, 0);
  for (int i = 0; i < cornerCount; ++i)
    path.corners.push_back({corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]});
  return path;
}

// Gives the polygons linked to this one, whatever their area or penalty. A zero or outdated
// reference gives an empty list, since the checked lookup compares the tile's salt.
std::vector<NavPolyRef> NavMesh::Connections(NavPolyRef poly) const {
  std::vector<NavPolyRef> out;
  const dtMeshTile* tile = nullptr;
  const dtPoly* p = nullptr;
  if (!poly ||
      dtStatusFailed(impl_->mesh->getTileAndPolyByRef(static_cast<dtPolyRef>(poly), &tile, &p)))
    return out;
  for (unsigned int l = p->firstLink; l != DT_NULL_LINK; l = tile->links[l].next)
    if (const NavPolyRef next = tile->links[l].ref) out.push_back(next);
  return out;
}

// The mean of the polygon's corners, which lies inside it on the ground because the polygons are
// convex. Its height comes from the corners alone, not from the finer detail mesh.
std::optional<Vector3> NavMesh::PolyCenter(NavPolyRef poly) const {
  const dtMeshTile* tile = nullptr;
  const dtPoly* p = nullptr;
  if (!poly ||
      dtStatusFailed(impl_->mesh->getTileAndPolyByRef(static_cast<dtPolyRef>(poly), &tile, &p)) ||
      p->vertCount == 0)
    return std::nullopt;
  Vector3 sum;
  for (int i = 0; i < p->vertCount; ++i) {
    const float* v = &tile->verts[p->verts[i] * 3];
    sum = sum + Vector3{v[0], v[1], v[2]};
  }
  return sum * (1.0f / static_cast<float>(p->vertCount));
}

// A zero or outdated reference answers false, the same as a ground polygon.
bool NavMesh::IsOffMeshLink(NavPolyRef poly) const {
  const dtMeshTile* tile = nullptr;
  const dtPoly* p = nullptr;
  return poly &&
         dtStatusSucceed(
             impl_->mesh->getTileAndPolyByRef(static_cast<dtPolyRef>(poly), &tile, &p)) &&
         p->getType() == DT_POLYTYPE_OFFMESH_CONNECTION;
}

void NavMesh::AddPenalty(NavPolyRef poly, std::uint32_t amount) {
  // Penalties from several callers add up on one polygon. A zero amount makes no entry, so the map
  // does not fill with polygons that cost nothing extra.
  if (poly && amount) penalties_[poly] += amount;
}

// Returns whether the full amount was there to take. From 500, taking 200 leaves 300 and returns
// true; taking 700 clears the entry and returns false. After ApplyCuts or AddTileCopies has
// replaced the tile, the entry is gone and a removal with a nonzero amount returns false.
bool NavMesh::RemovePenalty(NavPolyRef poly, std::uint32_t amount) {
  auto it = penalties_.find(poly);
  if (it == penalties_.end()) return amount == 0;
  const bool enough = it->second >= amount;
  it->second = enough ? it->second - amount : 0;
  if (it->second == 0) penalties_.erase(it);
  return enough;
}

std::uint64_t NavMesh::Penalty(NavPolyRef poly) const {
  auto it = penalties_.find(poly);
  return it == penalties_.end() ? 0 : it->second;
}

// Both ends of the range are inclusive and are not clamped to the grid, so they can be negative or
// past the last tile. A box ending exactly on a tile's edge also takes in the next tile.
NavMesh::TileRange NavMesh::TilesTouching(const Bounds& bounds) const {
  const dtNavMesh& m = *impl_->mesh;
  const Vector3 lo = bounds.min(), hi = bounds.max();
  const float a[3] = {lo.x, lo.y, lo.z}, b[3] = {hi.x, hi.y, hi.z};
  TileRange r;
  m.calcTileLoc(a, &r.xmin, &r.zmin);
  m.calcTileLoc(b, &r.xmax, &r.zmax);
  return r;
}

const char* NavMesh::Describe(TileCopies result) {
  switch (result) {
    case TileCopies::Copied:
      return "the copies were made";
    case TileCopies::NoTile:
      return "there is no tile there";
    case TileCopies::NoneAsked:
      return "no copies were asked for";
    case TileCopies::NothingInside:
      return "no polygon of the tile lies inside";
    case TileCopies::TooBig:
      return "the copies do not fit in a tile";
    case TileCopies::Refused:
      return "the mesh library refused the tile";
  }
  return "";
}

// Replaces a tile with one that also holds lowered copies of its polygons inside the box, copy
// number c lying c times drop below the original. The finished tile is turned back into the
// builder's input, extended and built again. Until the old tile is removed, each refusal leaves
// the mesh unchanged.
NavMesh::TileCopies NavMesh::AddTileCopies(int x, int z, const Bounds& keep, int copies,
                                           float drop) {
  dtNavMesh& m = *impl_->mesh;
  const dtMeshTile* tile = m.getTileAt(x, z, 0);
  if (!tile || !tile->header) return TileCopies::NoTile;
  if (copies <= 0 || !std::isfinite(drop) || drop <= 0) return TileCopies::NoneAsked;
  const dtMeshHeader& h = *tile->header;
  const int nv = h.vertCount, np = h.polyCount;

  // Vertices inside, by their new index among those kept; polygons kept
  // when all their vertices are.
  std::vector<int> keptVert(static_cast<std::size_t>(nv), -1);
  int keptVerts = 0;
  for (int i = 0; i < nv; ++i) {
    const float* v = &tile->verts[i * 3];
    if (keep.Contains({v[0], v[1], v[2]})) keptVert[static_cast<std::size_t>(i)] = keptVerts++;
  }
  std::vector<int> keptPoly(static_cast<std::size_t>(np), -1);
  std::vector<int> kept;
  for (int i = 0; i < np; ++i) {
    const dtPoly& p = tile->polys[i];
    if (p.getType() != DT_POLYTYPE_GROUND) continue;
    bool inside = true;
    for (int k = 0; k < p.vertCount && inside; ++k) inside = keptVert[p.verts[k]] >= 0;
    if (!inside) continue;
    keptPoly[static_cast<std::size_t>(i)] = static_cast<int>(kept.size());
    kept.push_back(i);
  }
  if (kept.empty()) return TileCopies::NothingInside;
  // Counted in 64 bits so that a huge number of copies is refused, not wrapped round. 100 vertices
  // with 40 kept and 3 copies give 220. The vertex total must stay below 0xffff, the mark for an
  // unused corner.
  const std::int64_t totalVerts = nv + std::int64_t{copies} * keptVerts;
  const std::int64_t totalPolys =
      np + std::int64_t{copies} * static_cast<std::int64_t>(kept.size());
  if (totalVerts >= 0xffff || totalPolys > kMaxPolysPerTile || h.offMeshConCount != 0)
    return TileCopies::TooBig;

  // The tile stores one over the cell size as its quantising factor, so this gets the cell size
  // back and lets vertices return to their old grid positions.
  const float cs = 1.0f / h.bvQuantFactor;
  // The floor of the box goes down far enough for the lowest copy. With a tile from 0 to 5, a drop
  // of 4 and 3 copies it reaches -12, a range of 17. The step ch is then its minimum of 0.001, or
  // 17000 steps; over 120 it would be 0.002, and the 60000 steps still fit in 16 bits.
  float bmin[3] = {h.bmin[0], h.bmin[1] - drop * static_cast<float>(copies), h.bmin[2]};
  float bmax[3] = {h.bmax[0], h.bmax[1], h.bmax[2]};
  // Heights are stored in steps of ch; fine enough over the whole drop.
  const float ch = std::max((bmax[1] - bmin[1]) / 60000.0f, 0.001f);

  constexpr int nvp = DT_VERTS_PER_POLYGON;
  constexpr unsigned short kNone = 0xffff;
  std::vector<unsigned short> verts;
  std::vector<unsigned short> polys;
  std::vector<unsigned char> areas;
  std::vector<unsigned short> flags;
  std::vector<unsigned int> detailMeshes;
  std::vector<float> detailVerts;
  std::vector<unsigned char> detailTris;
  verts.reserve(static_cast<std::size_t>(totalVerts) * 3);
  // Each polygon takes two runs of nvp values: its vertices, then the neighbour across each edge.
  polys.reserve(static_cast<std::size_t>(totalPolys) * 2 * nvp);

  auto addVert = [&](const float* v, float dy) {
    verts.push_back(static_cast<unsigned short>(std::lround((v[0] - bmin[0]) / cs)));
    verts.push_back(static_cast<unsigned short>(std::lround((v[1] + dy - bmin[1]) / ch)));
    verts.push_back(static_cast<unsigned short>(std::lround((v[2] - bmin[2]) / cs)));
  };
  // The builder's form of a neighbour: a polygon index, a portal to the
  // tile on one side, or a border.
  auto neighbour = [](unsigned short nei, auto&& inner) -> unsigned short {
    // Reverses the translation dtCreateNavMeshData makes, which will be applied again to the
    // result. Inner neighbours are stored plus one, so inner gets the index from zero; 0x800f
    // stands for a border without a neighbour.
    if (nei == 0) return 0x800f;
    if (nei & DT_EXT_LINK) {
      switch (nei & 0xff) {
        case 4:
          return 0x8000;
        case 2:
          return 0x8001;
        case 0:
          return 0x8002;
        case 6:
          return 0x8003;
        default:
          return 0x800f;
      }
    }
    return inner(nei - 1);
  };
  // Adds polygon i of the old tile, lowered by dy. Null maps mean that the numbering is unchanged,
  // as for the originals. For copies the maps give the place among the kept ones: with nv 100, 40
  // kept vertices and copy c = 1, kept vertex 5 becomes 100 + 40 + 5 = 145.
  auto addPoly = [&](int i, int vertBase, const std::vector<int>* vertMap, int polyBase,
                     const std::vector<int>* polyMap, float dy) {
    const dtPoly& p = tile->polys[i];
    for (int k = 0; k < nvp; ++k)
      polys.push_back(k < p.vertCount
                          ? static_cast<unsigned short>(
                                vertBase + (vertMap ? (*vertMap)[p.verts[k]] : p.verts[k]))
                          : kNone);
    for (int k = 0; k < nvp; ++k) {
      if (k >= p.vertCount) {
        polys.push_back(kNone);
        continue;
      }
      polys.push_back(neighbour(p.neis[k], [&](int other) -> unsigned short {
        if (!polyMap) return static_cast<unsigned short>(polyBase + other);
        const int mapped = (*polyMap)[static_cast<std::size_t>(other)];
        // A neighbour that was not copied turns this edge of the copy into a border.
        return mapped < 0 ? 0x800f : static_cast<unsigned short>(polyBase + mapped);
      }));
    }
    areas.push_back(p.getArea());
    flags.push_back(p.flags);
    // The detail mesh: the polygon's own vertices first, then its extra ones.
    const dtPolyDetail& d = tile->detailMeshes[i];
    const auto base = static_cast<unsigned int>(detailVerts.size() / 3);
    for (int k = 0; k < p.vertCount; ++k) {
      const float* v = &tile->verts[p.verts[k] * 3];
      detailVerts.insert(detailVerts.end(), {v[0], v[1] + dy, v[2]});
    }
    for (unsigned k = 0; k < d.vertCount; ++k) {
      const float* v = &tile->detailVerts[(d.vertBase + k) * 3];
      detailVerts.insert(detailVerts.end(), {v[0], v[1] + dy, v[2]});
    }
    // First vertex, vertex count, first triangle, triangle count. The triangles' corners count
    // from the polygon's own first vertex, so they can be copied unchanged.
    detailMeshes.insert(detailMeshes.end(),
                        {base, static_cast<unsigned int>(p.vertCount + d.vertCount),
                         static_cast<unsigned int>(detailTris.size() / 4), d.triCount});
    detailTris.insert(detailTris.end(), tile->detailTris + d.triBase * 4,
                      tile->detailTris + (d.triBase + d.triCount) * 4);
  };

  // Originals come first, then one block per copy in the order of keptVert. The bases passed to
  // addPoly below assume exactly this layout.
  for (int i = 0; i < nv; ++i) addVert(&tile->verts[i * 3], 0);
  for (int c = 0; c < copies; ++c)
    for (int i = 0; i < nv; ++i)
      if (keptVert[static_cast<std::size_t>(i)] >= 0)
        addVert(&tile->verts[i * 3], -drop * static_cast<float>(c + 1));
  // Polygons follow the same scheme: originals keep their index, and copy c starts at np plus c
  // times the number kept.
  for (int i = 0; i < np; ++i) addPoly(i, 0, nullptr, 0, nullptr, 0);
  for (int c = 0; c < copies; ++c)
    for (int i : kept)
      addPoly(i, nv + c * keptVerts, &keptVert, np + c * static_cast<int>(kept.size()), &keptPoly,
              -drop * static_cast<float>(c + 1));

  dtNavMeshCreateParams p{};
  p.verts = verts.data();
  p.vertCount = static_cast<int>(verts.size() / 3);
  p.polys = polys.data();
  p.polyAreas = areas.data();
  p.polyFlags = flags.data();
  p.polyCount = static_cast<int>(areas.size());
  p.nvp = nvp;
  p.detailMeshes = detailMeshes.data();
  p.detailVerts = detailVerts.data();
  p.detailVertsCount = static_cast<int>(detailVerts.size() / 3);
  p.detailTris = detailTris.data();
  p.detailTriCount = static_cast<int>(detailTris.size() / 4);
  // Taken from the old header, where they are already in world units.
  p.walkableHeight = h.walkableHeight;
  p.walkableRadius = h.walkableRadius;
  p.walkableClimb = h.walkableClimb;
  p.tileX = x;
  p.tileY = z;
  p.tileLayer = 0;
  std::memcpy(p.bmin, bmin, sizeof bmin);
  std::memcpy(p.bmax, bmax, sizeof bmax);
  p.cs = cs;
  p.ch = ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) return TileCopies::Refused;

  // The old tile's bytes, to put back should the new one be refused.
  std::vector<unsigned char> old(tile->data, tile->data + tile->dataSize);
  // Taken before the removal, which changes the tile's salt. The removal also frees the tile's
  // data, so neither tile's arrays nor h may be read after it; that is why the bytes were copied
  // first.
  const dtTileRef ref = m.getTileRef(tile);
  const unsigned int tileIndex = m.decodePolyIdTile(ref);
  if (dtStatusFailed(m.removeTile(ref, nullptr, nullptr))) {
    dtFree(data);
    return TileCopies::Refused;
  }
  // Dropped even if the old tile is put back below, because it then returns under a new salt and
  // the old references stay dead.
  std::erase_if(penalties_, [&](const auto& e) {
    return m.decodePolyIdTile(static_cast<dtPolyRef>(e.first)) == tileIndex;
  });
  if (dtStatusFailed(m.addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
    dtFree(data);
    // The mesh frees its tiles' data through the library, so the bytes must go into a block from
    // dtAlloc; the vector's own storage cannot be handed over.
    auto* back = static_cast<unsigned char*>(dtAlloc(static_cast<int>(old.size()), DT_ALLOC_PERM));
    if (back) {
      std::memcpy(back, old.data(), old.size());
      if (dtStatusFailed(
              m.addTile(back, static_cast<int>(old.size()), DT_TILE_FREE_DATA, 0, nullptr)))
        dtFree(back);
    }
    return TileCopies::Refused;
  }
  return TileCopies::Copied;
}

}  // namespace qw::engine
