/*
 * Declares, in namespace QEL, the unscoped enumerations that exported calls take and answer, each
 * written as a list macro of value names and numbers. QEL_ENUMERATOR expands a list into the
 * enumeration's body. EnumArg asks NameOfNumber whether a number names a value, so a number left
 * out of a list is refused by every call that takes that enumeration. Unscoped enumerators all
 * land in namespace QEL, so each value carries its type's prefix, and a name used in two lists
 * would not compile.
 */
#pragma once
// The enumerations of the exported surface. Values are stored and journalled by name
// (EnumNames.h); the numbers themselves are part of the surface and never change.

namespace QEL {

// Each enumeration is written once, as a list of its values and their numbers; the enumeration
// and its table of names (EnumNames.cpp) are both made from that list, so neither can gain a
// value the other lacks.
#define QEL_ENUMERATOR(name, number) name = number,

// Every row but the last ends in a backslash that continues the macro. Numbers need not start at 0
// or run without gaps, and NameOfNumber names only the numbers listed here.
#define QEL_ENUM_LIST_ResultType(X)                             \
    X(ResultTypeOk, 0)                                          \
    X(ResultTypeBadArgument, 1)                                 \
    X(ResultTypeUnknown, 2)                                     \
    X(ResultTypeUnhandledException, 3)                          \
    X(ResultTypeNotSupported, 4)                                \
    X(ResultTypeFail, 5)                                        \
    X(ResultTypeDragActive, 6)                                  \
    X(ResultTypeDragInactive, 7)                                \
    X(ResultTypeBadReference, 8)                                \
    X(ResultTypeNoBrennikSession, 9)                            \
    X(ResultTypeNoBrennikRollback, 10)                          \
    X(ResultTypeBrennikBBOn, 11)                                \
    X(ResultTypeInteractionAlreadyCreated, 12)                  \
    X(ResultTypeMultipleInteractions, 13)                       \
    X(ResultTypeBadReferenceCombination, 14)                    \
    X(ResultTypeNoSelection, 15)                                \
    X(ResultTypeFaceToOffsetHasFixedRelation, 16)               \
    X(ResultTypeFaceToOffsetHasRadiusRelation, 17)              \
    X(ResultTypeOffsetFaceCausedSelfIntersection, 18)           \
    X(ResultTypeCouldNotOpenFile, 19)                           \
    X(ResultTypeFaceToOffsetHasConflictNeighborPartnerFace, 20) \
    X(ResultTypeInvalidReferenceBehaviour, 21)                  \
    X(ResultTypeFaceToOffsetReferencedByFeature, 22)            \
    X(ResultTypeFoundBlendFaceShellPartnerFace, 23)             \
    X(ResultTypeReplayActive, 24)                               \
    X(ResultTypeReplayInactive, 25)                             \
    X(ResultTypeObjectDiffers, 26)                              \
    X(ResultTypeBodyDiffers, 27)                                \
    X(ResultTypeInvalidShellTypeInput, 28)                      \
    X(ResultTypeOperationNotSet, 29)                            \
    X(ResultTypeOperationStarted, 30)                           \
    X(ResultTypeOperationNotStarted, 31)                        \
    X(ResultTypeOperationNotConfigured, 32)                     \
    X(ResultTypeOperationCombinationNotSupported, 33)           \
    X(ResultTypeSheetBodyReferenced, 34)                        \
    X(ResultTypeReplaceWithSheetFailed, 35)                     \
    X(ResultTypeReplaceWithSurfaceFailed, 36)
// Each row expands to "name = number,", so the body ends in a comma, which an enumerator list
// allows. RefusedUnless answers ResultTypeOk (0) on a pass and ResultTypeBadArgument (1) on a
// refusal. TagOrFail sets ResultTypeFail (5) when an effect finds nothing.
enum ResultType { QEL_ENUM_LIST_ResultType(QEL_ENUMERATOR) };

// No row has the number 0. An EnumArg given 0 for a ShellType is therefore refused, whether checks
// are on or not, unless the call maps it with MappedBy.
#define QEL_ENUM_LIST_ShellType(X) \
    X(ShellTypeInwards, 1)         \
    X(ShellTypeOutwards, 2)        \
    X(ShellTypeSymmetric, 3)
enum ShellType { QEL_ENUM_LIST_ShellType(QEL_ENUMERATOR) };

// Here 0 is named (ShellLocalFaceTypeNone), so a zero argument passes EnumArg as that value.
#define QEL_ENUM_LIST_ShellLocalFaceType(X) \
    X(ShellLocalFaceTypeNone, 0)            \
    X(ShellLocalFaceTypeExclude, 1)         \
    X(ShellLocalFaceTypeAdd, 2)
enum ShellLocalFaceType { QEL_ENUM_LIST_ShellLocalFaceType(QEL_ENUMERATOR) };

// These value names begin with the type name, so the parser also takes the bare rest in any letter
// case: "maxchain" gives BlendIdentifyTypeMaxChain, 3.
#define QEL_ENUM_LIST_BlendIdentifyType(X) \
    X(BlendIdentifyTypeAllWithinBody, 0)   \
    X(BlendIdentifyTypeExcMinChain, 1)     \
    X(BlendIdentifyTypeIncMinChain, 2)     \
    X(BlendIdentifyTypeMaxChain, 3)        \
    X(BlendIdentifyTypeEqualRadiusWithinBody, 4)
enum BlendIdentifyType { QEL_ENUM_LIST_BlendIdentifyType(QEL_ENUMERATOR) };

// These names begin with StepFace, not with the full type name StepFaceType, so no bare form
// exists. "StepFaceOff" in any letter case parses to 0, while "Off" matches nothing and gives the
// parse default.
#define QEL_ENUM_LIST_StepFaceType(X) \
    X(StepFaceOff, 0)                 \
    X(StepFaceOnAllEdges, 1)          \
    X(StepFaceOnSmoothEdges, 2)       \
    X(StepFaceOnIfNotCoincident, 3)
enum StepFaceType { QEL_ENUM_LIST_StepFaceType(QEL_ENUMERATOR) };

// TaperMethodTypeNormal is 5, while TaperLaminarEdgeTypeNormal below is 1. The same bare name
// "Normal" therefore yields 5 or 1 depending on which parser reads it.
#define QEL_ENUM_LIST_TaperMethodType(X) \
    X(TaperMethodTypeCurve, 1)           \
    X(TaperMethodTypeSurface, 2)         \
    X(TaperMethodTypeIsocline, 3)        \
    X(TaperMethodTypeOffset, 4)          \
    X(TaperMethodTypeNormal, 5)
enum TaperMethodType { QEL_ENUM_LIST_TaperMethodType(QEL_ENUMERATOR) };

#define QEL_ENUM_LIST_TaperLaminarEdgeType(X) \
    X(TaperLaminarEdgeTypeNormal, 1)          \
    X(TaperLaminarEdgeTypeDraw, 2)
enum TaperLaminarEdgeType { QEL_ENUM_LIST_TaperLaminarEdgeType(QEL_ENUMERATOR) };

// Like ReplaceMergeType below, this list starts at 1. A zero number names no value and is refused
// as an argument, as ShellType's 0 is.
#define QEL_ENUM_LIST_ReplaceEdgesUseType(X) \
    X(ReplaceEdgesUseTypeAttempt, 1)         \
    X(ReplaceEdgesUseTypeYes, 2)             \
    X(ReplaceEdgesUseTypeExisting, 3)
enum ReplaceEdgesUseType { QEL_ENUM_LIST_ReplaceEdgesUseType(QEL_ENUMERATOR) };

#define QEL_ENUM_LIST_ReplaceMergeType(X) \
    X(ReplaceMergeTypeNo, 1)              \
    X(ReplaceMergeTypeIn, 2)              \
    X(ReplaceMergeTypeOut, 3)
enum ReplaceMergeType { QEL_ENUM_LIST_ReplaceMergeType(QEL_ENUMERATOR) };

// The value names begin with Update, not UpdateStatus, so the bare-rest form does not apply.
// "Applied" gives the parse default, while "UpdateApplied" gives 3.
#define QEL_ENUM_LIST_UpdateStatus(X) \
    X(UpdateUnknown, 0)               \
    X(UpdateSolveFailed, 1)           \
    X(UpdateChangeFailed, 2)          \
    X(UpdateApplied, 3)
enum UpdateStatus { QEL_ENUM_LIST_UpdateStatus(QEL_ENUMERATOR) };

// The value names leave out the type name's closing word Status, so only full names parse; the
// same holds for RestoreBodyPersistentDataStatus and ReplayStatus. There is no 0: it is refused as
// an argument.
#define QEL_ENUM_LIST_ExtractBodyPersistentDataStatus(X) \
    X(ExtractBodyPersistentDataStored, 1)                \
    X(ExtractBodyPersistentDataRemoved, 2)               \
    X(ExtractBodyPersistentDataAlreadyStored, 3)
enum ExtractBodyPersistentDataStatus {
    QEL_ENUM_LIST_ExtractBodyPersistentDataStatus(QEL_ENUMERATOR)
};

#define QEL_ENUM_LIST_RestoreBodyPersistentDataStatus(X) \
    X(RestoreBodyPersistentDataRestored, 1)              \
    X(RestoreBodyPersistentDataNothingToRestore, 2)
enum RestoreBodyPersistentDataStatus {
    QEL_ENUM_LIST_RestoreBodyPersistentDataStatus(QEL_ENUMERATOR)
};

// The numbers run 0 to 6 with no gaps, so every number in that range names a value and passes
// EnumArg.
#define QEL_ENUM_LIST_TrackingDataType(X) \
    X(TrackingDataTypeNone, 0)            \
    X(TrackingDataTypeDelete, 1)          \
    X(TrackingDataTypeMerge, 2)           \
    X(TrackingDataTypeCreate, 3)          \
    X(TrackingDataTypeSplit, 4)           \
    X(TrackingDataTypeDerive, 5)          \
    X(TrackingDataTypeModify, 6)
enum TrackingDataType { QEL_ENUM_LIST_TrackingDataType(QEL_ENUMERATOR) };

#define QEL_ENUM_LIST_PasteType(X) \
    X(PasteTypeDefault, 0)         \
    X(PasteTypeAdd, 1)             \
    X(PasteTypeSubtract, 2)
enum PasteType { QEL_ENUM_LIST_PasteType(QEL_ENUMERATOR) };

// The list starts at 1, so a zero number names no InvalidityType and NameOfNumber gives empty text
// for it.
#define QEL_ENUM_LIST_InvalidityType(X)  \
    X(InvalidityTypeBadPointer, 1)       \
    X(InvalidityTypeBadObject, 2)        \
    X(InvalidityTypeBadAttribute, 3)     \
    X(InvalidityTypeBadGroup, 4)         \
    X(InvalidityTypeBadBrennikEntity, 5) \
    X(InvalidityTypeDuplicateObject, 6)
enum InvalidityType { QEL_ENUM_LIST_InvalidityType(QEL_ENUMERATOR) };

// The numbers run 0 to 29 with no gaps. ObjectTypeUnknown holds 0, so a zero number passes EnumArg
// as a named value.
#define QEL_ENUM_LIST_ObjectType(X)                       \
    X(ObjectTypeUnknown, 0)                               \
    X(ObjectTypeInteraction, 1)                           \
    X(ObjectTypeInstance, 2)                              \
    X(ObjectTypeReference, 3)                             \
    X(ObjectTypeRelation, 4)                              \
    X(ObjectTypeFeature, 5)                               \
    X(ObjectTypeMappingData, 6)                           \
    X(ObjectTypeReorderBlendsOptions, 7)                  \
    X(ObjectTypeCutOptions, 8)                            \
    X(ObjectTypeCopyOptions, 9)                           \
    X(ObjectTypeDeleteFacesOptions, 10)                   \
    X(ObjectTypeShellOptions, 11)                         \
    X(ObjectTypePasteOptions, 12)                         \
    X(ObjectTypeOffsetFacesOptions, 13)                   \
    X(ObjectTypeUserDefinedFacePattern, 14)               \
    X(ObjectTypeSection, 15)                              \
    X(ObjectTypeRectangularFacePattern, 16)               \
    X(ObjectTypeCircularFacePattern, 17)                  \
    X(ObjectTypeFeatureProcedureData, 18)                 \
    X(ObjectTypeVirtualVertex, 19)                        \
    X(ObjectTypeRule, 20)                                 \
    X(ObjectTypeFoundData, 21)                            \
    X(ObjectTypeTaperOptions, 22)                         \
    X(ObjectTypeReplaceOptions, 23)                       \
    X(ObjectTypeMakeFeatureOptions, 24)                   \
    X(ObjectTypeReplaceFacesWithSheetOptions, 25)         \
    X(ObjectTypeExtractBodyPersistentDataOptions, 26)     \
    X(ObjectTypeRestoreBodyPersistentDataOptions, 27)     \
    X(ObjectTypeRemoveFaceShellPersistentDataOptions, 28) \
    X(ObjectTypeBodyIsPasteToolOptions, 29)
enum ObjectType { QEL_ENUM_LIST_ObjectType(QEL_ENUMERATOR) };

#define QEL_ENUM_LIST_FeatureType(X) \
    X(FeatureTypeNone, 0)            \
    X(FeatureTypeSimple, 1)          \
    X(FeatureTypeSimpleRecreate, 2)  \
    X(FeatureTypeComplexRecreate, 3)
enum FeatureType { QEL_ENUM_LIST_FeatureType(QEL_ENUMERATOR) };

#define QEL_ENUM_LIST_ReferenceBehaviour(X) \
    X(ReferenceBehaviourModelling, 1)       \
    X(ReferenceBehaviourPositioning, 2)
enum ReferenceBehaviour { QEL_ENUM_LIST_ReferenceBehaviour(QEL_ENUMERATOR) };

// Several names here also appear in FindRelationType with other numbers: CoPlanar is 15 here and 0
// there, Parallel is 9 here and 2 there. A cast between the two keeps the number, not the meaning.
// RelationTypeParallel (9) cast to FindRelationType becomes FindRelationTypeMax.
#define QEL_ENUM_LIST_RelationType(X)  \
    X(RelationTypeDistance, 0)         \
    X(RelationTypeDirectedDistance, 1) \
    X(RelationTypeAngle, 2)            \
    X(RelationTypePlanarAngle, 3)      \
    X(RelationTypeHalfAngle, 4)        \
    X(RelationTypeRadius, 5)           \
    X(RelationTypeMinorRadius, 6)      \
    X(RelationTypeEqualRadius, 7)      \
    X(RelationTypeSimilar, 8)          \
    X(RelationTypeParallel, 9)         \
    X(RelationTypePerpendicular, 10)   \
    X(RelationTypeCoincident, 11)      \
    X(RelationTypeConcentric, 12)      \
    X(RelationTypeTangent, 13)         \
    X(RelationTypeSymmetric, 14)       \
    X(RelationTypeCoPlanar, 15)        \
    X(RelationTypeCoPlaxis, 16)        \
    X(RelationTypeFixed, 17)           \
    X(RelationTypeRigid, 18)
enum RelationType { QEL_ENUM_LIST_RelationType(QEL_ENUMERATOR) };

#define QEL_ENUM_LIST_RelationSubtype(X) \
    X(RelationSubtypeBoundary, 0)        \
    X(RelationSubtypeCentre, 1)          \
    X(RelationSubtypeAxis, 2)
enum RelationSubtype { QEL_ENUM_LIST_RelationSubtype(QEL_ENUMERATOR) };

#define QEL_ENUM_LIST_FeatureProcedureType(X) \
    X(FeatureProcedureTypeNone, 0)            \
    X(FeatureProcedureTypeCreateToolBody, 1)  \
    X(FeatureProcedureTypeModifySolid, 2)
enum FeatureProcedureType { QEL_ENUM_LIST_FeatureProcedureType(QEL_ENUMERATOR) };

// FindGeometryTypeMax is a row like the others. It has a name, so 13 passes EnumArg as a named
// value. Its number equals the count of rows before it, 0 to 12.
#define QEL_ENUM_LIST_FindGeometryType(X)   \
    X(FindGeometryTypePlane, 0)             \
    X(FindGeometryTypeCylinderFull, 1)      \
    X(FindGeometryTypeCylinderPartial, 2)   \
    X(FindGeometryTypeConeFull, 3)          \
    X(FindGeometryTypeConePartial, 4)       \
    X(FindGeometryTypeTorusMajorFull, 5)    \
    X(FindGeometryTypeTorusMajorPartial, 6) \
    X(FindGeometryTypeTorusMinorFull, 7)    \
    X(FindGeometryTypeTorusMinorPartial, 8) \
    X(FindGeometryTypeLinearEdge, 9)        \
    X(FindGeometryTypeCircularEdge, 10)     \
    X(FindGeometryTypeSphereFull, 11)       \
    X(FindGeometryTypeSpherePartial, 12)    \
    X(FindGeometryTypeMax, 13)
enum FindGeometryType { QEL_ENUM_LIST_FindGeometryType(QEL_ENUMERATOR) };

// As with FindGeometryType, FindRelationTypeMax (9) is named and equals the count of rows above
// it. Every number from 0 to 9 parses and passes EnumArg.
#define QEL_ENUM_LIST_FindRelationType(X) \
    X(FindRelationTypeCoPlanar, 0)        \
    X(FindRelationTypeConcentric, 1)      \
    X(FindRelationTypeParallel, 2)        \
    X(FindRelationTypePerpendicular, 3)   \
    X(FindRelationTypeCoPlaxis, 4)        \
    X(FindRelationTypeTangent, 5)         \
    X(FindRelationTypeTangentAtEdge, 6)   \
    X(FindRelationTypeSymmetric, 7)       \
    X(FindRelationTypeSimilar, 8)         \
    X(FindRelationTypeMax, 9)
enum FindRelationType { QEL_ENUM_LIST_FindRelationType(QEL_ENUMERATOR) };

#define QEL_ENUM_LIST_PreviewMode(X) \
    X(PreviewModeOff, 0)             \
    X(PreviewModeFailureOnly, 1)     \
    X(PreviewModeAlways, 2)
enum PreviewMode { QEL_ENUM_LIST_PreviewMode(QEL_ENUMERATOR) };

#define QEL_ENUM_LIST_SolutionDataMode(X) \
    X(SolutionDataModeOff, 0)             \
    X(SolutionDataModeOn, 1)
enum SolutionDataMode { QEL_ENUM_LIST_SolutionDataMode(QEL_ENUMERATOR) };

// Among EnumNames.h's declarations only ReplayStatusToString serves this enumeration. No EnumName
// or FromString is declared for it, unlike the other lists.
#define QEL_ENUM_LIST_ReplayStatus(X) \
    X(ReplaySuccess, 0)               \
    X(ReplayIgnored, 1)               \
    X(ReplayEndOfJournal, 2)          \
    X(ReplayFailure, 3)               \
    X(ReplayCheckpointDiffers, 4)     \
    X(ReplayArgumentDiffers, 5)       \
    X(ReplayResultDiffers, 6)         \
    X(ReplayReturnValueDiffers, 7)    \
    X(ReplayProcessingFailure, 8)     \
    X(ReplayNotSupported, 9)
enum ReplayStatus { QEL_ENUM_LIST_ReplayStatus(QEL_ENUMERATOR) };

// RuleState and FoundDataState give the same numbers 0 and 1 to Apply and Relax under different
// prefixes. Two unscoped enumerators both named Apply in namespace QEL would not compile.
#define QEL_ENUM_LIST_RuleState(X) \
    X(RuleStateApply, 0)           \
    X(RuleStateRelax, 1)
enum RuleState { QEL_ENUM_LIST_RuleState(QEL_ENUMERATOR) };

#define QEL_ENUM_LIST_RuleType(X)     \
    X(RuleTypeDoNotMove, 0)           \
    X(RuleTypeDoNotRotate, 1)         \
    X(RuleTypeRelativeAngle, 2)       \
    X(RuleTypeTranslateInDir, 3)      \
    X(RuleTypeMinimiseTranslation, 4) \
    X(RuleTypeKeepRadius, 5)          \
    X(RuleTypeKeepMinorRadius, 6)     \
    X(RuleTypeKeepHalfAngle, 7)       \
    X(RuleTypeTreatAsBlend, 8)
enum RuleType { QEL_ENUM_LIST_RuleType(QEL_ENUMERATOR) };

#define QEL_ENUM_LIST_FoundDataType(X) \
    X(FoundDataTypeRelation, 0)        \
    X(FoundDataTypeShell, 1)
enum FoundDataType { QEL_ENUM_LIST_FoundDataType(QEL_ENUMERATOR) };

#define QEL_ENUM_LIST_FoundDataState(X) \
    X(FoundDataStateApply, 0)           \
    X(FoundDataStateRelax, 1)
enum FoundDataState { QEL_ENUM_LIST_FoundDataState(QEL_ENUMERATOR) };

// The numbers run 0 to 11 with no gaps. OperationTypeNone at 0 makes a zero argument a named
// value.
#define QEL_ENUM_LIST_OperationType(X)                    \
    X(OperationTypeNone, 0)                               \
    X(OperationTypeDragLinear, 1)                         \
    X(OperationTypeDragByTransform, 2)                    \
    X(OperationTypeDragPlanar, 3)                         \
    X(OperationTypeDragRotate, 4)                         \
    X(OperationTypeEvaluate, 5)                           \
    X(OperationTypeDragCircularFacePatternSpacing, 6)     \
    X(OperationTypeDragRectangularFacePatternXSpacing, 7) \
    X(OperationTypeDragRectangularFacePatternYSpacing, 8) \
    X(OperationTypeDragBlendRadius, 9)                    \
    X(OperationTypeDragOffsetFaces, 10)                   \
    X(OperationTypeDragShellThickness, 11)
enum OperationType { QEL_ENUM_LIST_OperationType(QEL_ENUMERATOR) };

}  // namespace QEL
