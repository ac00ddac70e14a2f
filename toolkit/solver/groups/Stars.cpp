/*
 * Builds the stars that keep every placement of shared geometry a copy of one shape. A BodyStar
 * makes its centre element first, keyed by the null Instance, and then one StarElement per
 * Instance of the body. Each non-centre element owns or shares an RTNode and constrains its two
 * frame lines to the centre's frame lines through it. AddReference puts an entity's body-level
 * geometry at the centre and each Instance's placed copy in its element, tied through that
 * element's relative transform. Construction geometry per relation subtype follows the same path,
 * and LinkSets uses construction line pairs to tie Sets other than the main ones.
 */
#include "solver/groups/Stars.h"

#include "core/kernel/KernelFacade.h"
#include "core/maths/RotationMatrix.h"
#include "core/objects/Instance.h"
#include "model/references/Reference.h"
#include "solver/groups/GroupStore.h"

namespace QEL {

namespace {

// A null Instance orders as -1, before every tag, so the centre is the first entry of any map
// using InstanceLess.
int InstanceOrder(const Instance* instance) { return instance ? instance->GetTag() : -1; }

bool IsCentreOf(Star* star, const StarElement* element) { return star->GetStarCentre() == element; }

}  // namespace

bool InstanceLess::operator()(const Instance* a, const Instance* b) const
{
    // Distinct Instances with equal tags compare equivalent, so such maps keep one entry per tag.
    return a != b && InstanceOrder(a) < InstanceOrder(b);
}

bool BodyStar::SubtypeKeyLess::operator()(const SubtypeKey& a, const SubtypeKey& b) const
{
    if (std::get<0>(a) != std::get<0>(b))
        return std::get<0>(a) < std::get<0>(b);
    if (std::get<1>(a) != std::get<1>(b))
        return InstanceLess()(std::get<1>(a), std::get<1>(b));
    return std::get<2>(a) < std::get<2>(b);
}

// ---- StarElement ------------------------------------------------------------------------------

StarElement::StarElement(Star* owner, const Xform* placement, RTNode* node, Set* set)
    : m_owner(owner)
{
    // Without a placement the frame is the origin with the x and y axes; with one, the origin and
    // both axes are carried by the placement.
    Vec origin(0, 0, 0);
    Dir xAxis(1, 0, 0), yAxis(0, 1, 0);
    if (placement) {
        placement->TransformPoint(origin);
        xAxis = RotateDir(placement->rotation, xAxis);
        yAxis = RotateDir(placement->rotation, yAxis);
    }
    m_frameX = MakeLine(origin, xAxis);
    m_frameX->SetDebugName("frameX");
    m_frameY = MakeLine(origin, yAxis);
    m_frameY->SetDebugName("frameY");

    // A supplied Set is used as given. Either way it is fixed, so the element stays put until
    // positioning geometry unfixes it.
    Set* main = set ? set : Set::CreateSet(owner->GetSolver());
    main->AddGeometry(m_frameX);
    main->AddGeometry(m_frameY);
    main->Fix(true);

    // The centre has no relative transform and no constraints.
    if (!placement)
        return;
    // A shared node is acquired so that each element holding it counts one use, matched by Release
    // in the destructor.
    if (node) {
        node->Acquire();
        m_rtNode = node;
    } else {
        m_rtNode = new RTNode(owner->GetSolver(), *placement);
    }
    m_rtNode->AddToZMR();
    // The element's frame is the centre's frame carried by the relative transform.
    StarElement* centre = owner->GetStarCentre();
    // The star's centre must exist before any other element is built; BodyStar makes it in its
    // constructor.
    AddRTConstraint(centre->m_frameX, m_frameX, true);
    AddRTConstraint(centre->m_frameY, m_frameY, true);
}

StarElement::~StarElement()
{
    // Constraints go first, since they name the frame and construction lines deleted below.
    for (RTConstraint* constraint : m_rtConstraints) {
        constraint->RemoveFromZMR();
        delete constraint;
    }
    m_rtConstraints.clear();
    DeleteLine(m_frameX);
    DeleteLine(m_frameY);
    for (LinePair& pair : m_constructionPairs) {
        DeleteLine(pair.first);
        DeleteLine(pair.second);
    }
    m_constructionPairs.clear();
    if (m_rtNode) {
        // The last holder takes the node out of the system; the node then deletes itself.
        if (m_rtNode->GetUseCount() == 1)
            m_rtNode->RemoveFromZMR();
        m_rtNode->Release();
    }
}

GLine* StarElement::MakeLine(const Vec& origin, const Vec& direction)
{
    const double p[3] = {origin.x, origin.y, origin.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    // Each line enters the dimension system at once; DeleteLine takes it out again.
    GLine* line = new GLine(m_owner->GetSolver(), p, d, nullptr, nullptr);
    line->AddToZMR();
    return line;
}

void StarElement::DeleteLine(GLine* line)
{
    if (!line)
        return;
    // A Set that outlives the line must not keep it as a member.
    if (Set* set = line->GetSet())
        set->RemoveGeometry(line);
    line->RemoveFromZMR();
    delete line;
}

void StarElement::AddGeometry(GeometryBase* g, int behaviour, GeometryBase* base)
{
    if (!g)
        return;
    const bool positioning = behaviour == ReferenceBehaviourPositioning;
    // Positioning geometry moves with the element's frame; only a non-centre element's main Set is
    // unfixed, and the centre's stays fixed.
    if (positioning) {
        if (Set* main = GetMainSet()) {
            main->UnionGeometry(g);
            if (!IsCentreOf(m_owner, this))
                main->Fix(false);
        }
    }
    // With a base, the geometry is tied to it through this element's relative transform, with the
    // constraint flag set only for positioning geometry.
    if (base)
        AddRTConstraint(base, g, positioning);
}

void StarElement::AddRTConstraint(GeometryBase* first, GeometryBase* second, bool flag)
{
    // On the centre m_rtNode is null. A constraint that CreateRTConstraint refuses is dropped and
    // leaves no record.
    RTConstraint* constraint =
        RTConstraint::CreateRTConstraint(m_owner->GetSolver(), m_rtNode, {first, second}, flag);
    if (!constraint)
        return;
    constraint->AddToZMR();
    m_rtConstraints.push_back(constraint);
}

void StarElement::MakeConstructionLines(LinePair& out)
{
    Vec origin;
    Dir direction;
    // The copies start where the frame lines are now, not where the placement first put them, and
    // join no Set until the caller adds them.
    m_frameX->GetLocation(origin);
    m_frameX->GetDirection(direction);
    out.first = MakeLine(origin, direction);
    m_frameY->GetLocation(origin);
    m_frameY->GetDirection(direction);
    out.second = MakeLine(origin, direction);
    m_constructionPairs.push_back(out);
}

void StarElement::LinkSets(Set* centreSet, Set* elementSet)
{
    StarElement* centre = m_owner->GetStarCentre();
    LinePair centrePair(nullptr, nullptr);
    bool found = false;
    // The centre side is found in centreSet either as the centre's own frame or as a construction
    // pair, matched by the pair's first line.
    if (centre->m_frameX->GetSet() == centreSet) {
        centrePair = LinePair(centre->m_frameX, centre->m_frameY);
        found = true;
    } else {
        for (const LinePair& pair : centre->m_constructionPairs)
            if (pair.first->GetSet() == centreSet) {
                centrePair = pair;
                found = true;
                break;
            }
    }
    // When none is there, a new construction pair on the centre is placed in centreSet.
    if (!found) {
        centre->MakeConstructionLines(centrePair);
        centreSet->AddGeometry(centrePair.first);
        centreSet->AddGeometry(centrePair.second);
    }
    // A null element Set, or the centre's own Set, needs no link.
    if (!elementSet || elementSet == centreSet)
        return;
    bool linked = false;
    // A link can exist only if the centre pair was already in centreSet. In that case some pair of
    // this element in elementSet must already be constrained to the centre pair's first line.
    if (found) {
        std::vector<LinePair> pairs{LinePair(m_frameX, m_frameY)};
        pairs.insert(pairs.end(), m_constructionPairs.begin(), m_constructionPairs.end());
        for (const LinePair& pair : pairs) {
            if (pair.first->GetSet() != elementSet)
                continue;
            for (RTConstraint* constraint : m_rtConstraints)
                if (constraint->GetGeom(0) == centrePair.first &&
                    constraint->GetGeom(1) == pair.first)
                    linked = true;
        }
    }
    if (linked)
        return;
    // Otherwise a fresh pair of this element goes into elementSet, each line tied to its centre
    // counterpart.
    LinePair own;
    MakeConstructionLines(own);
    elementSet->AddGeometry(own.first);
    elementSet->AddGeometry(own.second);
    AddRTConstraint(centrePair.first, own.first, false);
    AddRTConstraint(centrePair.second, own.second, false);
}

bool StarElement::AddSectionPlaneConstraint(GeometryBase* sectionPlane, GeometryBase* plane)
{
    // The centre has no relative transform to constrain through.
    if (IsCentreOf(m_owner, this))
        return false;
    AddRTConstraint(sectionPlane, plane, false);
    return true;
}

// ---- BodyStar ---------------------------------------------------------------------------------

BodyStar::BodyStar(GroupStore* solver, int body) : Star(solver), m_body(body)
{
    // The centre comes first, with a new main Set of its own, since every later element constrains
    // to it.
    m_elements[nullptr] = new StarElement(this, nullptr, nullptr, nullptr);
}

BodyStar::~BodyStar()
{
    // Elements first, the centre last: the others' constraints name the centre's frame.
    StarElement* centre = GetStarCentre();
    // Non-centre elements are deleted first, since their constraints name the centre's frame
    // lines.
    for (auto& entry : m_elements)
        if (entry.second != centre)
            delete entry.second;
    delete centre;
    m_elements.clear();
}

StarElement* BodyStar::GetStarElement(Instance* instance) const
{
    const auto it = m_elements.find(instance);
    return it == m_elements.end() ? nullptr : it->second;
}

RTNode* BodyStar::GetRTNode(Instance* instance) const
{
    StarElement* element = GetStarElement(instance);
    return element ? element->GetRTNode() : nullptr;
}

Set* BodyStar::GetMainSet(Instance* instance) const
{
    StarElement* element = GetStarElement(instance);
    return element ? element->GetMainSet() : nullptr;
}

RTNode* BodyStar::GetOrMakeRTNode(Instance* instance, RTNode* shared)
{
    if (RTNode* node = GetRTNode(instance))
        return node;
    // The second lookup stays null when the Instance is null or belongs to another body.
    MakeStarElement(instance, shared);
    return GetRTNode(instance);
}

void BodyStar::MakeStarElement(Instance* instance, RTNode* shared)
{
    if (!instance || instance->GetBodyTag() != m_body)
        return;
    // An element that already has a node is kept, and the shared node is not used.
    if (GetRTNode(instance))
        return;
    StarElement*& slot = m_elements[instance];
    // Whatever the slot held is deleted; for a new key that is nothing.
    delete slot;
    slot = new StarElement(this, &instance->GetXform(), shared, nullptr);
    // Section Instances also get construction tying their section plane to the cut Instance.
    if (!GroupStore::IsSectionInstance(instance->GetInteraction(), instance))
        return;
    if (Reference* plane = GroupStore::GetSectionPlaneOfSectionInstance(instance))
        AddTemporaryConstructionForSectionPlane(
            GeometryKey(plane->GetEntityTag(), plane->GetInstance()),
            GroupStore::GetCutInstanceOfSectionInstance(instance));
}

bool BodyStar::AddTemporaryConstructionForSectionPlane(const GeometryKey& planeKey,
                                                       Instance* cutInstance)
{
    Geometry* plane = m_solver->GetOrMakeGeometry(planeKey);
    if (!plane)
        return false;
    plane->AddToZMR();
    GeometryBase* section = m_solver->CreateSectionPlaneTempGeometry(planeKey, cutInstance);
    if (!section)
        return false;
    section->AddToZMR();
    BodyStar* cutStar = cutInstance ? m_solver->GetBodyStar(cutInstance->GetBodyTag()) : nullptr;
    StarElement* element = cutStar ? cutStar->GetStarElement(cutInstance) : nullptr;
    // Without a cut Instance or its element, the temporary geometry is still made and success is
    // reported.
    if (!element)
        return true;
    return element->AddSectionPlaneConstraint(section, plane);
}

bool BodyStar::AddReference(const GeometryKey& key, ReferenceBehaviour behaviour,
                            RelationSubtype subtype)
{
    const int entity = key.first;
    Instance* instance = key.second;
    // The centre key (null Instance) is allowed; a placed key needs an element already on this
    // star.
    if (entity == 0 || GetOwningBody(entity) != m_body ||
        (instance && instance->GetBodyTag() != m_body) || !GetStarElement(instance))
        return false;
    const bool knownEntity = m_referencedEntities.count(entity) != 0;
    const SubtypeKey subtypeKey(entity, instance, subtype);
    const bool knownSubtype = m_addedSubtypes.count(subtypeKey) != 0;
    // A repeat of entity, Instance and subtype changes nothing and returns true.
    if (knownEntity && knownSubtype)
        return true;
    if (!knownEntity) {
        // The first behaviour seen for an entity is the one kept. Placed copies go only to the
        // elements that exist now.
        m_referencedEntities[entity] = behaviour;
        Geometry* bodyLevel = m_solver->GetOrMakeGeometry(GeometryKey(entity, nullptr));
        if (bodyLevel)
            bodyLevel->AddToZMR();
        for (auto& element : m_elements) {
            Geometry* placed = m_solver->GetOrMakeGeometry(GeometryKey(entity, element.first));
            if (!placed)
                continue;
            placed->AddToZMR();
            // The centre's copy has no base. With Instances A and B, entity e yields (e, null) at
            // the centre, and (e, A) and (e, B) are each constrained to (e, null).
            element.second->AddGeometry(placed, behaviour, element.first ? bodyLevel : nullptr);
        }
    }
    if (!knownSubtype) {
        m_addedSubtypes[subtypeKey] = 1;
        AddConstructionGeometry(key, behaviour, subtype);
    }
    return true;
}

bool BodyStar::AddConstructionGeometry(const GeometryKey& key, ReferenceBehaviour behaviour,
                                       RelationSubtype subtype)
{
    std::vector<GeometryBase*> own, bodyLevel;
    // If the key's own or body-level construction geometry cannot be made, the method fails before
    // any element is touched.
    if (!m_solver->GetOrMakeTemporaryConstructionGeometry(subtype, key, own))
        return false;
    if (!m_solver->GetOrMakeTemporaryConstructionGeometry(subtype, GeometryKey(key.first, nullptr),
                                                          bodyLevel))
        return false;
    for (auto& element : m_elements) {
        std::vector<GeometryBase*> placed;
        // A failure here stops the loop, and earlier elements keep the construction geometry they
        // already got.
        if (!m_solver->GetOrMakeTemporaryConstructionGeometry(
                subtype, GeometryKey(key.first, element.first), placed))
            return false;
        // Placed and body-level pieces pair by index; a piece on the centre, or past the end of
        // the body-level list, gets no base.
        for (size_t i = 0; i < placed.size(); ++i)
            element.second->AddGeometry(
                placed[i], behaviour,
                element.first && i < bodyLevel.size() ? bodyLevel[i] : nullptr);
    }
    return true;
}

void BodyStar::GetEntityKeys(int entity, std::vector<GeometryKey>& keys) const
{
    // Keys are appended, so the caller's vector keeps what it already held.
    if (GetOwningBody(entity) != m_body)
        return;
    for (const auto& element : m_elements)
        keys.emplace_back(entity, element.first);
}

}  // namespace QEL
