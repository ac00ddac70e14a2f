#pragma once
// The groups of one constraint problem: a star per body, the section planes the stars place, a
// star per face pattern with the faces each pattern holds, and the rigid groups entered under
// the keys their Sets hold. Geometry of a reference joins the star of its body here.

#include "solver/bonds/BondStore.h"

#include <list>
#include <map>
#include <set>
#include <vector>

namespace QEL {

class BodyStar;
class FacePattern;
class FacePatternStar;
class Interaction;
class RigidGroup;
class RTNode;

class GroupStore : public BondStore {
public:
    // Stars: one per body, one element per Instance.
    BodyStar* GetBodyStar(int body) const;
    RTNode* GetRTNode(Instance* instance) const;
    // Replaces every star: Instances that no Section made first, then section Instances,
    // which move with the Instance they cut.
    void CreateBodyStars(const std::vector<Instance*>& instances);
    RTNode* GetOrMakeSectionRTNode(Instance* sectionInstance);
    static bool IsSectionInstance(Interaction* interaction, Instance* instance);
    static bool IsSectionPlane(Interaction* interaction, const GeometryKey& key);
    static Instance* GetCutInstanceOfSectionInstance(Instance* instance);
    static Reference* GetSectionPlaneOfSectionInstance(Instance* instance);
    // The plane of the key in the section instance's frame, kept until the store goes; null
    // when the key has no geometry.
    GeometryBase* CreateSectionPlaneTempGeometry(const GeometryKey& planeKey,
                                                 Instance* sectionInstance);

    // The key's geometry, entered into the star of its body (true) or, without a star that
    // takes it, added to the dimension system on its own with its construction geometry
    // (false); false also when the key has no geometry.
    bool AddReferenceGeometry(Interaction* interaction, const GeometryKey& key,
                              ReferenceBehaviour behaviour, RelationSubtype subtype);
    // The body-level geometry of an entity, with the behaviour of its first reference.
    bool AddEntityGeometry(Interaction* interaction, int entity);

    // Face patterns: one star per pattern, made on first request.
    FacePatternStar* AddFacePattern(FacePattern* pattern);
    FacePatternStar* GetFacePatternStar(FacePattern* pattern) const;
    // The pattern's spacing dimension with the value and rigid flag; null without the node.
    PatternSpacing* AddXSpacingDimension(FacePattern* pattern, double value, bool rigid);
    PatternSpacing* AddYSpacingDimension(FacePattern* pattern, double value, bool rigid);
    PatternSpacing* AddAxisSpacingDimension(FacePattern* pattern, double value, bool rigid);
    // Hands a face, and with several patterns the faces reached from it, to the stars of the
    // patterns that hold it; visited faces are passed over.
    void AddToFacePatternStarMap(int entity, std::set<int>* visited);
    void AddPatternedFacesOfFace(std::list<int>& pending, std::set<int>& visited);

    // A group the store owns, null when the references cannot move as one body.
    virtual RigidGroup* MakeRigidGroup(const std::vector<Reference*>& references,
                                       bool registerPatternedFaces) = 0;
    // The rigid groups whose Sets hold the key, oldest first; null when none does.
    const std::list<RigidGroup*>* FindRigidGroups(const GeometryKey& key) const;
    // Enters the group under the key once; the store deletes every group entered when it goes.
    void RegisterRigidGroup(const GeometryKey& key, RigidGroup* group);
    // Every key's rigid groups, as applying a solution reads them.
    const std::map<GeometryKey, std::list<RigidGroup*>, GeometryKeyLess>& GetRigidGroupMap() const
    {
        return m_rigidGroupMap;
    }
    // Whether the reference's entity (or, for a vertex or edge, one of its faces) is driven by
    // a feature or an offset; excludeFeatureReferences: an entity a feature uses as a
    // reference is not.
    virtual bool IsUsingProceduralObject(Reference* reference, bool requireNonSimpleFeature,
                                         bool excludeFeatureReferences) = 0;

protected:
    // Keeps a group made from references until the store goes.
    void KeepRigidGroup(RigidGroup* group) { m_rigidGroups.push_back(group); }
    // A group entered under several keys is deleted once.
    void DeleteRigidGroups();
    void DeleteBodyStars();
    void DeleteSectionPlanes() { RemoveAndDelete(m_sectionPlanes); }
    void DeleteFacePatternStars();
    // Whether a face pattern holds the face.
    bool IsPatternedFace(int entity) const { return m_patternedFaces.count(entity) != 0; }

private:
    void MakeFacePatternStar(FacePattern* pattern);
    PatternSpacing* AddSpacingDimension(FacePattern* pattern, double value, bool rigid,
                                        PatternSpacing* (FacePatternStar::*make)());

    std::map<int, BodyStar*> m_bodyStars;
    std::vector<SectionPlane*> m_sectionPlanes;
    std::list<RigidGroup*> m_rigidGroups;
    std::map<GeometryKey, std::list<RigidGroup*>, GeometryKeyLess> m_rigidGroupMap;
    std::map<FacePattern*, FacePatternStar*> m_facePatternStars;
    std::map<int, std::list<FacePattern*>> m_patternedFaces;
    std::map<int, std::list<FacePattern*>> m_patternReferences;
};

}  // namespace QEL
