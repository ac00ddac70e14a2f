/*
 * Resolves paths against the process working directory with std::filesystem, reads that directory
 * and changes it, giving results through caller strings that are cleared first and answering false
 * on failure.
 */
#include "os.h"

#include "TestControl.h"

#include <unistd.h>
#include <filesystem>
#include <system_error>

namespace os {

namespace fs = std::filesystem;

bool GetFullPath(const char* path, std::string& fullPath)
{
    fullPath.clear();
    if (!path || detail::g_queriesFail)
        return false;
    std::error_code error;
    // An empty path names the working directory, as a relative path of no components would.
    fs::path absolute = path[0] == '\0' ? fs::current_path(error) : fs::absolute(path, error);
    if (error)
        return false;
    // lexically_normal drops '.' and folds 'dir/..' without touching the disk, so /a/b/../c
    // becomes /a/c even if b does not exist.
    fullPath = absolute.lexically_normal().string();
    return !fullPath.empty();
}

bool GetWorkingDirectory(std::string& directory)
{
    directory.clear();
    if (detail::g_queriesFail)
        return false;
    std::error_code error;
    fs::path current = fs::current_path(error);
    if (error)
        return false;
    directory = current.string();
    return true;
}

bool ChangeDirectory(const char* directory)
{
    // Null and empty names are refused before chdir is called.
    return directory && directory[0] != '\0' && chdir(directory) == 0;
}

}  // namespace os
