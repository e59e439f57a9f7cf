// The error of a field that cannot be read or written: a value of the
// wrong kind, a number out of range, a type without a stored form.
#pragma once

#include <stdexcept>

namespace qw::engine {

class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace qw::engine
