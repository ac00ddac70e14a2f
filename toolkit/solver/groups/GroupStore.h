#pragma once
// The groups of one constraint problem: a star per body, the section planes the stars place,
// and the rigid groups entered under the keys their Sets hold.

#include "solver/bonds/BondStore.h"

#include <list>
#include <map>
#include <vector>

namespace QEL {

class BodyStar;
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

    // A group the Solver owns, null when the references cannot move as one body.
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

private:
    std::map<int, BodyStar*> m_bodyStars;
    std::vector<SectionPlane*> m_sectionPlanes;
    std::list<RigidGroup*> m_rigidGroups;
    std::map<GeometryKey, std::list<RigidGroup*>, GeometryKeyLess> m_rigidGroupMap;
};

}  // namespace QEL
