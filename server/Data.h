// One plugin record of the user database: a key the plugin chooses and its
// custom data bag. The program itself never reads or writes these.
// Main thread.
#pragma once

#include <memory>
#include <string>

#include "foundation/CustomData.h"

namespace qw {

struct Data {
  std::string ID;
  std::shared_ptr<qw::CustomData> CustomData = std::make_shared<qw::CustomData>();

  template <class V>
  void VisitFields(V& v) {
    v("ID", ID);
    v("CustomData", CustomData);
  }
};

}  // namespace qw
