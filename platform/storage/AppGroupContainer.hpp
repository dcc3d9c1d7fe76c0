#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// The shared folder of an App Group, in which the application and its widget extension exchange files:
// <data home>/orvessa/groups/<group>/.
namespace platform::AppGroupContainer {

// The group's container folder, created (owner-only) on first use. None when the name could leave the
// groups folder or hide itself (see StandardPaths::isSafeName), when no home folder can be found, or when
// the folder cannot be created.
std::optional<std::filesystem::path> folder(std::string_view group);

} // namespace platform::AppGroupContainer
