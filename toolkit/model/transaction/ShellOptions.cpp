/*
 * Keeps the hollowing settings together with a hollow block that always points at them. Every
 * setter that changes a face list records the object and then calls DescribeListsInBlock, so the
 * block's counts and pointers follow the vectors' current storage. The local-face token lives only
 * in the block. CopySettings copies the lists and the token, then describes the block again
 * against this object's own lists. Comparison and saving pass over faces that no longer exist.
 * Reading applies the lists through the setters only once everything has been read.
 */
#include "model/transaction/ShellOptions.h"

#include "core/enums/EnumNames.h"
#include "core/kernel/KernelFacade.h"
#include "core/maths/Tolerance.h"
#include "core/objects/EntityCasts.h"
#include "core/persist/ObjectReaders.h"

#include <hxr.h>

#include <algorithm>

namespace QEL {

ShellOptions::ShellOptions(Interaction* interaction) : OptionObject(interaction)
{
    // Only the version and the local-face token are set here; the list fields are filled by
    // DescribeListsInBlock when a list is set or copied.
    m_block->version = 1;
    m_block->local_face_type = HXR_LOCAL_FACES_none;
}

void ShellOptions::DescribeListsInBlock()
{
    // Needed after every assignment to a list, because assignment may move a vector's buffer and
    // leave an older pointer dangling. The offset values use their faces' counts, which
    // SetOffsetFaces keeps equal.
    m_block->n_pierce_faces = static_cast<int>(m_pierceFaces.size());
    m_block->pierce_faces = ListData(m_pierceFaces);
    m_block->n_offset_out_faces = static_cast<int>(m_offsetOutFaces.size());
    m_block->offset_out_faces = ListData(m_offsetOutFaces);
    m_block->offset_out_values = ListData(m_offsetOutValues);
    m_block->n_offset_in_faces = static_cast<int>(m_offsetInFaces.size());
    m_block->offset_in_faces = ListData(m_offsetInFaces);
    m_block->offset_in_values = ListData(m_offsetInValues);
    m_block->n_local_faces = static_cast<int>(m_localFaces.size());
    m_block->local_faces = ListData(m_localFaces);
}

void ShellOptions::SetType(ShellType type) { SetRecorded(m_shellType, static_cast<int>(type)); }

void ShellOptions::SetPierceFaces(const std::vector<int>& faces)
{
    SetRecorded(m_pierceFaces, faces);
    DescribeListsInBlock();
}

void ShellOptions::SetLocalFaces(const std::vector<int>& faces, ShellLocalFaceType type)
{
    // Exclude with faces f1, f2 keeps them under the exclude token. Add, or any other type, with
    // the same faces uses add. An empty list or None keeps nothing, with token none.
    const bool kept = type != ShellLocalFaceTypeNone && !faces.empty();
    const std::vector<int> local = kept ? faces : std::vector<int>();
    int token = HXR_LOCAL_FACES_none;
    if (kept)
        token = type == ShellLocalFaceTypeExclude ? HXR_LOCAL_FACES_exclude : HXR_LOCAL_FACES_add;
    // No change means no record, so repeating the same call leaves rollback untouched.
    if (local == m_localFaces && token == m_block->local_face_type)
        return;
    RecordModified();
    m_localFaces = local;
    m_block->local_face_type = token;
    DescribeListsInBlock();
}

bool ShellOptions::SetOffsetFaces(std::vector<int>& faces, std::vector<double>& values,
                                  const std::vector<int>& newFaces,
                                  const std::vector<double>& newValues)
{
    // Values are fitted to the face count before comparing. Three faces with two values compare as
    // three values, so an identical repeat records nothing.
    const std::vector<double> kept = OneValuePerEntity(newValues, newFaces.size());
    if (faces != newFaces || values != kept) {
        RecordModified();
        faces = newFaces;
        values = kept;
        DescribeListsInBlock();
    }
    return true;
}

bool ShellOptions::SetOffsetInFaces(const std::vector<int>& faces,
                                    const std::vector<double>& values)
{
    return SetOffsetFaces(m_offsetInFaces, m_offsetInValues, faces, values);
}

bool ShellOptions::SetOffsetOutFaces(const std::vector<int>& faces,
                                     const std::vector<double>& values)
{
    return SetOffsetFaces(m_offsetOutFaces, m_offsetOutValues, faces, values);
}

void ShellOptions::CopySettings(const ShellOptions& from)
{
    m_shellType = from.m_shellType;
    m_pierceFaces = from.m_pierceFaces;
    m_localFaces = from.m_localFaces;
    m_offsetInFaces = from.m_offsetInFaces;
    m_offsetInValues = from.m_offsetInValues;
    m_offsetOutFaces = from.m_offsetOutFaces;
    m_offsetOutValues = from.m_offsetOutValues;
    // The token exists only in the block, so it is copied from there. The pointers are not copied
    // but made again for this object's lists.
    m_block->local_face_type = from.m_block->local_face_type;
    DescribeListsInBlock();
}

namespace {

bool SameValues(const std::vector<double>& a, const std::vector<double>& b)
{
    // Sizes are checked first because std::equal with three iterators would read past the end of a
    // shorter b. Elements compare within tolerance, not exactly.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), IsEqualWithinTolerance);
}

// The values of the faces that still exist, the ones a save writes.
std::vector<double> LiveFaceValues(const std::vector<int>& faces, const std::vector<double>& values)
{
    // Faces f1, removed f2 and f3 with values 1, 2, 3 give 1, 3: the values a save keeps, in
    // order.
    std::vector<double> live;
    for (std::size_t i = 0; i < faces.size() && i < values.size(); ++i)
        if (IsEntity(faces[i]))
            live.push_back(values[i]);
    return live;
}

}  // namespace

bool ShellOptions::HasSameSettings(const ShellOptions& other) const
{
    // Counts and values only: the faces are kernel tags that differ between interactions.
    // Faces that no longer exist are not counted, as a save leaves them out with their values.
    return m_shellType == other.m_shellType &&
           m_block->local_face_type == other.m_block->local_face_type &&
           LiveEntityCount(m_localFaces) == LiveEntityCount(other.m_localFaces) &&
           LiveEntityCount(m_pierceFaces) == LiveEntityCount(other.m_pierceFaces) &&
           SameValues(LiveFaceValues(m_offsetInFaces, m_offsetInValues),
                      LiveFaceValues(other.m_offsetInFaces, other.m_offsetInValues)) &&
           SameValues(LiveFaceValues(m_offsetOutFaces, m_offsetOutValues),
                      LiveFaceValues(other.m_offsetOutFaces, other.m_offsetOutValues));
}

bool ShellOptions::DoIOOffsetFaces(XMLIO& xmlio, const char* name, std::vector<int>& faces,
                                   std::vector<double>& values)
{
    // Reading sizes both lists to the count and fills them by index; removed faces are skipped
    // when writing.
    const std::size_t count = ChildListLength(xmlio, name, faces.size());
    if (xmlio.IsReading()) {
        faces.assign(count, 0);
        values.assign(count, 0.0);
    }
    return DoIOChildList(xmlio, name, count, SkipRemoved(faces), [&](std::size_t i) {
        if (!DoIOKernelEntity(xmlio, faces[i], nullptr, "id", "class", "bodyId"))
            return false;
        // A value of 0 is left out and reads back as 0.
        return (!xmlio.IsReading() && values[i] == 0.0) || xmlio.DoIO("offsetValue", values[i]);
    });
}

bool ShellOptions::DoIOSettings(XMLIO& xmlio)
{
    // Reading goes into copies, which reach the members only through the setters once all elements
    // succeed, so a failed read leaves the face lists and token as they were. The shell type alone
    // is read straight into its member.
    std::vector<int> pierce = m_pierceFaces;
    std::vector<int> local = m_localFaces;
    std::vector<int> offsetIn = m_offsetInFaces;
    std::vector<double> offsetInValues = m_offsetInValues;
    std::vector<int> offsetOut = m_offsetOutFaces;
    std::vector<double> offsetOutValues = m_offsetOutValues;
    ShellLocalFaceType localType = ShellLocalFaceTypeNone;
    // The type is not stored, so it is recovered from the token. Add maps back to
    // ShellLocalFaceTypeAdd even when another non-exclude type was given.
    if (m_block->local_face_type == HXR_LOCAL_FACES_exclude)
        localType = ShellLocalFaceTypeExclude;
    else if (m_block->local_face_type == HXR_LOCAL_FACES_add)
        localType = ShellLocalFaceTypeAdd;

    bool done =
        DoIOEnumSetting(xmlio, "shellType", m_shellType, ShellTypeToString, ShellTypeFromString) &&
        DoIOKernelEntities(xmlio, "PierceFace", pierce);
    // Without local faces there is no type to tell; reading then finds the parser's none.
    if (done && (xmlio.IsReading() || !m_localFaces.empty()))
        done = xmlio.DoIOEnum("localFaceType", localType, ShellLocalFaceTypeToString,
                              ShellLocalFaceTypeFromString);
    done = done && DoIOKernelEntities(xmlio, "LocalFace", local) &&
           DoIOOffsetFaces(xmlio, "OffsetInFace", offsetIn, offsetInValues) &&
           DoIOOffsetFaces(xmlio, "OffsetOutFace", offsetOut, offsetOutValues);
    // SetLocalFaces needs the type read above. Each setter records only when its value differs and
    // then describes the block again.
    if (done && xmlio.IsReading()) {
        SetPierceFaces(pierce);
        SetLocalFaces(local, localType);
        SetOffsetInFaces(offsetIn, offsetInValues);
        SetOffsetOutFaces(offsetOut, offsetOutValues);
    }
    return done;
}

QEL_INSTALL_ENTITY_CASTS(ShellOptions)
QEL_INSTALL_OBJECT_READER(ShellOptions)

}  // namespace QEL
