/*
 * Turns a 32-bit value into a salted digest text and checks a value against such a text. Make and
 * Verify share Derive, so both hash the same four bytes in the same way. Verify first walks a
 * per-thread chain of Checked objects for a ready answer, and only then splits the text at its
 * dollar signs, bounds the count and derives the hash again.
 */
#include "engine/crypto/PasswordDigest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>
#include <stdexcept>
#include <vector>

#include "engine/io/Files.h"

namespace qw::engine {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
// Bounds a stored count so a tampered record cannot stall the server.
constexpr int kMaxIterations = 10'000'000;

// Reads two digits per byte, so "0aff" gives 10 and 255. Checking that from_chars consumed both
// characters rejects a pair such as "1g", which would otherwise parse as 1. A failure can leave
// the earlier bytes in out.
bool FromHex(std::string_view text, std::vector<unsigned char>& out) {
  if (text.empty() || text.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    unsigned value = 0;
    auto r = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
    if (r.ec != std::errc() || r.ptr != text.data() + i + 2) return false;
    out.push_back(static_cast<unsigned char>(value));
  }
  return true;
}

std::array<unsigned char, kHashBytes> Derive(int32_t value, const unsigned char* salt,
                                             size_t saltSize, int iterations) {
  // The value as its four little-endian bytes, as it travels on the wire.
  uint32_t u = static_cast<uint32_t>(value);
  // Shifting fixes the byte order whatever the host's own is: 0x01020304 gives 04 03 02 01.
  // Changing the order would invalidate stored digests.
  const unsigned char input[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                  static_cast<unsigned char>(u >> 16),
                                  static_cast<unsigned char>(u >> 24)};
  std::array<unsigned char, kHashBytes> hash{};
  if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(input), sizeof input, salt,
                        static_cast<int>(saltSize), iterations, EVP_sha256(),
                        static_cast<int>(hash.size()), hash.data()) != 1)
    throw std::runtime_error("PBKDF2 failed");
  return hash;
}

}  // namespace

std::string PasswordDigest::Make(int32_t passwordValue, int iterations) {
  if (iterations < 1 || iterations > kMaxIterations)
    throw std::invalid_argument("iteration count out of range");
  unsigned char salt[kSaltBytes];
  if (RAND_bytes(salt, sizeof salt) != 1) throw std::runtime_error("no random bytes for a salt");
  auto hash = Derive(passwordValue, salt, sizeof salt, iterations);
  return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + ToHex(salt) + "$" +
         ToHex(hash);
}

namespace {
// Innermost live Checked of this thread; the rest follow through outer_.
thread_local PasswordDigest::Checked* checked = nullptr;
}  // namespace

PasswordDigest::Checked::Checked(int32_t passwordValue, std::string digest, bool matches)
    : value_(passwordValue), digest_(std::move(digest)), matches_(matches), outer_(checked) {
  checked = this;
}

// Restores the outer entry, so objects must end in reverse order of creation, on the thread that
// made them.
PasswordDigest::Checked::~Checked() { checked = outer_; }

bool PasswordDigest::Verify(int32_t passwordValue, std::string_view digest) {
  // Must run before the parsing below, which consumes digest; the comparison needs the whole text.
  for (const Checked* c = checked; c; c = c->outer_)
    if (c->value_ == passwordValue && c->digest_ == digest) return c->matches_;
  // Cuts off the text before the next dollar sign: "a$b" yields "a" and leaves "b". Without a sign
  // it yields all that remains and returns false.
  auto next = [&digest](std::string_view& part) {
    size_t at = digest.find('$');
    part = digest.substr(0, at);
    digest = at == std::string_view::npos ? std::string_view() : digest.substr(at + 1);
    return at != std::string_view::npos;
  };
  std::string_view scheme, count, saltHex, hashHex;
  if (!next(scheme) || scheme != kScheme || !next(count) || !next(saltHex)) return false;
  next(hashHex);
  if (hashHex.find('$') != std::string_view::npos) return false;
  int iterations = 0;
  auto r = std::from_chars(count.data(), count.data() + count.size(), iterations);
  if (r.ec != std::errc() || r.ptr != count.data() + count.size() || iterations < 1 ||
      iterations > kMaxIterations)
    return false;
  std::vector<unsigned char> salt, stored;
  if (!FromHex(saltHex, salt) || !FromHex(hashHex, stored) || stored.size() != kHashBytes)
    return false;
  auto hash = Derive(passwordValue, salt.data(), salt.size(), iterations);
  return CRYPTO_memcmp(hash.data(), stored.data(), kHashBytes) == 0;
}

}  // namespace qw::engine
