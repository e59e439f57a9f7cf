#include "client/interface/ui/Theme.h"

namespace qw::ui {

std::vector<engine::FontFace> Theme::FontFaces() {
  engine::FontFace latin{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                         {
                             0x0020, 0x024F,  // Latin with Latin-1 and the Extended A and B
                             0x0370, 0x03FF,  // Greek
                             0x0400, 0x052F,  // Cyrillic
                             0x2000, 0x206F,  // punctuation
                             0x20A0, 0x20CF,  // currency signs
                             0x2100, 0x214F,  // letterlike symbols
                             0x2190, 0x21FF,  // arrows
                             0xFFFD, 0xFFFD,  // the replacement character
                         }};
  engine::FontFace thai{"/usr/share/fonts/truetype/tlwg/Loma.ttf", {0x0E00, 0x0E7F}, true, 1.15f};
  return {latin, thai};
}

}  // namespace qw::ui
