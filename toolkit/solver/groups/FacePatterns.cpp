// Face patterns in the group store: one star per pattern, and the spread of a face to the faces
// that correspond to it in the patterns that hold it.
#include "solver/groups/GroupStore.h"

#include "core/kernel/KernelFacade.h"
#include "model/patterns/FacePattern.h"
#include "model/references/Reference.h"
#include "solver/groups/PatternStar.h"

namespace QEL {

// Null when no star has been made for the pattern.
FacePatternStar* GroupStore::GetFacePatternStar(FacePattern* pattern) const
{
    const auto it = m_facePatternStars.find(pattern);
    return it == m_facePatternStars.end() ? nullptr : it->second;
}

// Returns the existing star or makes one, so repeated calls give the same star; null only for a
// null pattern.
FacePatternStar* GroupStore::AddFacePattern(FacePattern* pattern)
{
    if (!pattern)
        return nullptr;
    if (FacePatternStar* star = GetFacePatternStar(pattern))
        return star;
    MakeFacePatternStar(pattern);
    return GetFacePatternStar(pattern);
}

// The pattern is indexed under each face it holds and each defining entity before the spread runs.
// The star is made first as well, so the spread can reach it. All faces share one visited set, so
// a face already reached from an earlier face is not walked again.
void GroupStore::MakeFacePatternStar(FacePattern* pattern)
{
    const std::vector<Reference*> references = pattern->GetAllReferences(false);
    for (Reference* reference : references)
        m_patternedFaces[reference->GetEntityTag()].push_back(pattern);
    std::vector<Reference*> defining;
    pattern->GetDefiningReferences(defining);
    for (Reference* reference : defining)
        if (reference)
            m_patternReferences[reference->GetEntityTag()].push_back(pattern);
    m_facePatternStars[pattern] = new FacePatternStar(this, pattern);
    std::set<int> visited;
    for (Reference* reference : references) {
        // Only faces that already have geometry in the store start a spread.
        const GeometryKey key(reference->GetEntityTag(), nullptr);
        if (FindGeometry(key))
            AddToFacePatternStarMap(key.first, &visited);
    }
}

// The make member picks which of the star's spacing dimensions is fetched or made. Value and rigid
// flag are set on every call, so a later call overrides earlier ones.
PatternSpacing* GroupStore::AddSpacingDimension(FacePattern* pattern, double value, bool rigid,
                                                PatternSpacing* (FacePatternStar::*make)())
{
    FacePatternStar* star = AddFacePattern(pattern);
    PatternSpacing* spacing = star ? (star->*make)() : nullptr;
    if (spacing) {
        spacing->SetValue(value);
        spacing->SetRigid(rigid);
    }
    return spacing;
}

PatternSpacing* GroupStore::AddXSpacingDimension(FacePattern* pattern, double value, bool rigid)
{
    return AddSpacingDimension(pattern, value, rigid, &FacePatternStar::GetOrMakeXSpacingDim);
}

PatternSpacing* GroupStore::AddYSpacingDimension(FacePattern* pattern, double value, bool rigid)
{
    return AddSpacingDimension(pattern, value, rigid, &FacePatternStar::GetOrMakeYSpacingDim);
}

PatternSpacing* GroupStore::AddAxisSpacingDimension(FacePattern* pattern, double value, bool rigid)
{
    return AddSpacingDimension(pattern, value, rigid, &FacePatternStar::GetOrMakeAxisSpacingDim);
}

// Non-face entities are ignored. With a null visited set a local one is used, which avoids
// revisits only within this call. The loop drains pending in first-in, first-out order.
void GroupStore::AddToFacePatternStarMap(int entity, std::set<int>* visited)
{
    if (GetEntityClass(entity) != KernelClassFace)
        return;
    std::set<int> local;
    std::set<int>& seen = visited ? *visited : local;
    if (seen.count(entity))
        return;
    std::list<int> pending{entity};
    while (!pending.empty())
        AddPatternedFacesOfFace(pending, seen);
}

// Takes the front face, marks it visited, and for each pattern holding it asks for the
// corresponding faces and the face's position. With at least two stars those faces are queued too,
// so a face shared by two patterns carries the spread into the second. Example: face A lies in P
// and Q; A's copy B in P is queued, and B's copies in any pattern holding B follow.
void GroupStore::AddPatternedFacesOfFace(std::list<int>& pending, std::set<int>& visited)
{
    if (pending.empty())
        return;
    const int face = pending.front();
    pending.pop_front();
    visited.insert(face);
    // With one star only there is nothing to spread to beyond it.
    const bool spread = m_facePatternStars.size() >= 2;
    const auto patterns = m_patternedFaces.find(face);
    if (patterns == m_patternedFaces.end())
        return;
    for (FacePattern* pattern : patterns->second) {
        // With a single star a rigid-occurrence pattern gives nothing here: its faces never go to
        // the star below, and there is no spreading.
        if (pattern->GetRigidOccurrences() && !spread)
            continue;
        int position = -1;
        std::vector<Reference*> corresponding;
        pattern->GetCorrespondingReferences(face, &position, corresponding, true);
        if (!pattern->GetRigidOccurrences())
            if (FacePatternStar* star = GetFacePatternStar(pattern))
                star->AddPatternedFaces(position, corresponding);
        if (!spread)
            continue;
        for (Reference* reference : corresponding)
            if (reference && !visited.count(reference->GetEntityTag()))
                pending.push_back(reference->GetEntityTag());
    }
}

}  // namespace QEL
