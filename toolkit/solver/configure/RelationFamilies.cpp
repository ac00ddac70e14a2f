// The relations of a family its tree and upright pairs imply, found by joining the faces in one
// partition per thing held: one for planes and axes, one for directions.
#include "solver/configure/RelationFamilies.h"

#include "core/kernel/KernelFacade.h"
#include "core/maths/Dir.h"
#include "core/maths/LinesAndPlanes.h"
#include "core/maths/Tolerance.h"
#include "core/objects/Instance.h"
#include "model/references/Reference.h"
#include "model/relations/Relation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace QEL {

namespace {

// What a relation of a family says of its two faces.
enum class Says {
    Nothing,        // not a relation of a family: solved
    SamePlace,      // one plane, or one axis
    SameDirection,  // normals or axes along one line
    Upright,        // directions at a right angle
};

// A face as the families read it: its plane or axis, in the part's space.
struct Face {
    bool plane = false;  // else a cylinder
    Vec location;
    Dir direction;
};

struct KeyHash {
    size_t operator()(const std::pair<int, Instance*>& key) const
    {
        return std::hash<std::uintptr_t>()(reinterpret_cast<std::uintptr_t>(key.second)) * 31 +
               std::hash<int>()(key.first);
    }
};

struct PairHash {
    size_t operator()(const std::pair<int, int>& pair) const
    {
        return std::hash<long long>()(static_cast<long long>(pair.first) << 32 ^
                                      static_cast<unsigned>(pair.second));
    }
};

// One edge of a family: the relation's place in the list and its two faces.
struct Edge {
    size_t relation;
    int a, b;
};

class Families {
public:
    explicit Families(size_t relations) { m_memberOf.reserve(relations / 8 + 16); }

    // The face of the reference, read once per face; -1 for a reference that is not a plane or
    // a cylinder, or that a relation uses other than by its own geometry.
    int Member(const Relation& relation, Reference* reference)
    {
        if (!reference || relation.GetRelationSubtype(reference) != RelationSubtypeBoundary)
            return -1;
        const std::pair<int, Instance*> key(reference->GetEntityTag(), reference->GetInstance());
        const auto found = m_memberOf.find(key);
        if (found != m_memberOf.end())
            return found->second;
        Position location, axis;
        const int classCode =
            GetStandardGeometry(key.first, nullptr, key.second ? &key.second->GetXform() : nullptr,
                                &location, &axis, nullptr, nullptr, nullptr);
        int member = -1;
        if (classCode == KernelClassPlane || classCode == KernelClassCylinder) {
            member = static_cast<int>(m_faces.size());
            Face face;
            face.plane = classCode == KernelClassPlane;
            face.location = Vec(location.x, location.y, location.z);
            face.direction = Dir(axis.x, axis.y, axis.z);
            m_faces.push_back(face);
            m_place.push_back(member);
            m_direction.push_back(member);
        }
        m_memberOf.emplace(key, member);
        return member;
    }

    // What the relation says of its two faces, as the solver's bonds keep it: a plane and a
    // cylinder are parallel when the axis lies across the normal and upright when along it.
    Says Of(const Relation& relation, int& a, int& b)
    {
        if (relation.GetNumReferences() != 2)
            return Says::Nothing;
        const RelationType type = relation.GetType();
        if (type != RelationTypeParallel && type != RelationTypePerpendicular &&
            type != RelationTypeCoincident && type != RelationTypeCoPlanar &&
            type != RelationTypeConcentric)
            return Says::Nothing;
        a = Member(relation, relation.GetReference(0));
        b = Member(relation, relation.GetReference(1));
        if (a < 0 || b < 0)
            return Says::Nothing;
        const bool planes = m_faces[a].plane && m_faces[b].plane;
        const bool cylinders = !m_faces[a].plane && !m_faces[b].plane;
        switch (type) {
            case RelationTypeCoincident:
            case RelationTypeCoPlanar:
                return planes ? Says::SamePlace : Says::Nothing;
            case RelationTypeConcentric:
                return cylinders ? Says::SamePlace : Says::Nothing;
            case RelationTypeParallel:
                return planes || cylinders ? Says::SameDirection : Says::Upright;
            default:
                return planes || cylinders ? Says::Upright : Says::SameDirection;
        }
    }

    // Whether the faces stand where the relation says, by the toolkit's own tolerances.
    bool HoldsNow(Says says, int a, int b) const
    {
        const Face& p = m_faces[a];
        const Face& q = m_faces[b];
        switch (says) {
            case Says::SamePlace:
                return p.direction.IsParallel(q.direction) &&
                       std::fabs(p.plane
                                     ? GetPointPlaneDistance(q.location, p.location, p.direction)
                                     : GetPointLineDistance(q.location, p.location, p.direction)) <
                           s_linearTolerance;
            case Says::SameDirection:
                return p.direction.IsParallel(q.direction);
            case Says::Upright:
                return p.direction.IsPerpendicular(q.direction);
            default:
                return false;
        }
    }

    static int Find(std::vector<int>& parent, int member)
    {
        int root = member;
        while (parent[root] != root)
            root = parent[root];
        while (parent[member] != root) {
            const int next = parent[member];
            parent[member] = root;
            member = next;
        }
        return root;
    }

    // Joins the two faces' classes; whether they were apart.
    static bool Join(std::vector<int>& parent, int a, int b)
    {
        const int ra = Find(parent, a), rb = Find(parent, b);
        if (ra == rb)
            return false;
        parent[rb] = ra;
        return true;
    }

    std::vector<int> m_place, m_direction;

private:
    std::unordered_map<std::pair<int, Instance*>, int, KeyHash> m_memberOf;
    std::vector<Face> m_faces;
};

}  // namespace

std::vector<char> FindImpliedRelations(const std::vector<Relation*>& relations)
{
    std::vector<char> implied(relations.size(), 0);
    Families families(relations.size());
    // The places join first, as each also holds a direction; then the directions; the upright
    // pairs last, between the directions the others make.
    std::vector<Edge> places, directions, upright;
    for (size_t i = 0; i < relations.size(); ++i) {
        if (!relations[i])
            continue;
        int a = -1, b = -1;
        switch (families.Of(*relations[i], a, b)) {
            case Says::SamePlace:
                places.push_back({i, a, b});
                break;
            case Says::SameDirection:
                directions.push_back({i, a, b});
                break;
            case Says::Upright:
                upright.push_back({i, a, b});
                break;
            default:
                break;
        }
    }
    // A relation the tree already implies is left out only when it holds where the edit
    // starts: the trees' relations are then met there too, or are solved until they are.
    const auto imply = [&](const Edge& edge, Says says) {
        implied[edge.relation] = families.HoldsNow(says, edge.a, edge.b);
    };
    for (const Edge& edge : places) {
        if (!Families::Join(families.m_place, edge.a, edge.b))
            imply(edge, Says::SamePlace);
        else
            Families::Join(families.m_direction, edge.a, edge.b);
    }
    for (const Edge& edge : directions)
        if (!Families::Join(families.m_direction, edge.a, edge.b))
            imply(edge, Says::SameDirection);
    std::unordered_set<std::pair<int, int>, PairHash> uprightPairs;
    for (const Edge& edge : upright) {
        const int ra = Families::Find(families.m_direction, edge.a);
        const int rb = Families::Find(families.m_direction, edge.b);
        // Upright within one direction contradicts the family: it is solved, and fails.
        if (ra != rb && !uprightPairs.emplace(std::min(ra, rb), std::max(ra, rb)).second)
            imply(edge, Says::Upright);
    }
    return implied;
}

}  // namespace QEL
