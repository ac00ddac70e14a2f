// The outcome every engine operation returns: success, an add-on error code, the new
// shape and what became of each face, edge and vertex of the input.
#pragma once

#include "engine/RefusalReason.h"

#include <TopoDS_Shape.hxx>

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace hxr::engine {

// Add-on error codes (five-digit tokens). 0 is success. A failed operation never
// changes its input: the caller's shape stays as it was.
enum ErrorCode : int {
    ErrorNone = 0,
    ErrorBadArgument = 18001,    // an entity that is not in the body, an empty list, a bad value
    ErrorUnsupported = 18002,    // a case the operation cannot handle
    ErrorInvalidResult = 18003,  // the result failed the validity check
    ErrorTopologyChangeNeeded = 18004,  // the change would need faces or edges to appear or vanish
    ErrorFaceInverted = 18005,          // an offset or replacement turns a face inside out
    ErrorAlgorithmFailed = 18006,       // the geometric algorithm gave no result
    ErrorNoChange = 18007,              // the operation would leave the shape as it was
    ErrorNotABlend = 18008,             // a face given as a blend is none
    ErrorTrackingFailed = 18018,  // the operation succeeded but its changes could not be recorded
    ErrorSheetTrackingFailed = 18030,
    StatusNothingToDo = 18502,  // persistent data already stored, or nothing to restore
};

const char* ErrorCodeName(int code);

// What an operation did to one entity of its input.
enum class Fate {
    FateUnchanged,  // still in the result (possibly rebuilt) with the same geometry and boundary
    FateModified,   // replaced by one entity with other geometry or boundary
    FateSplit,      // replaced by several entities
    FateMerged,     // joined with other input entities into one survivor
    FateDeleted,    // gone
};

const char* FateName(Fate fate);

// The entities of the result an entity became. Most entities become one, held in place: a later
// step of a drag records thousands of outcomes, and a list of their own would be made and freed
// for each. Several (a split) are held in a vector.
class Products {
public:
    Products() = default;
    Products(std::initializer_list<TopoDS_Shape> shapes) { *this = shapes; }
    Products(const Products&) = default;
    Products& operator=(const Products&) = default;
    // What is moved from is left empty, as a vector is.
    Products(Products&& other)
        : m_one(std::move(other.m_one)), m_more(std::move(other.m_more)), m_size(other.m_size)
    {
        other.clear();
    }
    Products& operator=(Products&& other)
    {
        if (this != &other) {
            m_one = std::move(other.m_one);
            m_more = std::move(other.m_more);
            m_size = other.m_size;
            other.clear();
        }
        return *this;
    }
    Products& operator=(std::initializer_list<TopoDS_Shape> shapes)
    {
        Assign(shapes.begin(), shapes.end());
        return *this;
    }
    Products& operator=(const std::vector<TopoDS_Shape>& shapes)
    {
        Assign(shapes.data(), shapes.data() + shapes.size());
        return *this;
    }
    operator std::vector<TopoDS_Shape>() const { return std::vector<TopoDS_Shape>(begin(), end()); }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const TopoDS_Shape* begin() const { return m_size > 1 ? m_more.data() : &m_one; }
    const TopoDS_Shape* end() const { return begin() + m_size; }
    const TopoDS_Shape& operator[](std::size_t i) const { return begin()[i]; }
    const TopoDS_Shape& front() const { return *begin(); }
    void reserve(std::size_t count)
    {
        if (count > 1)
            m_more.reserve(count);
    }
    void push_back(const TopoDS_Shape& shape)
    {
        if (m_size == 0) {
            m_one = shape;
        } else {
            if (m_size == 1)
                m_more.push_back(std::move(m_one));
            m_more.push_back(shape);
        }
        ++m_size;
    }
    void clear()
    {
        m_one.Nullify();
        m_more.clear();
        m_size = 0;
    }

private:
    void Assign(const TopoDS_Shape* first, const TopoDS_Shape* last)
    {
        clear();
        reserve(static_cast<std::size_t>(last - first));
        for (; first != last; ++first)
            push_back(*first);
    }

    TopoDS_Shape m_one;                // the only one
    std::vector<TopoDS_Shape> m_more;  // all of several
    std::size_t m_size = 0;
};

struct EntityOutcome {
    TopoDS_Shape source;  // the entity of the input
    Fate fate = Fate::FateUnchanged;
    Products products;  // its entities in the result (one for unchanged, modified and merged;
                        // several for split)
};

// A result entity that comes from an entity of another body (a copied face, a pasted
// tool face): position j of `derived` pairs product j with source j.
struct DerivedEntity {
    TopoDS_Shape source;
    TopoDS_Shape product;
};

struct History {
    // The outcomes of the input entities, in the input's order of TopExp::MapShapes, or, for an
    // operation that names only what it touched, in the order it met them. An entity of the
    // input that no list holds is unchanged: it is in the result as it was.
    std::vector<EntityOutcome> faces;
    std::vector<EntityOutcome> edges;
    std::vector<EntityOutcome> vertices;
    // Set when the lists name only the touched entities: the input whose other entities are
    // implied unchanged, so that a question about one of them needs no outcome for every entity.
    TopoDS_Shape input;
    // Result entities that no input entity became (faces, then edges, then vertices;
    // each in the result's order).
    std::vector<TopoDS_Shape> created;
    std::vector<DerivedEntity> derived;

    // The outcome of an input entity, implied ones included; null when it is not an input entity.
    const EntityOutcome* Find(const TopoDS_Shape& source) const;
    // Number of input faces (edges) of the given fate, implied ones included.
    int CountFaces(Fate fate) const;
    int CountEdges(Fate fate) const;

private:
    // The implied outcomes handed out by Find, kept so that the pointers stay good.
    mutable std::deque<EntityOutcome> m_implied;
};

struct Result {
    bool ok = false;
    int error = ErrorNone;
    Why why;                           // why it failed
    TopoDS_Shape shape;                // the changed body (null on failure)
    std::vector<TopoDS_Shape> pieces;  // extra bodies: a cut or copied sheet, disjoined lumps
    History history;
    // Pairs of faces across a wall made by hollowing.
    struct ShellPartner {
        TopoDS_Shape side;     // the original side
        TopoDS_Shape partner;  // its offset across the wall
        double thickness = 0.0;
    };
    std::vector<ShellPartner> shellPartners;
    // On a refusal, the face of the input that stopped the change, when one face did: the report
    // names it, so that a refusal on a part of many faces can be found on it.
    TopoDS_Shape stoppedAt;
    // On a refusal, whether it is an earlier step's handed back: a drag's later step that would
    // fail as an earlier one did, whatever its distance, is not made again.
    bool replayed = false;

    static Result Failure(int error, Why why);
};

}  // namespace hxr::engine
