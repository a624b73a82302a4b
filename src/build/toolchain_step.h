#pragma once
// The toolchain step of the Windows build: the tool's own toolchain file replaces the SDK's in the
// whole build tree before every build. Works on any folder; no wxWidgets here.

#include <filesystem>

#include "mapfile/result.h"

namespace build {

// Overwrites every file named toolchain.mk in `root` and in every folder below it, at any depth,
// with a copy of `toolchain`: its content and its permission bits. Links to folders are not
// followed; folders that cannot be read are passed over; a missing `root` has nothing to visit.
// Fails at the first toolchain.mk that cannot be overwritten, which includes a missing `toolchain`
// while there is a toolchain.mk to overwrite. Files overwritten before a failure stay overwritten.
mapfile::Status overwrite_toolchain_files(const std::filesystem::path& root,
                                          const std::filesystem::path& toolchain);

}  // namespace build
