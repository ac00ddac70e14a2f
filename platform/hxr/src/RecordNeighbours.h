// The adjacency the kernel layer's body record keeps, handed to the engine so that a face
// change asks for the faces around the changed ones instead of passing over the whole body.
#pragma once

#include "engine/FaceRegion.h"

namespace brennik {
struct BodyRecord;
}

namespace hxr::wired {

class RecordNeighbours : public engine::FaceNeighbours {
public:
    // The record of a live body; it must stay as it is while the engine asks.
    explicit RecordNeighbours(const brennik::BodyRecord& record) : m_record(record) {}
    // Answers in the order of the faces' tags, which a body's calls give the same each time.
    bool Around(const std::vector<TopoDS_Face>& faces,
                std::vector<engine::NeighbourFace>& around) const override;
    int FaceCount() const override;
    // The record's own slot for the add-on's derived data: it goes with the record.
    std::shared_ptr<const void>* KeptRegion() const override;
    // From the boxes the shell partner search keeps with the record, where it keeps them.
    bool FacesNear(const Bnd_Box& box, std::vector<TopoDS_Shape>& near) const override;
    bool KeptFaceBox(const TopoDS_Shape& face, Bnd_Box& box) const override;
    // From the record's index of its entities by shape.
    bool KnowsEdge(const TopoDS_Shape& edge, bool& holds) const override;

private:
    const brennik::BodyRecord& m_record;
};

}  // namespace hxr::wired
