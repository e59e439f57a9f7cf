/*
 * Keeps one process-wide pointer that Install overwrites and Current returns; nothing here deletes
 * the object it points to.
 */
#include "foundation/ClientChoices.h"

#include "engine/state/ProcessState.h"

namespace qw {

namespace {
const ClientChoices*& installed = engine::ProcessWide<const ClientChoices*>("ClientChoices");
}

const ClientChoices* ClientChoices::Current() { return installed; }
void ClientChoices::Install(const ClientChoices* choices) { installed = choices; }

}  // namespace qw
