// The platform folders that Files.h does not cover: the temporary cache
// folder and the running program's own file name. Any thread may call these.
#pragma once

#include <filesystem>
#include <string>

namespace qw::engine {

// <system temp>/Quenwick (not created here); tests point it elsewhere, an
// empty path restores the default.
std::filesystem::path TemporaryCacheDir();
void SetTemporaryCacheDirOverride(const std::filesystem::path& dir);

// File name of the running program ("quenwick"), without its folder.
std::string ProgramFileName();

}  // namespace qw::engine
