// Salted PBKDF2-HMAC-SHA256 digests of the client's 32-bit password value.
// The value itself is never stored: a digest text carries its own scheme,
// iteration count, salt and hash, so the count can be raised later without
// breaking stored digests. Any thread may call these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qw::engine {

class PasswordDigest {
 public:
  // Iterations of new digests: about 4 ms per check on the main thread at
  // login (bench_user_database). The salt keeps one table of all 2^32
  // values from serving every file; the count slows trying them per file.
  static constexpr int kIterations = 10000;

  // "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" with a fresh salt.
  static std::string Make(int32_t passwordValue, int iterations = kIterations);
  // Whether the value matches the digest; false for a malformed or empty
  // digest. The comparison takes the same time wherever the bytes differ.
  static bool Verify(int32_t passwordValue, std::string_view digest);

  // While one is alive, Verify on the same thread answers this value and
  // digest with the answer already found (on a worker, off the frame)
  // instead of deriving it again; any other pair is derived as usual.
  class Checked {
   public:
    Checked(int32_t passwordValue, std::string digest, bool matches);
    ~Checked();
    Checked(const Checked&) = delete;
    Checked& operator=(const Checked&) = delete;

   private:
    friend class PasswordDigest;
    int32_t value_;
    std::string digest_;
    bool matches_;
    Checked* outer_;
  };
};

}  // namespace qw::engine
