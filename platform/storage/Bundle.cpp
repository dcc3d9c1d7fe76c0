/*
 * Finds the folder of the running executable and reads single values from its Info.plist, reading
 * and decoding the whole file at each query. A missing, oversized or unreadable file, a top level
 * that is not a dictionary, or malformed XML (PropertyListError) all give none. No case in the
 * file is turned into an exception.
 */
#include "platform/storage/Bundle.hpp"

#include "platform/storage/AtomicFile.hpp"
#include "platform/storage/PropertyListError.hpp"
#include "platform/storage/PropertyListXML.hpp"

#include <system_error>

namespace platform {

namespace {
// An information property list is a few kilobytes; anything far larger is not one.
constexpr std::size_t maximumInfoSize = 4 * 1024 * 1024;
} // namespace

Bundle::Bundle(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::optional<Bundle> Bundle::main()
{
    std::error_code error;
    // The link is resolved on Linux. A failure to read it, or a relative result, gives no bundle.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !executable.is_absolute())
        return std::nullopt;
    return Bundle(executable.parent_path());
}

std::optional<PropertyListValue> Bundle::infoValue(std::string_view key) const
{
    const auto file = AtomicFile::read(infoPropertyListFile(), maximumInfoSize);
    if (file.status != AtomicFile::ReadStatus::read)
        return std::nullopt;
    try {
        PropertyListValue root = PropertyListXML::decode(file.bytes);
        const auto* entries = root.asDictionary();
        if (entries == nullptr)
            return std::nullopt;
        const auto found = entries->find(key);
        if (found == entries->end())
            return std::nullopt;
        return found->second;
    } catch (const PropertyListError&) {
        return std::nullopt;
    }
}

std::optional<std::string> Bundle::bundleIdentifier() const
{
    const auto value = infoValue("CFBundleIdentifier");
    // A value of any other kind, such as a number, gives none just as a missing key does.
    if (value && value->asString())
        return *value->asString();
    return std::nullopt;
}

} // namespace platform
