/*
 * Both methods leave the digest's format to engine::PasswordDigest; setting a password replaces
 * the old digest outright.
 */
#include "server/User.h"

#include "engine/crypto/PasswordDigest.h"

namespace qw {

void User::SetPassword(int32_t passwordValue) {
  PasswordHash = engine::PasswordDigest::Make(passwordValue);
}

bool User::CheckPassword(int32_t passwordValue) const {
  return engine::PasswordDigest::Verify(passwordValue, PasswordHash);
}

}  // namespace qw
