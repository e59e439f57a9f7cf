// One record of the database's "settings" collection; only "version" is
// used, holding the layout version of the file's records. Main thread.
#pragma once

#include <string>

namespace qw {

struct Setting {
  std::string Key;
  std::string Value;

  template <class V>
  void VisitFields(V& v) {
    v("Key", Key);
    v("Value", Value);
  }
};

}  // namespace qw
