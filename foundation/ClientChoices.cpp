#include "foundation/ClientChoices.h"

namespace qw {

namespace {
const ClientChoices* installed = nullptr;
}

const ClientChoices* ClientChoices::Current() { return installed; }
void ClientChoices::Install(const ClientChoices* choices) { installed = choices; }

}  // namespace qw
