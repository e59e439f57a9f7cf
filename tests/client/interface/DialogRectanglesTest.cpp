// A server's dialog rectangle that is not a number: the dialog opens at a
// place of its own and the frames go on drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "client/interface/Dialogs.h"
#include "tests/client/interface/InterfaceFixture.h"

namespace qw {
namespace {

// Sends each kind of sized dialog a rectangle with NaN or infinite edges, lets three frames run,
// and checks the anchors the dialog ended up with. Placed fills the fields the three message types
// share, and the option menu adds its own lists.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

template <class M>
M Placed(float xMin, float yMin, float xMax, float yMax) {
  M m;
  m.xMin = xMin;
  m.yMin = yMin;
  m.xMax = xMax;
  m.yMax = yMax;
  m.menuID = "quest";
  m.title = "Notice";
  return m;
}

TEST(DialogRectangles, ADialogPlacedAtNoNumberIsDrawnInsideTheScreen) {
  struct Case {
    float xMin, yMin, xMax, yMax;
  } cases[] = {
      {kNaN, kNaN, kNaN, kNaN},
      {0.25f, 0.25f, kNaN, 0.75f},
      {-kInf, 0, kInf, 1},
  };
  for (const Case& c : cases) {
    for (int kind = 0; kind < 3; ++kind) {
      // A new client for each pair of rectangle and kind, so no dialog is left over from the pair
      // before.
      test::InterfaceFixture f;
      f.StartInterface();
      if (kind == 0) f.Receive(Placed<msg::cl::TextMenu>(c.xMin, c.yMin, c.xMax, c.yMax));
      if (kind == 1) {
        auto m = Placed<msg::cl::OptionMenu>(c.xMin, c.yMin, c.xMax, c.yMax);
        m.options = R"([{"label":"A","ID":"a"}])";
        m.actions = R"([{"label":"Take","ID":"take"}])";
        f.Receive(m);
      }
      if (kind == 2) f.Receive(Placed<msg::cl::InputMenu>(c.xMin, c.yMin, c.xMax, c.yMax));
      auto* dialog = dynamic_cast<SizedMenu*>(f.ui().currentMenu.Get());
      ASSERT_NE(dialog, nullptr) << kind;
      f.Frames(3);
      const ui::Element& r = *dialog->rectT;
      for (float v : {r.anchorMin.x, r.anchorMin.y, r.anchorMax.x, r.anchorMax.y}) {
        // Checked apart from the range so that a NaN or an infinity is reported as such.
        EXPECT_TRUE(std::isfinite(v)) << kind << " " << c.xMax;
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 1);
      }
      // Strictly less, so a dialog squeezed to zero width fails although its anchors lie between 0
      // and 1.
      EXPECT_LT(r.anchorMin.x, r.anchorMax.x);
    }
  }
}

}  // namespace
}  // namespace qw
