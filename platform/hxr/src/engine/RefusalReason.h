// Why an engine operation refused, as a value: an enumeration of the reasons, each with the
// text a report gives for it, and the shapes that caused it, so that code steers on what
// happened and a report still reads as a sentence.
#pragma once

#include <TopoDS_Shape.hxx>

#include <iosfwd>
#include <string>
#include <vector>

namespace hxr::engine {

// Every reason an operation gives for a refusal or a declined way, with its description. A "{}"
// in a description stands for one figure or one earlier refusal (see Why::Text).
#define HXR_ENGINE_REASONS(X)                                                                      \
    X(None, "")                                                                                    \
    X(Text, "{}")                                                                                  \
    X(AtLeastTwoBodiesNeeded, "at least two bodies are needed")                                    \
    X(NoBody, "no body")                                                                           \
    X(NoShape, "no shape")                                                                         \
    X(NoFacesGiven, "no faces given")                                                              \
    X(NoResultShape, "no result shape")                                                            \
    X(NotAFaceOfBody, "a given entity is not a face of the body")                                  \
    X(FaceNamedTwice, "a face is named twice")                                                     \
    X(NegativeBlendRadius, "a negative blend radius")                                              \
    X(BadTaperAngle, "a taper angle must lie strictly between -90 and 90 degrees and not be 0")    \
    X(HingeNotEdgeOfBody, "a hinge edge is not an edge of the body")                               \
    X(BadReferenceFace, "a reference face must be another face of the body, given with an offset") \
    X(ReferenceFaceChangedItself,                                                                  \
      "a reference face is tapered, re-blended or offset from another face itself")                \
    X(WallNotAboveZero, "the wall thickness must be above zero")                                   \
    X(OwnWallNotAboveZero, "a face's own wall must be above zero")                                 \
    X(OwnWallNotForBodyFace, "a face's own wall is not for a face of the body")                    \
    X(LocalHollowNeedsFaces, "a local hollow needs its faces")                                     \
    X(LocalHollowPlanarOnly, "a local hollow takes planar faces only")                             \
    X(NotOneSolidOneShell, "each shape must be one solid of one shell")                            \
    X(BodyNotOneSolidOneShell, "the body is not one solid of one shell")                           \
    X(WallsNotOneShellOneSolid, "the walls must be one shell of one solid")                        \
    X(SheetNotASheet, "the sheet is no sheet body")                                                \
    X(BodyHasNoLumps, "the body has no lumps")                                                     \
    X(NoFaceToTakeOff, "no face is to be taken off")                                               \
    X(FaceNoBlend, "the face is no blend")                                                         \
    X(FaceNoBlendBetweenSupports, "the face is no blend between two supports")                     \
    X(CallPastLimit, "the call was stopped at its limit")                                          \
    X(StoppedAtLimit, "stopped at the call's limit ({})")                                          \
    X(ChangeNotStarted, "the change was not started: the call is past its limit")                  \
    X(ChangePastLimit, "the change ran past the call's limit")                                     \
    X(CheckPastLimit, "the check of the faces passed ran past the call's limit")                   \
    X(HollowNotStarted, "the hollow was not started: the call is past its limit")                  \
    X(HollowPastLimit, "the hollow ran past the call's limit")                                     \
    X(HealingPastLimit, "the healing of the gap ran past the call's limit")                        \
    X(HealingPastItsTime,                                                                          \
      "the healing of the gap ran past the {} s set for it from the body's size")                  \
    X(StepNotStarted, "{} was not started: the call is past its limit")                            \
    X(StepPastLimit, "{} ran past the call's limit")                                               \
    X(StepFaulted, "{} faulted")                                                                   \
    X(StepNotCarriedBack, "{} made apart could not be carried back")                               \
    X(HealingNotCarriedBack, "the healing made apart could not be carried back")                   \
    X(HollowNotCarriedBack, "the hollow made apart could not be carried back")                     \
    X(HealingFaulted, "the healing of the gap faulted")                                            \
    X(HollowFaulted, "the hollow faulted in the library")                                          \
    X(GeometricException, "geometric exception {}")                                                \
    X(LibraryRaised, "the geometry library raised {}")                                             \
    X(ExceptionRaised, "an exception was raised: {}")                                              \
    X(LibraryGaveNoShape, "the geometry library handed back no shape")                             \
    X(TestFailureInStep, "a failure raised by a test inside a step of the library")                \
    X(BooleanFailed, "the Boolean operation failed")                                               \
    X(BodiesOverlap, "the bodies overlap")                                                         \
    X(OverlapNotComputed, "the overlap of the bodies could not be computed")                       \
    X(ToolLeavesTarget, "the tool does not change the target")                                     \
    X(NoSolidMade, "no solid could be made")                                                       \
    X(FaceLostCopying, "a face was lost copying the body")                                         \
    X(FacesNotCopied, "the faces could not be copied")                                             \
    X(CopiedSheetInvalid, "the copied sheet is not valid")                                         \
    X(FacesNotRemoved, "the faces could not be removed")                                           \
    X(FaceNotHealedOver, "a face could not be removed by healing")                                 \
    X(BlendNotTakenOff, "the blend could not be taken off: {}")                                    \
    X(BlendNotTakenOffLocally, "the blend is not taken off locally: {}")                           \
    X(GroupsNotOffInTurn, "the groups of blends apart do not all come off in turn: {}")            \
    X(GroupDeclined, "a group of blends apart declines: {}")                                       \
    X(SheetLeavesOpening, "the sheet does not close the opening")                                  \
    X(ShellDoesNotClose, "the shell does not close")                                               \
    X(NewFacesShareAllVertices, "the new faces have no vertex of their own")                       \
    X(InnerSolidSharesAllVertices, "the inner solid has no vertex of its own")                     \
    X(InnerSolidOutsideBody, "the inner solid lies outside the body")                              \
    X(InnerSolidTouchesBody, "the inner solid shares a vertex with the body")                      \
    X(BodyNotGrown, "the body could not be grown outwards")                                        \
    X(FaceLostGrowing, "a face did not survive growing")                                           \
    X(PierceFaceLostGrowing, "a pierce face did not survive growing")                              \
    X(CavityNotMade, "the cavity could not be made")                                               \
    X(CavityNotCut, "the cavity could not be cut from the body")                                   \
    X(CavityNotLimited, "the cavity could not be limited to the local faces")                      \
    X(CavityOutsideBody, "the cavity does not lie inside the body")                                \
    X(CavityLeftBodyAsWas, "the cavity left the body as it was")                                   \
    X(WallsNotMade, "the walls could not be made")                                                 \
    X(WallsLeftBodyAsWas, "the walls left the body as it was")                                     \
    X(WallDoesNotFit, "the wall does not fit inside the body")                                     \
    X(LocalFacesLeaveNothing, "the local faces leave nothing to hollow")                           \
    X(LocalRegionsNotJoined, "the local faces' regions could not be joined")                       \
    X(TaperNotMade, "the taper could not be made")                                                 \
    X(FaceCannotTaper, "the face cannot be tapered")                                               \
    X(FaceToTaperLost, "a face to taper did not survive the earlier changes")                      \
    X(FaceNotOnReferenceOffset, "the face cannot be placed on its reference's offset")             \
    X(FaceToChangeLostToBlends, "a face to change did not survive the removal of the blends")      \
    X(ReferenceFaceLostToBlends, "a reference face did not survive the removal of the blends")     \
    X(FaceToChangeOverhangs,                                                                       \
      "a face to change overhangs a blend and closes up once the blend is gone")                   \
    X(OffsetInvertsFace, "the offset would turn the face inside out")                              \
    X(SurfaceHasKinks, "the face's surface has kinks and cannot be offset")                        \
    X(SurfaceChangeWithoutSurface, "a surface change without a surface")                           \
    X(ConeAxisMoved, "a cone asked to move had its axis moved otherwise")                          \
    X(CylinderAxisMoved, "a cylinder asked to move had its axis moved otherwise")                  \
    X(TorusThroughAxis, "a torus runs through its own axis")                                       \
    X(FaceOffMovedSurface, "a face asked to move did not come out on its moved surface")           \
    X(FaceMissedNewSurface, "a face did not reach its new surface")                                \
    X(AskedFaceNotOneFace, "a face asked to change did not stay one face")                         \
    X(ChangedFaceNotOneFace, "a changed face did not stay one face")                               \
    X(ChangedFaceInvalid, "a changed face is not valid")                                           \
    X(ChangedFacesNotRebuilt, "the changed faces could not be rebuilt")                            \
    X(RebuiltFaceInvalid, "a rebuilt face is not valid: {}")                                       \
    X(RebuiltFacesNoShape, "the faces rebuilt do not make a shape")                                \
    X(NewEdgeInvalid, "a new edge is not valid")                                                   \
    X(FaceAroundCarriedInvalid, "a face around the faces carried along is not valid")              \
    X(CarriesTooMany, "they would take more faces with them than a change of one face moves")      \
    X(CarriedInstead, "{}; carried with the face instead, {}")                                     \
    X(WaysTried, "{}; ways tried: {}")                                                             \
    X(TriedAsAsked, "as asked: {}")                                                                \
    X(TriedAsAskedEarlier, "as asked, in an earlier step of the drag: {}")                         \
    X(TriedHealed, "healed: {}")                                                                   \
    X(TriedCarriedByMotion, "carried by motion: {}")                                               \
    X(TriedCarriedByOffset, "carried by offset: {}")                                               \
    X(TriedPartnersByMotion, "partners carried by motion: {}")                                     \
    X(TriedPartnersByOffset, "partners carried by offset: {}")                                     \
    X(JoinedBesideBlends, "faces beside the blends made again were joined into one")               \
    X(BlendLostRadius, "a blend made again did not take the radius asked")                         \
    X(BlendNoLongerBlend, "a blend made again is no longer a blend ({})")                          \
    X(BlendRollsOnBlendOnBlend, "a blend rolls on a blend that rolls on another")                  \
    X(BlendRunsOnInto, "the blend runs on smoothly into {} that is not made again")                \
    X(BlendSpreadsBeyond, "the blend would spread along tangent edges beyond its own")             \
    X(BlendSpreadUnbounded, "the blend's spread could not be bounded")                             \
    X(BlendSpreadNotGivenBack, "the blend's spread could not be given back")                       \
    X(BlendsNotMade, "the blends could not be made")                                               \
    X(BlendSupportsApart, "the faces a blend ran between no longer meet")                          \
    X(BlendHasNoVertex, "the blend has no vertex")                                                 \
    X(BlendDegenerateEdge, "the blend has a degenerate edge")                                      \
    X(BlendMoreThanTwoCorners, "the blend has more than two corners")                              \
    X(BlendOffSupports, "the blend does not run along both its supports")                          \
    X(BlendCornersToOnePoint, "the blend's corners grow to one point")                             \
    X(BlendEdgesOpen, "the blend's edges do not close as its corners do")                          \
    X(BlendEdgeManyFaces, "an edge of the blend bounds more than two faces")                       \
    X(BlendEdgeOneFace, "an edge of the blend bounds no other face")                               \
    X(CornerOffSupportsCurve, "a corner of the blend grows to a point off the supports' curve")    \
    X(CornerEdgesToDifferentPoints,                                                                \
      "the edges from a corner of the blend grow to different points")                             \
    X(CornerEdgeMissesSupport,                                                                     \
      "an edge from a corner of the blend does not meet the other support")                        \
    X(CornerEdgeOnBothSupports, "an edge from a corner of the blend lies on both supports")        \
    X(CornerEdgeOnNeitherSupport, "an edge from a corner of the blend lies on neither support")    \
    X(CornerEdgeShrinks, "an edge from a corner of the blend would shrink to nothing")             \
    X(CornerEdgeRunOnCurved, "an edge running on from a corner of the blend is not straight")      \
    X(CornerPatchOpen, "a corner patch does not close up to one corner")                           \
    X(CornerPatchWithoutBlend, "a corner patch meets no blend")                                    \
    X(CornerPatchEdgeManyFaces, "an edge of a corner patch bounds more than two faces")            \
    X(SideFaceMeetsTwice, "a face beside the blend meets it twice at one corner")                  \
    X(SideFaceMeetsAlongMany, "a face beside the blend meets it along more than one edge")         \
    X(SideFaceAtCornerStays, "a face beside the blend's corner would not follow")                  \
    X(SideEdgeLoops, "an edge beside the blend runs from a corner back to it")                     \
    X(OverhangReachesEnd, "an overhang beside the blend reaches its end")                          \
    X(SupportOffOverhang, "the support does not run round the feature over an overhang")           \
    X(SupportHasNoSurface, "a support has no surface")                                             \
    X(SupportIsEndFace, "a support of one blend is an end face of another")                        \
    X(SupportsDoNotMeet, "the supports' surfaces do not meet")                                     \
    X(SupportsMeetInNoCurve, "the supports' surfaces meet in no curve")                            \
    X(RingCurveOpen, "the supports of a ring blend meet in a curve that does not close")           \
    X(SharpCurvesMissAtCorner, "the sharp curves at a corner do not meet")                         \
    X(SharpEdgeNotMade, "the sharp edge cannot be made")                                           \
    X(RingSharpEdgeNotMade, "the sharp edge round the ring cannot be made")                        \
    X(SharpEdgeBeyondBody, "the sharp edge a blend leaves lies beyond the body's other faces")     \
    X(RoomNotLaidOut, "the room the blend leaves cannot be laid out")                              \
    X(FaceNearRoom, "another face of the body comes near the room the blend leaves")               \
    X(FaceStaysNearRoom,                                                                           \
      "a face no group of blends apart changes comes near the room one of them leaves")            \
    X(RoomsMayMeet, "the rooms of blends taken off apart could reach one another")                 \
    X(VolumeBeyondRoom, "the volume changes by more than the room the blend leaves")               \
    X(MovedFaceRunsInto, "a moved face would run into a face it does not meet")                    \
    X(MovedFaceRunUntold,                                                                          \
      "it could not be told whether a moved face runs into a face it does not meet")               \
    X(SweptRegionNotMade, "the region a moved face passes through could not be made")              \
    X(NeighboursPartWays, "two neighbouring faces would no longer meet")                           \
    X(NeighboursMeetBeyondEdges, "two neighbouring faces meet beyond their common edges")          \
    X(NeighboursMeetTooNear,                                                                       \
      "where two neighbouring faces meet lies too near their boundaries to tell")                  \
    X(NeighbourMeetingUnknown, "where two neighbouring faces' surfaces meet cannot be worked out") \
    X(MeetingUnknown, "where two faces' surfaces meet cannot be worked out")                       \
    X(MeetingNearBoundaries,                                                                       \
      "a curve where two faces' surfaces meet lies too near their boundaries")                     \
    X(EdgeFaceMeetingUnknown, "an edge's meeting with a face's surface cannot be worked out")      \
    X(VertexCornerSplits, "the faces around a vertex would no longer meet in one point")           \
    X(VertexWithoutPosition, "a vertex has no new position")                                       \
    X(VertexLeavesEdge, "a vertex would leave its edge")                                           \
    X(PoleLeavesVertex, "a changed pole leaves its vertex")                                        \
    X(EdgeWithoutCurve, "an edge of a changed face has no curve")                                  \
    X(EdgeWithoutVertices, "an edge without vertices")                                             \
    X(FreeEdge, "a free edge of a changed face")                                                   \
    X(SeamNotIso, "a seam that is no iso-curve")                                                   \
    X(EdgeWithManyFaces, "an edge with more than two faces")                                       \
    X(ClosedEdgeOpenCurve, "a closed edge on an open curve")                                       \
    X(EdgeVanishes, "an edge would vanish")                                                        \
    X(EdgeVanishesOrTurns, "an edge would vanish or turn round")                                   \
    X(ArcTurns, "an arc would turn round")                                                         \
    X(EdgeOffFace, "a changed edge leaves the surface of a face it bounds")                        \
    X(EdgeOffVertex, "a changed edge does not end on its vertex")                                  \
    X(EdgeOnOtherFace, "an edge lies on the surface of a face it does not bound")                  \
    X(EdgeRunsIntoFace, "an edge runs into a face")                                                \
    X(FacesRunIntoEachOther, "two faces run into each other")                                      \
    X(FacesTouch, "two faces touch")                                                               \
    X(BoundaryCurvesCross, "boundary curves of a changed face cross")                              \
    X(BoundaryWrongWay, "a boundary of a changed face runs the wrong way round")                   \
    X(HoleOutsideBoundary, "a hole of a changed face lies outside its outer boundary")             \
    X(HoleInsideHole, "a hole of a changed face lies inside another hole")                         \
    X(SolidWithoutVolume, "a solid has no volume")                                                 \
    X(SolidInsideOut, "a solid turned inside out")                                                 \
    X(OpenShell, "a shell of a solid is open")                                                     \
    X(TouchedFaceFailsCheck, "a face the change touched fails the geometry library's full check")  \
    X(TouchedEdgeOneFace, "an edge the change touched bounds one face alone")                      \
    X(TouchedEdgeManyFaces, "an edge the change touched bounds more than two faces")               \
    X(TouchedEdgeSameSense,                                                                        \
      "two faces use an edge the change touched in the same sense: the shell cannot be oriented")  \
    X(TouchedEdgeOtherSense,                                                                       \
      "a touched face uses an edge it kept in another sense: the shell cannot be oriented")        \
    X(ShellNotConnected,                                                                           \
      "a shell of the result holds faces that do not meet: it is not one connected boundary")      \
    X(ShellsOverlap, "the shells of a solid the change touched overlap or enclose one another")    \
    X(CallBadOptions, "the options carry a version the call does not read")                        \
    X(CallNoOutput, "a place to hand an answer back through is missing")                           \
    X(CallBadList, "a count or a list is missing or out of range")                                 \
    X(CallNotABody, "a tag is no body")                                                            \
    X(CallNotAFace, "a tag is no face of a body")                                                  \
    X(CallNotAnEdge, "a tag is no edge")                                                           \
    X(CallNotAnEntity, "a tag is no face, edge or vertex")                                         \
    X(CallNotATransform, "a tag is no transform")                                                  \
    X(CallNotASurface, "a tag is no surface")                                                      \
    X(CallNotAPartition, "a tag is no partition")                                                  \
    X(CallNotAFeature, "a tag is no feature")                                                      \
    X(CallEntityOfOtherBody, "an entity given belongs to another body")                            \
    X(CallOtherPartition, "a body lies in another partition")                                      \
    X(CallNamedTwice, "an entity is named twice")                                                  \
    X(CallBadValue, "a value is not a finite number in its range")                                 \
    X(CallBadSetting, "a setting is no token of its kind")                                         \
    X(CallSettingNotMade, "a setting asks for a change unlike the one the engine makes")           \
    X(CallPartsNotMade, "edges, vertices and help points given new geometry are not made")         \
    X(CallSelfAsOther, "a body is given as its own tool or sheet")                                 \
    X(CallToolNotSolid, "the tool is no solid")                                                    \
    X(CallFeatureWithoutBody, "a feature of no entities has no body to live on")                   \
    X(CallFeatureNotStored, "the feature could not be stored on its body")                         \
    X(CallFeatureNotDeleted, "the feature could not be deleted")                                   \
    X(CallReportNotOpened, "the report file could not be opened")                                  \
    X(CallNotOneSheet, "the faces did not make one sheet")                                         \
    X(CallPieceNotMade, "a piece of the result could not be made a body")                          \
    X(CallDataNotCarried, "the body's data could not be carried onto the result")                  \
    X(CallFailureInjected, "a failure a test asked for")                                           \
    X(CallBadArgument, "an argument is missing or out of range")                                   \
    X(CallBodyNotReplaced, "the body could not take the result's shape")                           \
    X(ExceptionInStep, "{}")

// Each entry of the list becomes a value in list order, starting at ReasonNone = 0. ReasonCount
// follows the last entry and equals the number of rows in the table built from the same list.
enum class Reason : int {
// Pastes the prefix onto the entry name: None becomes ReasonNone and NoBody becomes ReasonNoBody.
#define HXR_ENGINE_REASON_VALUE(name, text) Reason##name,
    HXR_ENGINE_REASONS(HXR_ENGINE_REASON_VALUE)
#undef HXR_ENGINE_REASON_VALUE
        ReasonCount
};

// The reason's name without its prefix ("FaceNotHealedOver"), and its description.
const char* ReasonName(Reason reason);
// For a value outside the enumeration, this and ReasonName answer with the None row.
const char* ReasonDescription(Reason reason);
// The reason of a name ReasonName gives, as a report writes it; ReasonNone for any other.
Reason ReasonNamed(const std::string& name);

// One refusal: its reason, the numbers and names that complete its description, the shapes that
// caused it, and the refusals it stands on (the step it wraps, each way that was tried).
struct Why {
    // ReasonNone marks a value that holds no refusal; empty() looks at this field alone.
    Reason reason = Reason::ReasonNone;
    // Consumed in order by the "{}" placeholders of the description, before any cause is used.
    std::vector<std::string> figures;
    // Filled through At, which skips null shapes. Text leaves these out, and equality does not
    // compare them.
    std::vector<TopoDS_Shape> shapes;
    // Held by value, so a refusal owns its whole tree of causes and copying a Why copies that
    // tree.
    std::vector<Why> causes;

    // A default Why is empty: ReasonNone with no figures, shapes or causes.
    Why() = default;
    // Not explicit, so a bare Reason converts to a Why wherever one is expected.
    // Because(Reason::ChangePastLimit) works this way.
    Why(Reason given) : reason(given) {}
    // The figures are taken by value and moved in, so a caller passing a temporary list does not
    // copy it.
    Why(Reason given, std::vector<std::string> givenFigures)
        : reason(given), figures(std::move(givenFigures))
    {
    }
    // A reason known only as text: what code not yet giving values hands over.
    static Why FromText(std::string text);

    // Adds a shape that caused the refusal, or a refusal it stands on; returns itself.
    Why& At(const TopoDS_Shape& shape);
    // Takes the cause by value and moves it in. Causes keep the order they were added in, which is
    // the order Text and Names walk them.
    Why& Because(Why cause);

    // Figures, shapes and causes are not looked at: a Why with ReasonNone counts as empty whatever
    // else it holds.
    bool empty() const { return reason == Reason::ReasonNone; }
    // Resets every field by assigning a default-constructed Why.
    void clear() { *this = Why(); }
    // The description with each "{}" filled by the next figure, then by the next cause's text;
    // causes left over follow after "; ".
    std::string Text() const;
    // The reason's name followed by its causes' in brackets: "StoppedAtLimit(ChangePastLimit)".
    std::string Names() const;
};

// Runs `step` on a reason and, when it gave one, leaves the text in `text`: for callers that
// still keep a reason as text.
template <class Step>
auto WithReasonText(std::string& text, Step&& step)
{
    // The step receives this refusal by reference and fills it only when it refuses.
    Why why;
    // The answer has whatever type the step returns and is passed back unchanged.
    auto answer = step(why);
    // `text` is written only when the step gave a reason, so an earlier value survives a step that
    // did not refuse.
    if (!why.empty())
        text = why.Text();
    return answer;
}

// Whether any refusal in the tree (this one or a cause) is of the reason.
bool Holds(const Why& why, Reason reason);

// Two refusals are alike when their reasons, figures and causes are: the shapes are not compared.
bool operator==(const Why& one, const Why& other);
// Defined through operator==, so it also ignores the shapes.
inline bool operator!=(const Why& one, const Why& other) { return !(one == other); }

// Writes Text(): figures and causes filled into the description.
std::ostream& operator<<(std::ostream& out, const Why& why);
// Writes the reason's name without its prefix; an out-of-range value writes "None".
std::ostream& operator<<(std::ostream& out, Reason reason);

}  // namespace hxr::engine
