// One client language: its code, English and native names, and its index,
// which is its position in Util::languages (the table made once, in order).
// Each new record takes the next index from the class's counter, starting
// at 0, so only that table makes Language records. Read from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace qw {

class Language {
 public:
  Language(std::string code, std::string nameEnglish, std::string nameNative)
      : code(std::move(code)),
        nameEnglish(std::move(nameEnglish)),
        nameNative(std::move(nameNative)),
        index(counter++) {}

  std::string code;
  std::string nameEnglish;
  std::string nameNative;
  uint8_t index;

 private:
  static inline std::atomic<uint8_t> counter{0};
};

}  // namespace qw
