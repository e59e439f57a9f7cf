// The line, quad and circle graphics' vertex and index arrays as worked
// examples.
#include <gtest/gtest.h>

#include <cmath>

#include "client/interface/InterfaceMesh.h"

namespace qw {
namespace {

using engine::Vector2;
using engine::Vector3;

std::vector<Vector3> Positions(const VertexHelper& vh) {
  std::vector<Vector3> out;
  for (const UIVertex& v : vh.vertices) out.push_back(v.position);
  return out;
}

// The size check returns from this helper when it fails, which keeps the loop from reading past
// the shorter list; the calling test goes on.
void ExpectNear(const std::vector<Vector3>& got, const std::vector<Vector3>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-4f) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-4f) << i;
    EXPECT_EQ(got[i].z, 0) << i;
  }
}

TEST(InterfaceMesh, ColoursBecomeBytesRoundedHalfToEven) {
  // 0.5 * 255 = 127.5 goes to 128 and 0.4 * 255 to 102. In the next case -1 and 2 are clamped to 0
  // and 255 before the conversion.
  EXPECT_EQ(MeshGraphic::ToBytes({0.5f, 1, 0, 0.4f}), (std::array<uint8_t, 4>{128, 255, 0, 102}));
  EXPECT_EQ(MeshGraphic::ToBytes({-1, 2, 0.1f, 1}), (std::array<uint8_t, 4>{0, 255, 26, 255}));
  // 127.5 / 255 lands on 127.5 exactly and goes to the even 128; 0.5 / 255 to 0.
  EXPECT_EQ(MeshGraphic::ToBytes({0.5f / 255, 2.5f / 255, 0, 0})[0], 0);
  // Rounding halves up would give 3 here; the even neighbour of 2.5 is 2.
  EXPECT_EQ(MeshGraphic::ToBytes({0.5f / 255, 2.5f / 255, 0, 0})[1], 2);
}

TEST(InterfaceMesh, ALineIsABarAroundItsSegment) {
  LineGraphic line;
  line.Initialize({0, 0}, {10, 0}, 4, {1, 0, 0, 1});
  VertexHelper vh;
  ASSERT_TRUE(line.Rebuild(vh));
  // A width of 4 puts the corners 2 to either side of the segment, the pair at its start before
  // the pair at its end.
  ExpectNear(Positions(vh), {{0, 2, 0}, {0, -2, 0}, {10, 2, 0}, {10, -2, 0}});
  // Two triangles sharing the diagonal from corner 0 to corner 3.
  EXPECT_EQ(vh.indices, (std::vector<uint32_t>{0, 1, 3, 0, 3, 2}));
  for (const UIVertex& v : vh.vertices) {
    EXPECT_EQ(v.color, (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(v.normal, Vector3{});
    EXPECT_EQ(v.uv0, Vector2{});
  }
  EXPECT_FALSE(line.Rebuild(vh)) << "clean until initialised again";
  // Initialising marks the line for another rebuild. A segment of no length has no direction to
  // widen across, so all four corners fall on its point instead of becoming NaN.
  line.Initialize({0, 0}, {0, 0}, 4, {1, 1, 1, 1});
  ASSERT_TRUE(line.Rebuild(vh));
  ExpectNear(Positions(vh), {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
}

TEST(InterfaceMesh, AQuadSpansItsExtentsAroundItsCentre) {
  QuadGraphic quad;
  // The second argument is half the size: x runs from 300 - 80 = 220 to 300 + 80 = 380.
  quad.Initialize({300, 0}, {80, 10}, {1, 0, 0, 0.4f});
  VertexHelper vh;
  quad.PopulateMesh(vh);
  ExpectNear(Positions(vh), {{220, -10, 0}, {220, 10, 0}, {380, -10, 0}, {380, 10, 0}});
  EXPECT_EQ(vh.indices, (std::vector<uint32_t>{0, 1, 3, 0, 3, 2}));
  EXPECT_EQ(vh.vertices[0].color, (std::array<uint8_t, 4>{255, 0, 0, 102}));
}

TEST(InterfaceMesh, AFilledQuarterCircleRunsFromTwelveToThree) {
  CircleGraphic circle;
  circle.Initialize(20, {1, 1, 1, 1}, 4, 1, true, 0.5f);
  VertexHelper vh;
  circle.PopulateMesh(vh);
  // Radius 20 on the centred pivot: 10; two segments of a quarter each.
  ExpectNear(Positions(vh),
             {{0, 10, 0}, {10, 0, 0}, {0, 0, 0}, {10, 0, 0}, {0, -10, 0}, {0, 0, 0}});
  // Each segment has three vertices of its own, arc start, arc end and centre, and the indices
  // visit the centre second. The thickness of 1 has no effect on a filled circle.
  EXPECT_EQ(vh.indices, (std::vector<uint32_t>{0, 2, 1, 3, 5, 4}));

  circle.Initialize(20, {1, 1, 1, 1}, 64, 1, true, 1);
  circle.PopulateMesh(vh);
  // The count is exact because PopulateMesh clears the helper, which still held the half circle's
  // six vertices.
  EXPECT_EQ(vh.vertices.size(), 64u * 3);
  EXPECT_NEAR(vh.vertices.back().position.y, 0, 1e-4f);
  EXPECT_NEAR(vh.vertices[vh.vertices.size() - 2].position.y, 10, 1e-4f) << "closes at twelve";
  circle.Initialize(20, {1, 1, 1, 1}, 64, 1, true, 0.25f);
  circle.PopulateMesh(vh);
  // A quarter of 64 segments is 16. The last vertex is the centre, so the one before it is where
  // the arc ends.
  EXPECT_EQ(vh.vertices.size(), 16u * 3);
  EXPECT_NEAR(vh.vertices[vh.vertices.size() - 2].position.x, 10, 1e-4f) << "ends at three";
}

TEST(InterfaceMesh, ARingIsMadeOfQuads) {
  CircleGraphic ring;
  ring.Initialize(20, {0, 1, 0, 1}, 4, 4, false, 0.25f);
  VertexHelper vh;
  ring.PopulateMesh(vh);
  // Outer 10, inner (20 - 4) / 2 = 8.
  ExpectNear(Positions(vh), {{0, 10, 0}, {10, 0, 0}, {8, 0, 0}, {0, 8, 0}});
  EXPECT_EQ(vh.indices, (std::vector<uint32_t>{0, 2, 1, 0, 3, 2}));

  // (20 - 30) / 2 would be negative; the inner radius stops at 0, so the inner corners meet in the
  // centre. The second quad's indices start at 4.
  ring.Initialize(20, {0, 1, 0, 1}, 4, 30, false, 0.5f);  // thickness past the radius
  ring.PopulateMesh(vh);
  ExpectNear(Positions(vh), {{0, 10, 0},
                             {10, 0, 0},
                             {0, 0, 0},
                             {0, 0, 0},
                             {10, 0, 0},
                             {0, -10, 0},
                             {0, 0, 0},
                             {0, 0, 0}});
  EXPECT_EQ(vh.indices, (std::vector<uint32_t>{0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6}));
}

TEST(InterfaceMesh, TooLittleOfACircleDrawsNothing) {
  CircleGraphic circle;
  // 64 * 0.01 = 0.64, less than one whole segment.
  circle.Initialize(20, {1, 1, 1, 1}, 64, 1, true, 0.01f);
  VertexHelper vh;
  // The stray vertex shows that the helper is emptied even when nothing is drawn.
  vh.AddVert({});
  circle.PopulateMesh(vh);
  EXPECT_TRUE(vh.vertices.empty());
  EXPECT_TRUE(vh.indices.empty());
}

TEST(InterfaceMesh, ThePivotScalesTheCircleOnly) {
  CircleGraphic circle;
  // The radius is the size times the pivot's y: 20 * 1 = 20 here, against 20 * 0.5 = 10 for the
  // centred pivot.
  circle.pivot = {0.5f, 1};
  circle.Initialize(20, {1, 1, 1, 1}, 4, 1, true, 0.25f);
  VertexHelper vh;
  circle.PopulateMesh(vh);
  EXPECT_NEAR(vh.vertices[0].position.y, 20, 1e-4f);
}

}  // namespace
}  // namespace qw
