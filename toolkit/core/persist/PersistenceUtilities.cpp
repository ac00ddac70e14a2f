// Stripping the toolkit's kernel attributes, bare-body export and the save file's paths.
#include "core/persist/PersistenceUtilities.h"

#include "core/kernel/KernelFacade.h"

#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

namespace QEL {

namespace {

// The three toolkit attribute definitions that are stripped from parts and left out of transmitted
// data; a name the kernel does not know is skipped.
const char* const s_qelAttributeDefinitions[] = {"ORV/QEL_REF_DEV", "ORV/QEL_INST_DEV",
                                                 "ORV/QEL_REL_DEV"};

}  // namespace

bool StripAttributeDefinition(int part, const char* definitionName)
{
    const int definition = FindAttributeDefinition(definitionName);
    // An unknown definition means no part can carry its attributes, so there is nothing to strip
    // and this counts as success.
    if (definition == 0)
        return true;
    std::vector<int> attributes;
    GetPartAttributes(part, definition, &attributes);
    for (int attribute : attributes) {
        // An owner carrying two such attributes is gone by the second: it then has none.
        const int owner = GetAttributeOwner(attribute);
        if (owner != 0)
            DeleteEntity(owner);
    }
    return true;
}

bool StripQELAttributeDefinitions(int part)
{
    // A definition that strips nothing does not stop the others, and the result is always true.
    for (const char* name : s_qelAttributeDefinitions)
        StripAttributeDefinition(part, name);
    return true;
}

bool TransmitPartWithoutQELAttributes(int part, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    // The kernel leaves the toolkit's attributes, and the groups carrying them, out of the data
    // it writes: the model is not touched, and the cost follows the part alone.
    std::vector<int> definitions;
    for (const char* name : s_qelAttributeDefinitions) {
        const int definition = FindAttributeDefinition(name);
        if (definition != 0)
            definitions.push_back(definition);
    }
    const bool sent = TransmitPartToBytes(part, definitions, bytes);
    // Empty output counts as a failure even when the kernel reports success.
    return sent && !bytes.empty();
}

bool SaveBodiesWithoutQELAttributes(const Array<int>& bodies, const char* path)
{
    // A set, so a partition shared by several bodies gets only one mark.
    std::set<int> partitions;
    std::vector<int> parts;
    for (int i = 0; i < bodies.GetSize(); ++i) {
        partitions.insert(GetEntityPartition(bodies[i]));
        parts.push_back(bodies[i]);
    }
    std::vector<int> marks;
    for (int partition : partitions) {
        const int mark =
            partition ? MakePartitionMarkWithChanges(partition, nullptr, nullptr, nullptr) : 0;
        // A body in partition 0, or a mark the kernel refuses, fails the save before anything is
        // stripped, and the marks already made are deleted.
        if (mark == 0) {
            for (int made : marks)
                DeletePartitionMark(made);
            return false;
        }
        marks.push_back(mark);
    }
    // Stripping deletes entities from the model; the partitions are rolled back to their marks
    // afterwards, so the model is the same on return whether or not the transmit succeeded.
    for (int part : parts)
        StripQELAttributeDefinitions(part);
    const bool sent = TransmitParts(parts, path);
    for (int mark : marks) {
        GoToPartitionMark(mark);
        DeletePartitionMark(mark);
    }
    return sent;
}

void SplitPath(const char* path, std::string* directory, std::string* base, std::string* extension)
{
    std::string dir, name, ext;
    const std::string text = path ? path : "";
    // A '/' wins over a '\'; for "C:\a\b.x.txt" the results are "C:\a\", "b.x" and ".txt", since
    // the extension starts at the last dot.
    size_t separator = text.rfind('/');
    if (separator == std::string::npos)
        separator = text.rfind('\\');
    if (separator != std::string::npos) {
        dir = text.substr(0, separator + 1);
        name = text.substr(separator + 1);
        const size_t point = name.rfind('.');
        if (point != std::string::npos) {
            ext = name.substr(point);
            name.erase(point);
        }
    }
    if (directory)
        *directory = dir;
    if (base)
        *base = name;
    if (extension)
        *extension = ext;
}

bool MakeAbsolutePath(const char* path, std::string& absolute, const char* baseDirectory)
{
    absolute.clear();
    if (!path || !*path)
        return false;
    std::error_code error;
    std::filesystem::path full(path);
    // A relative path is joined to the base directory, or to the working directory if none is
    // given, and is normalised without touching the filesystem: "../a.xml" on "/w/d" gives
    // "/w/a.xml".
    if (full.is_relative()) {
        std::filesystem::path base;
        if (baseDirectory && *baseDirectory)
            base = baseDirectory;
        else
            base = std::filesystem::current_path(error);
        if (error)
            return false;
        full = base / full;
    }
    absolute = full.lexically_normal().string();
    return true;
}

bool GetWorkingDirectory(std::string& directory)
{
    std::error_code error;
    // On error the directory is empty and the result is false.
    directory = std::filesystem::current_path(error).string();
    return !error;
}

bool ChangeDirectory(const char* directory)
{
    if (!directory)
        return false;
    std::error_code error;
    // Changes the working directory of the whole process.
    std::filesystem::current_path(directory, error);
    return !error;
}

}  // namespace QEL
