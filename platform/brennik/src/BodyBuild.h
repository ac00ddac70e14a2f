// What the builders of body records share beside the walks (BodyBuildWalk.h) and the geometry
// (BodyBuildGeometry.h): an old record's lists read and its identity and topology taken over.
#pragma once

#include "BodyStore.h"

#include <memory>
#include <vector>

namespace brennik {

// The list the adjacency holds for the tag, empty when it holds none.
const std::vector<int>& ListAt(const Adjacency& map, int tag);

// A new record of the old record's body, for a shape that keeps its topology: its identity,
// counters and data, with nothing of the shape's entities yet.
std::shared_ptr<BodyRecord> RecordOfSameBody(const BodyRecord& old, const TopoDS_Shape& shape);

// The old record's adjacency and fins, shared: the new record's topology is the old one's.
void ShareTopology(BodyRecord& body, const BodyRecord& old);

}  // namespace brennik
