// The skin library in a Windows PE image, mapped into the process by the PE
// loader: a SkinLibraryLoader can return it where a Windows skin library is to
// be used. Kept apart from the skin module so that a program which never loads
// such an image does not carry the loader.
#pragma once

#include <cstddef>
#include <optional>

#include "skin/pe/library_table.h"
#include "skin/skin.h"

namespace ferrowick::skin {

// The skin library in a Windows PE image: maps it with LoadModuleFromMemory,
// resolving its imports from `libraries` (the process table when null), and
// looks up "SkinH_AttachRes" and "SkinH_AdjustHSV". The calls pass (skin data
// address, size, no password, 0, 0, 0) and (hue, saturation, 0) in the
// Microsoft x64 convention, so only x86-64 images are offered; nullopt when the
// image cannot be loaded here. The mapped image stays for the process.
std::optional<SkinLibrary> LoadPeSkinLibrary(const void* image, std::size_t size,
                                             LibraryTable* libraries = nullptr);

}  // namespace ferrowick::skin
