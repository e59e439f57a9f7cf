// Anchors the game library so it always has at least one source.
namespace qw {
const char* GameLibraryName() { return "quenwick-game"; }
}  // namespace qw
