// What the parts of the replay engine share in reading a journal: the journal's element names as
// the reader knows them, a scope that opens one child element, and the small text tests the
// reading rules are written with.
#pragma once

#include "core/persist/XMLIO.h"

#include <string>

namespace QEL {
namespace journalrecord {

// The reader keeps its own copy of the journal's names (the writer's vocabulary may change
// only together with this reader).
constexpr const char* s_root = "QELJournal";
constexpr const char* s_function = "Function";
constexpr const char* s_argument = "Argument";
constexpr const char* s_element = "Element";
constexpr const char* s_interaction = "Interaction";
constexpr const char* s_returnValue = "ReturnValue";
constexpr const char* s_body = "Body";
constexpr const char* s_allowMultipleInteractions = "AllowMultipleInteractions";

bool EndsWith(const std::string& text, const char* suffix);
bool BeginsWith(const std::string& text, const char* prefix);

// An enumeration value as the writer gives it: by name, or as its number when the number names
// no value of the enumeration.
bool ReadEnumValue(const std::string& type, const std::string& text, int& number);

// The name of a result value, empty for a number that names none.
const char* ResultName(int result);

}  // namespace journalrecord

// Opens a child element of the reader for the scope and closes it again when it was opened.
class XMLElementScope {
public:
    XMLElementScope(XMLIO* xmlio, const char* name, int index = -1)
        : m_xmlio(xmlio->BeginElement(name, index) ? xmlio : nullptr)
    {
    }
    ~XMLElementScope()
    {
        if (m_xmlio)
            m_xmlio->EndElement(true);
    }
    XMLElementScope(const XMLElementScope&) = delete;
    XMLElementScope& operator=(const XMLElementScope&) = delete;
    bool IsOpen() const { return m_xmlio != nullptr; }

private:
    XMLIO* m_xmlio;
};

}  // namespace QEL
