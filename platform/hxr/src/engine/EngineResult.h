// The outcome every engine operation returns: success, an add-on error code, the new
// shape and what became of each face, edge and vertex of the input.
#pragma once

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

// The entities of the result an input entity became, in order: one for nearly every outcome
// (unchanged, modified, merged), held in place, so that the thousands of outcomes of a change
// each cost no list of their own; several (a split) in a list.
class Products {
public:
    using value_type = TopoDS_Shape;
    using const_iterator = const TopoDS_Shape*;

    Products() = default;
    Products(std::initializer_list<TopoDS_Shape> shapes)
    {
        m_many.reserve(shapes.size() > 1 ? shapes.size() : 0);
        for (const TopoDS_Shape& shape : shapes)
            push_back(shape);
    }
    Products(const Products&) = default;
    Products(Products&& other) noexcept
        : m_one(std::move(other.m_one)), m_many(std::move(other.m_many)), m_size(other.m_size)
    {
        other.Clear();
    }
    Products& operator=(const Products&) = default;
    Products& operator=(Products&& other) noexcept
    {
        if (this != &other) {
            m_one = std::move(other.m_one);
            m_many = std::move(other.m_many);
            m_size = other.m_size;
            other.Clear();
        }
        return *this;
    }
    Products& operator=(const std::vector<TopoDS_Shape>& shapes)
    {
        Clear();
        m_many.reserve(shapes.size() > 1 ? shapes.size() : 0);
        for (const TopoDS_Shape& shape : shapes)
            push_back(shape);
        return *this;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const TopoDS_Shape* begin() const { return m_size > 1 ? m_many.data() : &m_one; }
    const TopoDS_Shape* end() const { return begin() + m_size; }
    const TopoDS_Shape& front() const { return *begin(); }
    const TopoDS_Shape& operator[](std::size_t i) const { return begin()[i]; }
    void reserve(std::size_t n)
    {
        if (n > 1)
            m_many.reserve(n);
    }
    void push_back(const TopoDS_Shape& shape)
    {
        if (m_size == 0) {
            m_one = shape;
        } else {
            // The shape may be one held here: copied before the list moves.
            TopoDS_Shape added = shape;
            if (m_size == 1) {
                m_many.reserve(2);
                m_many.push_back(std::move(m_one));
                m_one.Nullify();
            }
            m_many.push_back(std::move(added));
        }
        ++m_size;
    }
    std::vector<TopoDS_Shape> ToVector() const { return std::vector<TopoDS_Shape>(begin(), end()); }

private:
    void Clear()
    {
        m_one.Nullify();
        m_many.clear();
        m_size = 0;
    }

    TopoDS_Shape m_one;                // the one product, while there is at most one
    std::vector<TopoDS_Shape> m_many;  // every product, once there are several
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
    std::string detail;                // why it failed, for reports and tests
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

    static Result Failure(int error, std::string detail);
};

}  // namespace hxr::engine
