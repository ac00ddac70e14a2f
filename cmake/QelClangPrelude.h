// The standard headers most of our sources include, parsed once for the clang check of the tests
// (scripts/clang-syntax, cmake/QelClangCommands.cmake) and read first by every source it checks.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>
