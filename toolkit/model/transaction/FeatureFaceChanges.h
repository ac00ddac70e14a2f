#pragma once
// Putting a rebuilt feature back into its body, shared by a feature's own procedure run and by
// the reintegration of an add-on feature: the faces are either changed in place to their
// counterparts (a one-to-one mapping) or replaced by the rebuilt sheet. Both go through the
// model transaction with tracking, and the mapping then follows the tracking onto the faces
// that the body ends up with.

#include "core/kernel/KernelRecords.h"

#include <functional>
#include <vector>

class Xform;

namespace QEL {

class Interaction;
class MappingData;

// False when any entry maps nothing to a live entity or a live entity to nothing (faces appear
// or vanish); true for a null or empty mapping.
bool IsMappingOneToOne(MappingData* mapping);
// Places a tool body by the transform unless it is the identity.
void TransformToolBody(int body, const Xform& transform);
// Changes each face to its first mapped counterpart: a radius scale when both are coaxial
// cylinders of radii that differ, else the counterpart's surface. The add-on's result.
int ChangeFacesToMappedFaces(Interaction* interaction, std::vector<int>& faces,
                             MappingData* mapping, AddOnTrackResults* tracking);
// Replaces the faces by the sheet body; the add-on's result.
int ReplaceFacesWithSheetBody(Interaction* interaction, std::vector<int>& faces, int sheet,
                              AddOnTrackResults* tracking);
// For each record position with both a source and a product: the first entry whose new tag is
// the source takes the product instead.
void RetargetMappingThroughTracking(MappingData* mapping, const AddOnTrackResults& tracking);

// A feature's faces cut out of its body into a tool sheet. Each track record that pairs the
// faces with the sheet's (the add-on's create and derive records, the kernel's create records)
// is handed on with its sources and products, only when a sheet was made.
using CutPairRecord =
    std::function<void(int nSources, const int* sources, int nProducts, const int* products)>;
// By the add-on, into one connected sheet (*sheet) in the partition, through the Model's wrapper:
// the add-on's result, and on failure no sheet and the faces' body as it was.
int CutFacesIntoSheet(Interaction* interaction, const std::vector<int>& faces, int partition,
                      const CutPairRecord& pair, int* sheet);
// By the kernel, copies of the faces made into sheet bodies: the sheet when exactly one was made,
// else 0.
int MakeSheetOfFaces(const std::vector<int>& faces, const CutPairRecord& pair);
// The faces deleted by the kernel with their holes capped: false on a kernel error; *body is set
// when exactly one body remains.
bool DeleteFacesCapped(const std::vector<int>& faces, int* body);

}  // namespace QEL
