/*
 * Builds the constraint structure of one face pattern: a star element with its own frame for each
 * occurrence, with consecutive frames tied by pattern constraints through a spacing node made from
 * the pattern's direction or axis. The constructor picks the layout from the pattern's concrete
 * type. User-defined occurrences are only placed; a rectangular pattern becomes a grid with both
 * directions or a chain with one; a circular pattern becomes a chain about its axis, closed back
 * to the centre when the pattern is closed. Spacing dimensions are made later on request, and
 * AddPatternedFaces hangs each occurrence's corresponding face on its element. After a solve, the
 * axis follows its geometry's change and relative transforms are rebuilt from the solved angular
 * spacing.
 */
#include "solver/groups/PatternStar.h"

#include "core/maths/Position.h"
#include "model/patterns/FacePattern.h"
#include "model/references/Reference.h"
#include "solver/groups/GroupStore.h"
#include "solver/groups/RigidGroup.h"

#include <cmath>

namespace QEL {

// A pattern with no occurrences, of another type, or rectangular with neither direction reference
// gets no elements, nodes or constraints.
FacePatternStar::FacePatternStar(GroupStore* solver, FacePattern* pattern)
    : Star(solver), m_pattern(pattern)
{
    if (!pattern || pattern->GetOccurrenceCount() == 0)
        return;
    if (dynamic_cast<UserDefinedFacePattern*>(pattern)) {
        SetUpUserDefinedPattern();
    } else if (auto* rectangular = dynamic_cast<RectangularFacePattern*>(pattern)) {
        Reference* x = rectangular->GetXDirectionReference();
        Reference* y = rectangular->GetYDirectionReference();
        if (x && y)
            SetUpGridPattern();
        else if (x)
            SetUpLinearPattern(x, rectangular->GetXSpacing(), m_xNode);
        else if (y)
            SetUpLinearPattern(y, rectangular->GetYSpacing(), m_yNode);
    } else if (dynamic_cast<CircularFacePattern*>(pattern)) {
        SetUpCircularPattern();
    }
}

// Constraints are removed before the spacings and nodes they are built on.
FacePatternStar::~FacePatternStar()
{
    for (PatternConstraint* constraint : m_constraints) {
        constraint->RemoveFromZMR();
        delete constraint;
    }
    for (PatternSpacing* spacing : {m_xSpacing, m_ySpacing, m_axisSpacing})
        if (spacing) {
            spacing->RemoveFromZMR();
            delete spacing;
        }
    for (PatternNode* node : {m_xNode, m_yNode, m_axisNode})
        if (node) {
            node->RemoveFromZMR();
            delete node;
        }
    // The centre last: the other elements' constraints name its frame.
    StarElement* centre = GetStarCentre();
    // Empty occurrences are stored as null entries, and deleting those does nothing.
    for (auto& entry : m_occurrences)
        if (entry.second != centre)
            delete entry.second;
    delete centre;
    // Each proxy is taken out of its Set before it leaves the dimension system.
    for (Geometry* proxy : m_proxies) {
        if (Set* set = proxy->GetSet())
            set->RemoveGeometry(proxy);
        proxy->RemoveFromZMR();
        delete proxy;
    }
}

StarElement* FacePatternStar::GetStarElement(int index) const
{
    const auto it = m_occurrences.find(index);
    return it == m_occurrences.end() ? nullptr : it->second;
}

// Without a node the value is zero and the result false.
bool FacePatternStar::ValueOf(PatternNode* node, double& value)
{
    value = node ? node->GetValue() : 0.0;
    return node != nullptr;
}

// Identity when the pattern gives no transform between the two occurrences.
Xform FacePatternStar::OccurrenceTransform(int from, int to) const
{
    Xform xform;
    if (!m_pattern->GetRelativeTransform(from, to, xform))
        xform.SetIdentity();
    return xform;
}

// Starts from the pattern's modelled axis; when the axis node's geometry reports a solve change,
// the point and direction are carried by that change. False for a non-circular pattern, without an
// axis node, or when the pattern gives no axis.
bool FacePatternStar::GetSolvedAxis(Vec& point, Vec& direction) const
{
    auto* circular = dynamic_cast<CircularFacePattern*>(m_pattern);
    Position location;
    Dir along;
    if (!circular || !m_axisNode || !circular->GetAxis(&location, &along))
        return false;
    point = Vec(location.x, location.y, location.z);
    direction = along;
    bool moved = false;
    double matrix[4][4];
    GeometryBase* axis = m_axisNode->GetReference();
    if (axis && axis->GetZMRChange(moved, matrix, nullptr, nullptr) && moved) {
        const Xform change(matrix);
        change.TransformPoint(point);
        direction = RotateVec(change.rotation, direction);
    }
    return true;
}

// A rotation about the solved axis by (to - from) times the solved angular spacing; for example, a
// spacing of 0.5 from occurrence 1 to 4 gives a turn of 1.5. False for an index that is not an
// occurrence or when there is no solved axis.
bool FacePatternStar::GetSolvedRelativeTransform(int from, int to, Xform& out) const
{
    Vec point, direction;
    if (!m_pattern->IsOccurrenceIndex(from) || !m_pattern->IsOccurrenceIndex(to) ||
        !GetSolvedAxis(point, direction))
        return false;
    const double angle = (to - from) * m_axisNode->GetValue();
    out.SetRotationAboutAxis(point, direction, std::sin(angle), std::cos(angle));
    return true;
}

// Removes a tiny tilt between the solved axis and where the change swings it. The change's
// rotation is composed with a small turn that takes the swung direction back onto the axis. The
// translation is then recomputed so that point still lands where the change sends it. A change
// with no tilt, with a tilt above the tolerance, or with no solved axis is returned unchanged.
Xform FacePatternStar::SquareToSolvedAxis(const Xform& change, const Vec& point) const
{
    // Well above what the solve leaves and well below any tilt of its own.
    const double tiltTolerance = 1e-5;
    Vec axisPoint, direction;
    if (!GetSolvedAxis(axisPoint, direction))
        return change;
    const Vec swung = RotateVec(change.rotation, direction);
    const Vec about = Cross(swung, direction);
    // For unit directions this length is the sine of the angle between them.
    const double sine = about.Length();
    if (sine == 0.0 || sine > tiltTolerance)
        return change;
    // The turn that takes the swung direction back onto the axis.
    Xform back;
    back.SetRotationAboutAxis(Vec(0, 0, 0), about * (1.0 / sine), sine, Dot(swung, direction));
    // If the first turn leaves the swung direction farther from the axis than the tilt itself, it
    // went the wrong way, and the opposite sine is used.
    if ((RotateVec(back.rotation, swung) - direction).Length() > sine)
        back.SetRotationAboutAxis(Vec(0, 0, 0), about * (1.0 / sine), -sine, Dot(swung, direction));
    Xform squared;
    squared.rotation = MultiplyRotations(back.rotation, change.rotation);
    Vec landed = point;
    change.TransformPoint(landed);
    // t = change(point) - R·point, so the squared transform maps point to exactly where the change
    // maps it.
    squared.translation = landed - RotateVec(squared.rotation, point);
    return squared;
}

// Stores the element under index, replacing any earlier entry; placement is relative to the centre
// occurrence and null for the centre itself.
StarElement* FacePatternStar::MakeOccurrenceElement(int index, const Xform* placement)
{
    // Rigid occurrences move as whole bodies: each occurrence's faces are one rigid group whose
    // Set is the element's own, so the pattern carries the faces along with its frames.
    Set* set = nullptr;
    std::vector<Reference*> references;
    if (m_pattern->GetRigidOccurrences() && m_pattern->GetOccurrenceReferences(index, references))
        if (RigidGroup* group = m_solver->MakeRigidGroup(references, false))
            set = group->GetBodyLevelSet(nullptr);
    StarElement* element = new StarElement(this, placement, nullptr, set);
    m_occurrences[index] = element;
    // Occurrences follow the pattern's spacing, so only the centre's frame stays where it is,
    // unless it holds faces of its own.
    if (placement || set)
        element->GetMainSet()->Fix(false);
    return element;
}

// The geometry and the node are both entered into the dimension system; value is the pattern's
// linear or angular spacing.
PatternNode* FacePatternStar::MakeNode(Reference* reference, JUN_pattern_type type, double value)
{
    // A direction or axis without constrainable geometry gives no node and no constraints.
    Geometry* geometry = m_solver->GetOrMakeGeometry(reference);
    if (!geometry)
        return nullptr;
    geometry->AddToZMR();
    PatternNode* node = new PatternNode(m_solver, geometry, type, value);
    node->AddToZMR();
    return node;
}

// Each occurrence is placed relative to occurrence 0; no node or pattern constraint is made for
// this kind of pattern.
void FacePatternStar::SetUpUserDefinedPattern()
{
    for (int i = 0; i < m_pattern->GetOccurrenceCount(); ++i) {
        const Xform placement = OccurrenceTransform(0, i);
        MakeOccurrenceElement(i, i == 0 ? nullptr : &placement);
    }
}

// Empty occurrences are stored as null so lookups treat them as absent, and the first non-empty
// occurrence becomes the centre. Example: with 0 and 1 empty, m_centre is 2 and occurrence 5 is
// placed by the transform from 2 to 5. m_centre stays -1 when every occurrence is empty.
void FacePatternStar::MakeElementsFromFirstNonEmpty()
{
    m_centre = -1;
    for (int i = 0; i < m_pattern->GetOccurrenceCount(); ++i) {
        if (m_pattern->IsOccurrenceEmpty(i)) {
            m_occurrences[i] = nullptr;
            continue;
        }
        if (m_centre < 0)
            m_centre = i;
        const Xform placement = OccurrenceTransform(m_centre, i);
        MakeOccurrenceElement(i, i == m_centre ? nullptr : &placement);
    }
}

// Each non-empty occurrence is chained to the previous non-empty one with steps equal to the index
// gap, so skipped empty occurrences still count: from 2 to 5 the constraint spans 3. node is a
// reference so the caller's m_xNode or m_yNode gets set.
void FacePatternStar::SetUpLinearPattern(Reference* direction, double spacing, PatternNode*& node)
{
    MakeElementsFromFirstNonEmpty();
    node = MakeNode(direction, JUN_PATTERN_LINEAR, spacing);
    if (!node || m_centre < 0)
        return;
    int previous = m_centre;
    for (int i = m_centre + 1; i < m_pattern->GetOccurrenceCount(); ++i)
        if (StarElement* element = GetStarElement(i)) {
            MakePatternConstraints(GetStarElement(previous), element, node, i - previous);
            previous = i;
        }
}

// Every cell is placed relative to occurrence 0. A node exists only when its direction reference
// has geometry, and constraints are made only along a direction with a node.
void FacePatternStar::SetUpGridPattern()
{
    auto* grid = static_cast<RectangularFacePattern*>(m_pattern);
    for (int y = 0; y < grid->GetYCount(); ++y)
        for (int x = 0; x < grid->GetXCount(); ++x) {
            const int k = grid->GetOccurrenceNum(x, y);
            const Xform placement = OccurrenceTransform(0, k);
            MakeOccurrenceElement(k, k == 0 ? nullptr : &placement);
        }
    m_xNode = MakeNode(grid->GetXDirectionReference(), JUN_PATTERN_LINEAR, grid->GetXSpacing());
    m_yNode = MakeNode(grid->GetYDirectionReference(), JUN_PATTERN_LINEAR, grid->GetYSpacing());
    // Rows are chained along X and linked to each other through their first column only.
    for (int y = 0; y < grid->GetYCount(); ++y) {
        for (int x = 1; x < grid->GetXCount() && m_xNode; ++x)
            MakePatternConstraints(GetStarElement(grid->GetOccurrenceNum(x - 1, y)),
                                   GetStarElement(grid->GetOccurrenceNum(x, y)), m_xNode, 1);
        if (y > 0 && m_yNode)
            MakePatternConstraints(GetStarElement(grid->GetOccurrenceNum(0, y - 1)),
                                   GetStarElement(grid->GetOccurrenceNum(0, y)), m_yNode, 1);
    }
}

// Chains the occurrences around the axis like the linear case, but with negative steps (previous -
// i), e.g. -1 for neighbours. For a closed pattern the last element links back to the centre
// across the wrap: with 6 occurrences, centre 0 and last 5, the steps are 5 - 6 = -1.
void FacePatternStar::SetUpCircularPattern()
{
    auto* circular = static_cast<CircularFacePattern*>(m_pattern);
    MakeElementsFromFirstNonEmpty();
    if (!circular->GetAxisReference() || m_centre < 0)
        return;
    m_axisNode =
        MakeNode(circular->GetAxisReference(), JUN_PATTERN_ANGULAR, circular->GetSpacing());
    if (!m_axisNode)
        return;
    const int count = m_pattern->GetOccurrenceCount();
    int previous = m_centre;
    for (int i = m_centre + 1; i < count; ++i)
        if (StarElement* element = GetStarElement(i)) {
            MakePatternConstraints(GetStarElement(previous), element, m_axisNode, previous - i);
            previous = i;
        }
    if (circular->GetIsClosed() && previous != m_centre)
        MakePatternConstraints(GetStarElement(previous), GetStarElement(m_centre), m_axisNode,
                               previous - (m_centre + count));
}

// Makes two constraints per pair, one between the X frame lines and one between the Y frame lines,
// each carrying the node and the step count; nothing is made if either element or the node is
// missing.
void FacePatternStar::MakePatternConstraints(StarElement* first, StarElement* second,
                                             PatternNode* node, int steps)
{
    if (!first || !second || !node)
        return;
    const std::pair<GLine*, GLine*> lines[2] = {{first->GetFrameX(), second->GetFrameX()},
                                                {first->GetFrameY(), second->GetFrameY()}};
    for (const auto& pair : lines) {
        PatternConstraint* constraint = PatternConstraint::CreatePatternConstraint(
            m_solver, node, steps, {pair.first, pair.second});
        constraint->AddToZMR();
        m_constraints.push_back(constraint);
    }
}

// Makes the dimension once and keeps it in the given slot, so later calls return the same one.
// Null without the node, as for an X spacing on a circular pattern.
PatternSpacing* FacePatternStar::GetOrMakeSpacingDim(PatternNode* node, PatternSpacing*& spacing,
                                                     double value)
{
    if (!node)
        return nullptr;
    if (!spacing) {
        spacing = new PatternSpacing(m_solver, node, value);
        spacing->AddToZMR();
    }
    return spacing;
}

PatternSpacing* FacePatternStar::GetOrMakeXSpacingDim()
{
    auto* rectangular = dynamic_cast<RectangularFacePattern*>(m_pattern);
    return GetOrMakeSpacingDim(m_xNode, m_xSpacing, rectangular ? rectangular->GetXSpacing() : 0.0);
}

PatternSpacing* FacePatternStar::GetOrMakeYSpacingDim()
{
    auto* rectangular = dynamic_cast<RectangularFacePattern*>(m_pattern);
    return GetOrMakeSpacingDim(m_yNode, m_ySpacing, rectangular ? rectangular->GetYSpacing() : 0.0);
}

PatternSpacing* FacePatternStar::GetOrMakeAxisSpacingDim()
{
    auto* circular = dynamic_cast<CircularFacePattern*>(m_pattern);
    return GetOrMakeSpacingDim(m_axisNode, m_axisSpacing, circular ? circular->GetSpacing() : 0.0);
}

// references is indexed by occurrence. The first geometry made becomes the base, and each later
// face with geometry is added to its occurrence's element relative to that base, while the base
// joins no element. Rigid patterns add faces with positioning behaviour, others with modelling.
// Proxies made for the centre are owned by the star.
void FacePatternStar::AddPatternedFaces(int entity, const std::vector<Reference*>& references)
{
    // insert fails for an entity already seen, so each entity is handled once per star.
    if (m_occurrences.empty() || !m_handledEntities.insert(entity).second)
        return;
    size_t first = 0;
    while (first < references.size() && !references[first])
        ++first;
    if (first == references.size())
        return;
    const int behaviour = m_pattern->GetRigidOccurrences() ? ReferenceBehaviourPositioning
                                                           : ReferenceBehaviourModelling;
    GeometryBase* base = nullptr;
    for (size_t i = 0; i < references.size(); ++i) {
        Geometry* g = nullptr;
        if (references[i]) {
            g = m_solver->GetOrMakeGeometry(GeometryKey(references[i]->GetEntityTag(), nullptr));
            if (g)
                g->AddToZMR();
        } else if (static_cast<int>(i) == m_centre) {
            // The first occurrence's face carried onto the centre occurrence stands in for it.
            g = Geometry::CreateGeometry(m_solver, references[first]->GetEntityTag(),
                                         OccurrenceTransform(static_cast<int>(first), m_centre));
            if (g) {
                g->AddToZMR();
                m_proxies.push_back(g);
            }
        }
        if (!g)
            continue;
        if (!base) {
            base = g;
            continue;
        }
        if (StarElement* element = GetStarElement(static_cast<int>(i)))
            element->AddGeometry(g, behaviour, base);
    }
}

}  // namespace QEL
